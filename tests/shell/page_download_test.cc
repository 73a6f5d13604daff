/*
 * Tests how the shell handles files the page downloads. It covers which URIs count as page
 * downloads, how a suggested name is reduced to a plain file name, where a number goes in a taken
 * name, which folder receives downloads, and how place_download moves a finished temporary file to
 * the first free name without replacing anything. The last test shows that the in-progress name
 * from download_sibling is left alone by a LeftoverSweep that runs during a move into the same
 * folder, while a leftover in the sweep's own naming pattern is removed.
 */
#include "shell/page_download.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/fs/posix_file_system.h"
#include "core/fs/rename_without_replacing.h"
#include "core/fs/temporary_files.h"
#include "core/fs/temporary_name.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::shell {
namespace {

using velmaris::testing::read_test_file;
using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

// The page's origin; a blob URI counts as a download only when this origin is followed directly by
// a path.
constexpr std::string_view kOrigin = "velmaris://localhost";

TEST(PageDownloadTest, OnlyBlobsOfOurOriginAndDataAddressesArePageDownloads) {
  const struct {
    const char* uri;
    bool download;
  } cases[] = {
      {"blob:velmaris://localhost/6f1c-2a", true},
      {"data:text/plain;charset=utf-8,hello", true},
      {"blob:velmaris://localhost.evil/6f1c", false},
      {"blob:velmaris://localhostx/6f1c", false},
      {"blob:https://example.com/6f1c", false},
      {"blob:velmaris://localhost", false},
      {"velmaris://localhost/index.html", false},
      {"https://example.com/report.txt", false},
      {"file:///etc/passwd", false},
  };
  // The cases with a longer host, and the one with no path after the origin, show that a plain
  // prefix match is not enough. A data URI passes whatever its type.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(is_page_download(c.uri, kOrigin), c.download);
  }
}

TEST(PageDownloadTest, ThePagesNameBecomesAPlainFileName) {
  const struct {
    std::string_view suggested;
    const char* name;
  } cases[] = {
      {"drive-report-SMALL DRIVE-2025-03-01.txt", "drive-report-SMALL DRIVE-2025-03-01.txt"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"a\nb\tc\x7f.txt", "abc.txt"},
      {"", "download"},
      {"..", "download"},
      {"reports/.", "download"},
      {"Música.txt", "Música.txt"},
  };
  // Directory parts are dropped and control characters removed. A name that ends up empty, "..",
  // or "." becomes "download".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    EXPECT_EQ(download_file_name(c.suggested), c.name);
  }
}

TEST(PageDownloadTest, NumberedNamesGoBeforeTheExtension) {
  const struct {
    const char* name;
    unsigned n;
    const char* numbered;
  } cases[] = {
      {"report.txt", 0, "report.txt"},       {"report.txt", 1, "report (1).txt"},
      {"report.txt", 12, "report (12).txt"}, {"archive.tar.gz", 2, "archive.tar (2).gz"},
      {"README", 1, "README (1)"},           {".hidden", 1, ".hidden (1)"},
  };
  // The number goes before the last dot only, so "archive.tar.gz" with 2 becomes "archive.tar
  // (2).gz". A leading dot, as in ".hidden", is not an extension start, and 0 leaves the name as
  // it is.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " " << c.n);
    EXPECT_EQ(numbered_file_name(c.name, c.n), c.numbered);
  }
}

TEST(PageDownloadTest, TheDesktopFolderElseDownloadsInTheHomeFolder) {
  // HOME is saved and restored because the test changes the process environment, which every test
  // shares.
  const std::optional<std::string> saved =
      std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
  ::setenv("HOME", "/home/dj", 1);
  // An absolute desktop folder is used as given; a null or relative one falls back to
  // HOME/Downloads.
  EXPECT_EQ(download_folder("/home/dj/Téléchargements"), "/home/dj/Téléchargements");
  EXPECT_EQ(download_folder(nullptr), "/home/dj/Downloads");
  EXPECT_EQ(download_folder("relative/dir"), "/home/dj/Downloads");
  ::setenv("HOME", "relative", 1);
  // When HOME is relative or unset, the fallback is /tmp/Downloads.
  EXPECT_EQ(download_folder(nullptr), "/tmp/Downloads");
  ::unsetenv("HOME");
  EXPECT_EQ(download_folder(nullptr), "/tmp/Downloads");
  if (saved) ::setenv("HOME", saved->c_str(), 1);
}

TEST(PageDownloadTest, ACompleteDownloadTakesTheFirstFreeNameAndReplacesNothing) {
  TempFolder folder;
  write_test_file(folder / "report.txt", "older");
  write_test_file(folder / "report (1).txt", "older 1");
  // Each call writes a fresh temporary file, since place_download moves it away.
  const auto download = [&](const std::string& bytes) {
    const std::filesystem::path temporary = folder / ".report.txt.part";
    write_test_file(temporary, bytes);
    return place_download(fs::PosixFileSystem::instance(), temporary, folder.path(), "report.txt");
  };

  Result<std::filesystem::path> placed = download("new");
  ASSERT_OK(placed);
  // report.txt and report (1).txt are taken, so the first free name is report (2).txt, and both
  // older files keep their contents.
  EXPECT_EQ(*placed, folder / "report (2).txt");
  EXPECT_EQ(read_test_file(folder / "report (2).txt"), "new");
  EXPECT_EQ(read_test_file(folder / "report.txt"), "older");
  EXPECT_EQ(read_test_file(folder / "report (1).txt"), "older 1");
  // The temporary file is moved, not copied.
  EXPECT_FALSE(std::filesystem::exists(folder / ".report.txt.part"));

  // Removing the plain name makes it the first free name again.
  std::filesystem::remove(folder / "report.txt");
  ASSERT_OK(download("newer"));
  EXPECT_EQ(read_test_file(folder / "report.txt"), "newer");

  const std::filesystem::path temporary = folder / ".part";
  write_test_file(temporary, "x");
  // A move into a missing folder fails with the system error text and keeps the temporary file.
  EXPECT_ERR(place_download(fs::PosixFileSystem::instance(), temporary, folder / "missing", "report.txt"),
             "No such file or directory (os error 2)");
  EXPECT_TRUE(std::filesystem::exists(temporary));
}

// A download on its way is written by the web view, which holds none of our
// locks; its name is one that no sweep takes, so a copy or move into the
// download folder meanwhile leaves it (and removes a real leftover).
TEST(PageDownloadTest, ADownloadOnItsWaySurvivesTheSweepOfAMoveIntoItsFolder) {
  TempFolder folder;
  // download_sibling gives the name under which the web view writes a download that is still in
  // progress.
  const std::filesystem::path downloading = fs::download_sibling(folder / "report.txt");
  write_test_file(downloading, "the report so far");
  // This leftover follows the sweep's temporary naming pattern, so the sweep is expected to remove
  // it.
  write_test_file(folder / ".song.mp3.velmaris-tmp-0123456789abcdef", "a killed copy's");
  write_test_file(folder / "from" / "song.mp3", "song");
  {
    // The sweep lives only for this block around the move, and the checks after the block see its
    // result.
    const fs::LeftoverSweep sweep;
    ASSERT_OK(fs::rename_without_replacing(fs::PosixFileSystem::instance(), folder / "from" / "song.mp3",
                                           folder / "song.mp3"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder / ".song.mp3.velmaris-tmp-0123456789abcdef"));
  EXPECT_EQ(read_test_file(downloading), "the report so far");

  // The partial file survived the sweep, and it is then placed under the plain name, which is
  // free.
  Result<std::filesystem::path> placed =
      place_download(fs::PosixFileSystem::instance(), downloading, folder.path(), "report.txt");
  ASSERT_OK(placed);
  EXPECT_EQ(read_test_file(folder / "report.txt"), "the report so far");
}

}  // namespace
}  // namespace velmaris::shell
