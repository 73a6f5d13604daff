#include "shell/web/browser_opener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/fs/posix_file_system.h"
#include "shell/opener_rule.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::shell::web {
namespace {

using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

TEST(BrowserOpenerTest, AcceptsWhatATabCanShowAndRefusesTheRest) {
  TempFolder root;
  write_test_file(root / "report.html", "<p>report</p>");
  std::filesystem::create_symlink(root / "report.html", root / "latest.html");
  std::filesystem::create_directory(root / "Karaoke");
  std::filesystem::create_symlink(root / "gone.html", root / "dangling.html");
  BrowserOpener opener(fs::PosixFileSystem::instance());
  const std::string missing = (root / "missing.html").string();
  const std::string dangling = (root / "dangling.html").string();
  const std::string below_file = (root / "report.html" / "inner.html").string();

  const struct {
    std::string target;
    // Empty when accepted.
    std::string refusal;
  } cases[] = {
      {"https://example.com/songs", ""},
      {"http://example.com", ""},
      {"mailto:dj@example.com", ""},
      {"file://" + (root / "report.html").string(), ""},
      {"file://" + (root / "latest.html").string(), ""},
      {"file://" + (root / "Karaoke").string(), opener_refusal()},
      {"file://" + missing, "No such file: " + missing},
      {"file://" + dangling, "No such file: " + dangling},
      {"file://" + below_file, "No such file: " + below_file},
      {"tel:5551234", opener_refusal()},
      {"ftp://example.com/file", opener_refusal()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Status opened = opener.open(c.target);
    EXPECT_EQ(opened ? std::string() : opened.error(), c.refusal);
  }
}

TEST(BrowserOpenerTest, ServesOnlyTheFilesItAccepted) {
  TempFolder root;
  write_test_file(root / "Songbook.HTML", "<html>songs</html>");
  write_test_file(root / "other.txt", "secret");
  const std::string songbook = (root / "Songbook.HTML").string();
  BrowserOpener opener(fs::PosixFileSystem::instance());

  Result<ServedFile> before = opener.open_accepted(songbook);
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error(), "Not Found");

  ASSERT_OK(opener.open("file://" + songbook));
  Result<ServedFile> served = opener.open_accepted(songbook);
  ASSERT_OK(served);
  EXPECT_EQ(served->size, 18u);
  EXPECT_EQ(served->content_type, "text/html");
  EXPECT_EQ(served->name, "Songbook.HTML");
  char first = 0;
  EXPECT_EQ(::pread(served->file.fd(), &first, 1, 0), 1);
  EXPECT_EQ(first, '<');

  Result<ServedFile> other = opener.open_accepted((root / "other.txt").string());
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "Not Found");

  // Replaced by a folder after it was accepted: no longer served.
  std::filesystem::remove(songbook);
  std::filesystem::create_directory(songbook);
  Result<ServedFile> replaced = opener.open_accepted(songbook);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "Not a regular file");
  std::filesystem::remove(songbook);
  Result<ServedFile> removed = opener.open_accepted(songbook);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error(), "No such file or directory");
}

TEST(BrowserOpenerTest, ContentTypeFollowsTheExtension) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"VELMARIS_Insurance_DJ_20240501.html", "text/html"},
      {"notes.TXT", "text/plain; charset=utf-8"},
      {"Track 01.mp3", "audio/mpeg"},
      {"clip.MP4", "video/mp4"},
      {"cover.jpeg", "image/jpeg"},
      {"song.cdg", "application/octet-stream"},
      {".html", "application/octet-stream"},
      {"README", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(content_type_for(c.name), c.type);
  }
}

}  // namespace
}  // namespace velmaris::shell::web
