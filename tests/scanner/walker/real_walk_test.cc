// The walk on the real file system, once, against a tree made by the test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scanner/walker/walk_drive.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::scanner {
namespace {

namespace fs = std::filesystem;
using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

std::map<std::string, std::uint64_t> sizes_by_path(const ScanOutput& output) {
  std::map<std::string, std::uint64_t> sizes;
  for (const ScannedFile& file : output.files) sizes[file.path] = file.size_bytes;
  return sizes;
}

class RealWalkTest : public ::testing::Test {
 protected:
  Result<ScanOutput> walk(const std::string& path) { return walk_drive(path, progress_, cancel_); }

  TempFolder temp_;
  NullScanProgressSink progress_;
  std::atomic<bool> cancel_{false};
};

TEST_F(RealWalkTest, FixtureTreeScannedEndToEnd) {
  const fs::path root = temp_ / "DJ Drive";
  write_test_file(root / "Karaoke" / "SC8125-05 The Rivals - Open Road.zip", std::string(10240, 'z'));
  write_test_file(root / "Karaoke" / "SC8125-05 The Rivals - Open Road.cdg", std::string(1023, 'c'));
  write_test_file(root / "Music" / "Intro.MP3", std::string(51199, 'm'));
  fs::create_symlink("Intro.MP3", root / "Music" / "link.mp3");
  fs::create_directory_symlink("../Karaoke", root / "Music" / "folder link");
  write_test_file(root / ".stuff" / "Clip.mp4", std::string(600000, 'v'));
  write_test_file(root / "VirtualDJ" / "database.mp3", "x");
  write_test_file(root / "bad\xff.mp3", std::string(51200, 'b'));
  write_test_file(root / "._Song.mp3", "fork");
  write_test_file(root / ".DS_Store", "ds");
  fs::create_directory(root / "Empty ");

  const std::string path = root.string() + "/";
  Result<ScanOutput> output = walk(path);
  ASSERT_OK(output);
  const std::string base = root.string();
  const std::map<std::string, std::uint64_t> expected = {
      {base + "/Karaoke/SC8125-05 The Rivals - Open Road.zip", 10240},
      {base + "/Karaoke/SC8125-05 The Rivals - Open Road.cdg", 1023},
      {base + "/Music/Intro.MP3", 51199},
      {base + "/Music/link.mp3", 9},      // the link itself: the length of "Intro.MP3"
      {base + "/Music/folder link", 10},  // a link to a folder is an entry, not followed
      {base + "/.stuff/Clip.mp4", 600000},
      {base + "/bad\uFFFD.mp3", 51200},
  };
  EXPECT_EQ(sizes_by_path(*output), expected);

  const WalkSummary& summary = output->summary;
  EXPECT_EQ(summary.drive_name, "DJ Drive");
  EXPECT_EQ(summary.drive_path, path);
  EXPECT_EQ(summary.total_files, 7u);
  EXPECT_EQ(summary.total_size_bytes, 10240u + 1023 + 51199 + 9 + 10 + 600000 + 51200);
  EXPECT_EQ(summary.karaoke_count, 2u);
  EXPECT_EQ(summary.music_video_count, 1u);
  EXPECT_EQ(summary.audio_count, 3u);
  EXPECT_EQ(summary.other_count, 1u);
  EXPECT_EQ(summary.corrupt_count, 3u);  // the cdg, Intro.MP3 and the link
  EXPECT_EQ(summary.resource_fork_files_skipped, 1u);

  std::map<std::string, FolderIssue> warnings;
  for (const FolderWarning& warning : summary.folder_warnings) warnings[warning.path] = warning.issue;
  EXPECT_EQ(warnings, (std::map<std::string, FolderIssue>{{base + "/.stuff", FolderIssue::kLeadingDot},
                                                          {base + "/Empty ", FolderIssue::kTrailingSpace}}));

  for (const ScannedFile& file : output->files) {
    if (file.path == base + "/bad\uFFFD.mp3") {
      EXPECT_EQ(file.filename, "");
      EXPECT_EQ(file.media_type, MediaType::kAudio);
    }
    if (file.extension == "zip") {
      EXPECT_EQ(file.artist, "The Rivals");
      EXPECT_EQ(file.brand, "SC");
      EXPECT_FALSE(file.is_corrupt);
    }
  }
}

TEST_F(RealWalkTest, WalkIsPreOrderInTheFileSystemsListingOrder) {
  const fs::path root = temp_ / "Order";
  for (int i = 0; i < 30; ++i) {
    write_test_file(root / ("f" + std::to_string(i) + ".mp3"), "x");
    write_test_file(root / ("d" + std::to_string(i)) / "inner.mp3", "x");
  }
  Result<ScanOutput> output = walk(root.string());
  ASSERT_OK(output);

  // The order readdir gives, with each folder's file right after the folder.
  std::vector<std::string> expected;
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) {
      expected.push_back(entry.path().string() + "/inner.mp3");
    } else {
      expected.push_back(entry.path().string());
    }
  }
  std::vector<std::string> walked;
  for (const ScannedFile& file : output->files) walked.push_back(file.path);
  EXPECT_EQ(walked, expected);
}

TEST_F(RealWalkTest, RootLinkIsFollowedAndRootFailuresAreReported) {
  write_test_file(temp_ / "Real" / "song.mp3", std::string(60000, 's'));
  fs::create_directory_symlink(temp_ / "Real", temp_ / "Linked");
  write_test_file(temp_ / "file.txt", "x");

  Result<ScanOutput> linked = walk((temp_ / "Linked").string());
  ASSERT_OK(linked);
  ASSERT_EQ(linked->files.size(), 1u);
  EXPECT_EQ(linked->files[0].path, (temp_ / "Linked" / "song.mp3").string());
  EXPECT_EQ(linked->summary.drive_name, "Linked");

  const std::string file = (temp_ / "file.txt").string();
  EXPECT_ERR(walk(file), "Path is not a directory: " + file);
  const std::string missing = (temp_ / "missing").string();
  EXPECT_ERR(walk(missing), "Path does not exist: " + missing);
}

TEST_F(RealWalkTest, UnreadableFolderIsSkippedWithAWarning) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  write_test_file(temp_ / "Drive" / "Locked" / "secret.mp3", "x");
  write_test_file(temp_ / "Drive" / "open.mp3", "x");
  fs::permissions(temp_ / "Drive" / "Locked", fs::perms::none);
  Result<ScanOutput> output = walk((temp_ / "Drive").string());
  fs::permissions(temp_ / "Drive" / "Locked", fs::perms::owner_all);
  ASSERT_OK(output);
  ASSERT_EQ(output->files.size(), 1u);
  EXPECT_EQ(output->files[0].filename, "open.mp3");
  ASSERT_EQ(output->summary.folder_warnings.size(), 1u);
  EXPECT_EQ(output->summary.folder_warnings[0].path, (temp_ / "Drive" / "Locked").string());
  EXPECT_EQ(output->summary.folder_warnings[0].description,
            "Folder 'Locked' was not scanned \u2014 Permission denied (os error 13)");
}

TEST_F(RealWalkTest, DeepTreesAreWalkedWholeWithFewHandles) {
  // 40 levels, deeper than the walk keeps handles open for; every level has
  // files listed before and after its subfolder, whatever the listing order.
  fs::path folder = temp_ / "Deep";
  std::map<std::string, std::uint64_t> expected;
  for (int depth = 0; depth < 40; ++depth) {
    for (int i = 0; i < 6; ++i) {
      const fs::path file = folder / ("f" + std::to_string(i) + ".mp3");
      write_test_file(file, std::string(static_cast<std::size_t>(depth * 10 + i), 'x'));
      expected[file.string()] = static_cast<std::uint64_t>(depth * 10 + i);
    }
    folder /= "d";
  }
  Result<ScanOutput> output = walk((temp_ / "Deep").string());
  ASSERT_OK(output);
  EXPECT_EQ(sizes_by_path(*output), expected);
}

// Removes a tree whose paths may exceed PATH_MAX, through folder handles.
void remove_tree_at(int parent, const char* name) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    (void)::unlinkat(parent, name, 0);
    return;
  }
  std::vector<std::string> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd/" + std::to_string(fd))) {
    children.push_back(entry.path().filename().string());
  }
  for (const std::string& child : children) remove_tree_at(fd, child.c_str());
  ::close(fd);
  (void)::unlinkat(parent, name, AT_REMOVEDIR);
}

TEST_F(RealWalkTest, EveryFileOfADeepTreeIsRecordedOrWarnedAbout) {
  // 17 nested folders of 250 characters, each holding a short-named and a
  // long-named file: the paths pass PATH_MAX part way down.
  const std::string component(250, 'n');
  const std::string long_name = std::string(200, 'l') + ".mp3";
  const std::string root = (temp_ / "Long").string();
  fs::create_directory(root);
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string folder = root;
  std::vector<std::string> made;
  for (int depth = 0; depth < 17; ++depth) {
    ASSERT_EQ(::mkdirat(fd, component.c_str(), 0700), 0);
    const int child = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = child;
    ASSERT_GE(fd, 0);
    folder += "/" + component;
    for (const std::string& name : {std::string("song.mp3"), long_name}) {
      const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(file, 0);
      ::close(file);
      made.push_back(folder + "/" + name);
    }
  }
  ::close(fd);

  Result<ScanOutput> output = walk(root);
  const int temp_fd = ::open(temp_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  remove_tree_at(temp_fd, "Long");
  ::close(temp_fd);
  ASSERT_OK(output);

  std::set<std::string> recorded;
  for (const ScannedFile& file : output->files) {
    EXPECT_LT(file.path.size(), static_cast<std::size_t>(PATH_MAX)) << "a stored path must be usable";
    recorded.insert(file.path);
  }
  EXPECT_EQ(output->summary.total_files, recorded.size());
  for (const FolderWarning& warning : output->summary.folder_warnings) {
    EXPECT_EQ(warning.issue, FolderIssue::kNotScanned);
    EXPECT_GE(warning.path.size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_TRUE(warning.description.ends_with("was not scanned \u2014 its path is 4096 bytes or longer"))
        << warning.description;
  }
  const auto warned_about = [&](const std::string& path) {
    return std::ranges::any_of(output->summary.folder_warnings, [&](const FolderWarning& warning) {
      return path == warning.path || path.starts_with(warning.path + "/");
    });
  };
  std::size_t left_out = 0;
  for (const std::string& path : made) {
    const bool counted = recorded.contains(path);
    EXPECT_NE(counted, warned_about(path)) << path.size();
    EXPECT_EQ(counted, path.size() < PATH_MAX) << path.size();
    if (!counted) ++left_out;
  }
  EXPECT_GT(left_out, 0u);
  EXPECT_GT(recorded.size(), 0u);
}

}  // namespace
}  // namespace velmaris::scanner
