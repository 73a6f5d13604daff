#include "shell/web/browser_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::shell::web {
namespace {

using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

// The bytes of a served file, or its error text.
std::string served_text(BrowserOpener& opener, std::string_view token) {
  Result<ServedFile> served = opener.open_accepted(token);
  if (!served) return served.error();
  std::string bytes(served->size, '\0');
  const ssize_t got = ::pread(served->file.fd(), bytes.data(), bytes.size(), 0);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

// What the page cannot show is refused in words naming it; the opener rule's
// own text is left to targets the rule refuses.
TEST(BrowserOpenerTest, AcceptsWhatThePageCanShowAndSaysWhyItRefusesTheRest) {
  TempFolder root;
  write_test_file(root / "report.html", "<p>report</p>");
  std::filesystem::create_symlink(root / "report.html", root / "latest.html");
  std::filesystem::create_directory(root / "Karaoke");
  std::filesystem::create_directory_symlink(root / "Karaoke", root / "Songs");
  std::filesystem::create_symlink(root / "gone.html", root / "dangling.html");
  std::filesystem::create_symlink(root / "loop", root / "loop");
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  BrowserOpener opener(fs::PosixFileSystem::instance());
  const std::string missing = (root / "missing.html").string();
  const std::string dangling = (root / "dangling.html").string();
  const std::string below_file = (root / "report.html" / "inner.html").string();
  const std::string pipe = (root / "pipe").string();
  const std::string loop = (root / "loop").string();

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
      {"file://" + (root / "Karaoke").string(), ""},
      {"file://" + (root / "Songs").string(), ""},
      {"file://" + missing, "No such file: " + missing},
      {"file://" + dangling, "No such file: " + dangling},
      {"file://" + below_file, "No such file: " + below_file},
      {"file://" + pipe, "velmaris-web cannot open " + pipe + ": it is neither a file nor a folder"},
      {"file://" + loop, "velmaris-web cannot open " + loop + ": Too many levels of symbolic links"},
      {"file:///dev/null", "velmaris-web cannot open /dev/null: it is neither a file nor a folder"},
      {"tel:5551234", "velmaris-web cannot open tel:5551234: it opens web and mail addresses, files and folders"},
      {"ftp://example.com/file",
       "velmaris-web cannot open ftp://example.com/file: it opens web and mail addresses, files and folders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Status opened = opener.open(c.target);
    const std::string refusal = opened ? std::string() : opened.error();
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(refusal.find("regex"), std::string::npos);
  }
}

// A folder is shown by the page, so no tab address serves it; what a path
// is counts when it is opened, each time.
TEST(BrowserOpenerTest, AFolderIsAcceptedForThePageAndServedByNoToken) {
  TempFolder root;
  std::filesystem::create_directory(root / "Karaoke");
  write_test_file(root / "report.html", "report");
  const std::string karaoke = (root / "Karaoke").string();
  const std::string report = (root / "report.html").string();
  BrowserOpener opener(fs::PosixFileSystem::instance());

  EXPECT_FALSE(opener.is_opened_folder(karaoke));
  ASSERT_OK(opener.open("file://" + karaoke));
  EXPECT_TRUE(opener.is_opened_folder(karaoke));
  EXPECT_EQ(opener.token_of(karaoke), std::nullopt);
  ASSERT_OK(opener.open("file://" + report));
  EXPECT_FALSE(opener.is_opened_folder(report));

  // The folder replaced by a file, the file by a folder: each opened afresh.
  std::filesystem::remove(root / "Karaoke");
  write_test_file(root / "Karaoke", "now a file");
  ASSERT_OK(opener.open("file://" + karaoke));
  EXPECT_FALSE(opener.is_opened_folder(karaoke));
  const std::optional<std::string> token = opener.token_of(karaoke);
  ASSERT_TRUE(token.has_value());
  EXPECT_EQ(served_text(opener, *token), "now a file");

  std::filesystem::remove(root / "report.html");
  std::filesystem::create_directory(root / "report.html");
  ASSERT_OK(opener.open("file://" + report));
  EXPECT_TRUE(opener.is_opened_folder(report));
  EXPECT_EQ(opener.token_of(report), std::nullopt);
}

TEST(BrowserOpenerTest, ServesOnlyTheFilesItAcceptedEachByItsOwnToken) {
  TempFolder root;
  write_test_file(root / "Songbook.HTML", "<html>songs</html>");
  write_test_file(root / "other.txt", "secret");
  const std::string songbook = (root / "Songbook.HTML").string();
  BrowserOpener opener(fs::PosixFileSystem::instance());

  EXPECT_EQ(opener.token_of(songbook), std::nullopt);
  ASSERT_OK(opener.open("file://" + songbook));
  const std::optional<std::string> token = opener.token_of(songbook);
  ASSERT_TRUE(token.has_value());
  EXPECT_EQ(token->size(), kFileTokenLength);
  EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos) << *token;

  Result<ServedFile> served = opener.open_accepted(*token);
  ASSERT_OK(served);
  EXPECT_EQ(served->size, 18u);
  EXPECT_EQ(served->content_type, "text/html");
  EXPECT_EQ(served->name, "Songbook.HTML");
  EXPECT_EQ(served_text(opener, *token), "<html>songs</html>");

  // Nothing else is served: not a path, nor a token that is almost right.
  EXPECT_EQ(opener.token_of((root / "other.txt").string()), std::nullopt);
  std::string upper = *token;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& wrong : {std::string(), songbook, *token + "0", token->substr(1), upper}) {
    SCOPED_TRACE(wrong);
    if (wrong == *token) continue;  // a token of digits only
    EXPECT_EQ(served_text(opener, wrong), "Not Found");
  }

  // Another file gets another token; a file accepted again keeps its own.
  ASSERT_OK(opener.open("file://" + (root / "other.txt").string()));
  EXPECT_NE(opener.token_of((root / "other.txt").string()), token);
  ASSERT_OK(opener.open("file://" + songbook));
  EXPECT_EQ(opener.token_of(songbook), token);
}

TEST(BrowserOpenerTest, ATokenNeedsEntropy) {
  TempFolder root;
  write_test_file(root / "report.html", "");
  BrowserOpener opener(fs::PosixFileSystem::instance(), [](void*, std::size_t, unsigned) -> ssize_t {
    errno = ENOSYS;
    return -1;
  });
  Status opened = opener.open("file://" + (root / "report.html").string());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "Cannot read random bytes: Function not implemented (os error 38)");
  EXPECT_EQ(opener.token_of((root / "report.html").string()), std::nullopt);
}

// What stands at an accepted path later decides nothing: the file served is
// the one accepted, reached without a link that was not there.
TEST(BrowserOpenerTest, ServesTheFileThatWasAcceptedOrNothing) {
  const std::string not_it(kNotTheOpenedFile);
  const struct {
    const char* label;
    std::function<void(const TempFolder&)> change;
    std::string served;
  } cases[] = {
      {"unchanged", [](const TempFolder&) {}, "report"},
      {"written again in place",
       [](const TempFolder& root) { write_test_file(root / "Desktop" / "report.html", "edited"); }, "edited"},
      {"replaced by a link to another file",
       [](const TempFolder& root) {
         std::filesystem::remove(root / "Desktop" / "report.html");
         std::filesystem::create_symlink(root / "secret.txt", root / "Desktop" / "report.html");
       },
       not_it},
      {"replaced by another file",
       [](const TempFolder& root) {
         write_test_file(root / "new.html", "new");
         std::filesystem::rename(root / "new.html", root / "Desktop" / "report.html");
       },
       not_it},
      {"replaced by a folder",
       [](const TempFolder& root) {
         std::filesystem::remove(root / "Desktop" / "report.html");
         std::filesystem::create_directory(root / "Desktop" / "report.html");
       },
       not_it},
      {"replaced by a FIFO",
       [](const TempFolder& root) {
         std::filesystem::remove(root / "Desktop" / "report.html");
         ASSERT_EQ(::mkfifo((root / "Desktop" / "report.html").c_str(), 0600), 0);
       },
       not_it},
      {"its folder replaced by a link to one with that name",
       [](const TempFolder& root) {
         write_test_file(root / "Elsewhere" / "report.html", "elsewhere");
         std::filesystem::rename(root / "Desktop", root / "Old");
         std::filesystem::create_directory_symlink(root / "Elsewhere", root / "Desktop");
       },
       not_it},
      {"its folder moved, a link in its place",
       [](const TempFolder& root) {
         std::filesystem::rename(root / "Desktop", root / "Moved");
         std::filesystem::create_directory_symlink(root / "Moved", root / "Desktop");
       },
       not_it},
      {"removed", [](const TempFolder& root) { std::filesystem::remove(root / "Desktop" / "report.html"); },
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder root;
    write_test_file(root / "Desktop" / "report.html", "report");
    write_test_file(root / "secret.txt", "secret");
    const std::string report = (root / "Desktop" / "report.html").string();
    BrowserOpener opener(fs::PosixFileSystem::instance());
    ASSERT_OK(opener.open("file://" + report));
    const std::string token = opener.token_of(report).value_or("");
    c.change(root);
    EXPECT_EQ(served_text(opener, token), c.served);
  }
}

TEST(BrowserOpenerTest, ALinkIsFollowedWhenAcceptedAndANewCallAcceptsAfresh) {
  TempFolder root;
  write_test_file(root / "report.html", "report");
  write_test_file(root / "secret.txt", "secret");
  std::filesystem::create_symlink(root / "report.html", root / "latest.html");
  const std::string latest = (root / "latest.html").string();
  BrowserOpener opener(fs::PosixFileSystem::instance());
  ASSERT_OK(opener.open("file://" + latest));
  const std::string token = opener.token_of(latest).value_or("");
  EXPECT_EQ(served_text(opener, token), "report");

  // The link pointed elsewhere: still the file it led to when accepted.
  std::filesystem::remove(root / "latest.html");
  std::filesystem::create_symlink(root / "secret.txt", root / "latest.html");
  EXPECT_EQ(served_text(opener, token), "report");

  // A new opener call takes what the path names now, under the same token.
  ASSERT_OK(opener.open("file://" + latest));
  EXPECT_EQ(opener.token_of(latest), token);
  EXPECT_EQ(served_text(opener, token), "secret");
  Result<ServedFile> served = opener.open_accepted(token);
  ASSERT_OK(served);
  EXPECT_EQ(served->name, "latest.html");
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
