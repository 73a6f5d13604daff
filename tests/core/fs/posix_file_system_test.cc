/*
 * Tests PosixFileSystem, the process-wide FileSystem over POSIX calls, in a fresh temporary folder
 * per test. It covers opening, reading and writing, status of paths and of open files, renames and
 * links that refuse an existing name, symlinks, folder creation, listing and removal, and refusal
 * of paths that hold a NUL byte. Errors are checked both by errno code and by text, which carries
 * the system message and its number.
 */
#include "core/fs/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::fs {
namespace {

using testing::read_test_file;
using testing::TempFolder;
using testing::write_test_file;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // The one shared instance, as in the code under test.
  PosixFileSystem& file_system_ = PosixFileSystem::instance();
  TempFolder temp_;
};

TEST_F(PosixFileSystemTest, WritesReadsAndSyncsAFile) {
  const path file = temp_ / "a.txt";
  // O_EXCL makes the second open of the same name fail with EEXIST.
  auto opened = file_system_.open(file, O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_OK(opened);
  ASSERT_OK(write_all(file_system_, *opened, "hello\nworld"));
  ASSERT_OK(file_system_.sync(*opened));
  // The open file is dropped before the content is read back by path.
  opened->reset();

  auto content = file_system_.read_file(file);
  ASSERT_OK(content);
  EXPECT_EQ(*content, "hello\nworld");

  auto again = file_system_.open(file, O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, EEXIST);
  EXPECT_EQ(again.error().text, "File exists (os error 17)");
}

TEST_F(PosixFileSystemTest, ReadsAtAnOffsetTruncatesAndReportsAnOpenFile) {
  const path file = temp_ / "log";
  write_test_file(file, "line one\nline two");
  auto opened = file_system_.open(file, O_RDWR | O_APPEND);
  ASSERT_OK(opened);

  auto status = file_system_.file_status(*opened);
  ASSERT_OK(status);
  EXPECT_EQ(status->type, FileType::kRegular);
  // "line one\nline two" is 8 + 1 + 8 = 17 bytes.
  EXPECT_EQ(status->size, 17u);

  char last[4] = {};
  // Offset 15 of 17 leaves two bytes, "wo", though the buffer holds four; the returned count says
  // how many were read.
  auto count = file_system_.read_at(*opened, last, 15);
  ASSERT_OK(count);
  EXPECT_EQ(std::string(last, *count), "wo");

  // Truncating to 9 keeps "line one\n".
  ASSERT_OK(file_system_.truncate(*opened, 9));
  // Reading at an offset left the position alone; appends go to the new end.
  ASSERT_OK(write_all(file_system_, *opened, "three\n"));
  opened->reset();
  EXPECT_EQ(read_test_file(file), "line one\nthree\n");
}

TEST_F(PosixFileSystemTest, OpensEveryDescriptorCloseOnExec) {
  write_test_file(temp_ / "a.txt", "x");
  auto opened = file_system_.open(temp_ / "a.txt", O_RDONLY);
  ASSERT_OK(opened);
  // Checks the descriptor flag itself, without passing O_CLOEXEC in.
  EXPECT_TRUE(::fcntl(opened->fd(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(PosixFileSystemTest, RenameNoReplaceRefusesAnExistingTargetAndKeepsBoth) {
  write_test_file(temp_ / "a", "A");
  write_test_file(temp_ / "b", "B");
  // Refused with EEXIST, and neither name changes.
  auto renamed = file_system_.rename_no_replace(temp_ / "a", temp_ / "b");
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error().code, EEXIST);
  EXPECT_EQ(read_test_file(temp_ / "a"), "A");
  EXPECT_EQ(read_test_file(temp_ / "b"), "B");

  ASSERT_OK(file_system_.rename_no_replace(temp_ / "a", temp_ / "c"));
  EXPECT_EQ(read_test_file(temp_ / "c"), "A");
  EXPECT_FALSE(std::filesystem::exists(temp_ / "a"));
}

TEST_F(PosixFileSystemTest, LinkRefusesAnExistingName) {
  write_test_file(temp_ / "a", "A");
  write_test_file(temp_ / "b", "B");
  EXPECT_EQ(file_system_.link(temp_ / "a", temp_ / "b").error_code(), EEXIST);
  ASSERT_OK(file_system_.link(temp_ / "a", temp_ / "c"));
  EXPECT_EQ(read_test_file(temp_ / "c"), "A");
}

TEST_F(PosixFileSystemTest, LstatReportsTheTypeWithoutFollowingSymlinksAndStatFollows) {
  write_test_file(temp_ / "file", "12345");
  std::filesystem::create_directory(temp_ / "folder");
  std::filesystem::create_symlink("file", temp_ / "link");
  // A FIFO stands for every type that is neither file, folder nor link, reported as kOther.
  ASSERT_EQ(::mkfifo((temp_ / "fifo").c_str(), 0600), 0);

  const struct {
    const char* name;
    FileType lstat_type;
    FileType stat_type;
  } cases[] = {
      {"file", FileType::kRegular, FileType::kRegular},
      {"folder", FileType::kFolder, FileType::kFolder},
      {"link", FileType::kSymlink, FileType::kRegular},
      {"fifo", FileType::kOther, FileType::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto by_lstat = file_system_.lstat(temp_ / c.name);
    ASSERT_OK(by_lstat);
    EXPECT_EQ(by_lstat->type, c.lstat_type);
    auto by_stat = file_system_.stat(temp_ / c.name);
    ASSERT_OK(by_stat);
    EXPECT_EQ(by_stat->type, c.stat_type);
    // What an opened path leads to (O_NONBLOCK: a FIFO opens at once).
    auto opened = file_system_.open(temp_ / c.name, O_RDONLY | O_NONBLOCK);
    ASSERT_OK(opened);
    auto of_opened = file_system_.file_status(*opened);
    ASSERT_OK(of_opened);
    // Opening follows the link, so the open file's status agrees with stat, not lstat.
    EXPECT_EQ(of_opened->type, c.stat_type);
  }
  auto file = file_system_.lstat(temp_ / "file");
  ASSERT_OK(file);
  EXPECT_EQ(file->size, 5u);
  EXPECT_EQ(file_system_.lstat(temp_ / "missing").error().text,
            "No such file or directory (os error 2)");
}

TEST_F(PosixFileSystemTest, SymlinkAndReadLinkKeepTheTextAsWritten) {
  // 603 characters, so the whole text must come back intact.
  const std::string long_text = "../" + std::string(600, 'x');
  for (const std::string& text : {std::string("elsewhere/file"), long_text}) {
    SCOPED_TRACE(text.size());
    // Names differ by text length, so both links sit side by side.
    const path link = temp_ / ("link" + std::to_string(text.size()));
    ASSERT_OK(file_system_.symlink(text, link));
    auto read = file_system_.read_link(link);
    ASSERT_OK(read);
    EXPECT_EQ(read->string(), text);
  }
}

TEST_F(PosixFileSystemTest, CreateFoldersMakesMissingParentsAndAcceptsExistingFolders) {
  const path nested = temp_ / "a" / "b" / "c";
  ASSERT_OK(file_system_.create_folders(nested));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  ASSERT_OK(file_system_.create_folders(nested));
  // A trailing slash on an existing folder is also accepted.
  ASSERT_OK(file_system_.create_folders(temp_ / "a" / "b" / "c" / ""));

  write_test_file(temp_ / "file", "x");
  // A regular file in the way gives ENOTDIR.
  EXPECT_EQ(file_system_.create_folders(temp_ / "file" / "sub").error_code(), ENOTDIR);
  // Unlike create_folders, a single create_folder refuses an existing folder.
  EXPECT_EQ(file_system_.create_folder(temp_ / "a", 0755).error_code(), EEXIST);
}

TEST_F(PosixFileSystemTest, ListsAndRemovesFolders) {
  write_test_file(temp_ / "dir" / "one", "1");
  std::filesystem::create_directory(temp_ / "dir" / "two");
  auto names = file_system_.list_folder(temp_ / "dir");
  ASSERT_OK(names);
  // The listing order is not fixed, so names are sorted before comparing.
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"one", "two"}));

  // A folder with entries is refused with ENOTEMPTY.
  EXPECT_EQ(file_system_.remove_folder(temp_ / "dir").error_code(), ENOTEMPTY);
  ASSERT_OK(file_system_.unlink(temp_ / "dir" / "one"));
  ASSERT_OK(file_system_.remove_folder(temp_ / "dir" / "two"));
  ASSERT_OK(file_system_.remove_folder(temp_ / "dir"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "dir"));
}

TEST_F(PosixFileSystemTest, ListsEntriesWithTheirListedKinds) {
  write_test_file(temp_ / "dir" / "file", "1");
  std::filesystem::create_directory(temp_ / "dir" / "folder");
  std::filesystem::create_directory_symlink(temp_ / "dir" / "folder", temp_ / "dir" / "link");
  auto entries = file_system_.list_folder_entries(temp_ / "dir");
  ASSERT_OK(entries);
  std::map<std::string, ListedEntry::Kind> kinds;
  for (const ListedEntry& entry : *entries) kinds[entry.name] = entry.kind;
  // Three entries, so "." and ".." are not listed.
  ASSERT_EQ(kinds.size(), 3u);
  // A file system that does not tell kinds says kUnknown, which callers stat.
  const auto is = [&](const char* name, ListedEntry::Kind kind) {
    return kinds.at(name) == kind || kinds.at(name) == ListedEntry::Kind::kUnknown;
  };
  EXPECT_TRUE(is("file", ListedEntry::Kind::kRegular));
  EXPECT_TRUE(is("folder", ListedEntry::Kind::kFolder));
  EXPECT_TRUE(is("link", ListedEntry::Kind::kSymlink));
  EXPECT_EQ(file_system_.list_folder_entries(temp_ / "missing").error_code(), ENOENT);
}

TEST_F(PosixFileSystemTest, TwoNamesOfOneFileShareDeviceAndInode) {
  write_test_file(temp_ / "a", "A");
  // Same content but a separate file, so it has its own inode.
  write_test_file(temp_ / "b", "A");
  ASSERT_OK(file_system_.link(temp_ / "a", temp_ / "a2"));
  auto a = file_system_.stat(temp_ / "a");
  auto a2 = file_system_.stat(temp_ / "a2");
  auto b = file_system_.stat(temp_ / "b");
  ASSERT_TRUE(a && a2 && b);
  EXPECT_EQ(std::pair(a->device, a->inode), std::pair(a2->device, a2->inode));
  EXPECT_NE(a->inode, b->inode);
}

TEST_F(PosixFileSystemTest, RefusesAPathWithANulByteBeforeTouchingAnything) {
  write_test_file(temp_ / "a", "A");
  // The length-2 string keeps the NUL. Cut at the NUL, the path would name a itself, so EINVAL
  // together with a's unchanged content shows that nothing was cut and acted on.
  const path with_nul = (temp_ / "a").string() + std::string("\0b", 2);
  EXPECT_EQ(file_system_.unlink(with_nul).error_code(), EINVAL);
  EXPECT_EQ(file_system_.lstat(with_nul).error_code(), EINVAL);
  EXPECT_EQ(file_system_.read_file(with_nul).error_code(), EINVAL);
  EXPECT_EQ(file_system_.rename(temp_ / "a", with_nul).error_code(), EINVAL);
  EXPECT_EQ(read_test_file(temp_ / "a"), "A");
}

}  // namespace
}  // namespace velmaris::fs
