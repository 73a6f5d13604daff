/*
 * Tests walk_drive against FakeWalkFileSystem: each test builds a tree with folder, file, add and
 * per-entry failure flags, then runs the walk through WalkHooks into a RecordingFiles sink and a
 * RecordingProgress sink. Checks cover the order files reach the sink, the WalkSummary totals and
 * warnings, and the fake's calls log, which proves that skipped paths were never opened or stat'd.
 * The shared cancel flag is set either before a walk or from inside a progress report, to pin down
 * where the walk tests it. The last tests run the same tree with parse worker threads and compare
 * the result with a walk that parses on its own thread.
 */
#include "scanner/walker/walk_drive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "scanner/walker/fake_walk_file_system.h"
#include "scanner/walker/name_issues.h"
#include "support/assert_ok.h"
#include "support/cpu_mask.h"

namespace velmaris::scanner {
namespace {

using ::testing::ElementsAre;
using testing::FakeEntry;
using testing::FakeWalkFileSystem;
using ::testing::IsEmpty;

// Keeps every file the walk hands on, in arrival order, so tests can assert walk order as well as
// content.
class RecordingFiles final : public ScannedFileSink {
 public:
  void add_file(const ScannedFile& file) override { files.push_back(file); }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const ScannedFile& file : files) out.push_back(file.path);
    return out;
  }
  std::vector<ScannedFile> files;
};

// Stores every report in order; on_report, when set, runs inside the walk's call, which the
// cancellation tests use to raise the flag mid-walk.
class RecordingProgress final : public ScanProgressSink {
 public:
  void scan_progress(const ScanProgress& progress) override {
    reports.push_back(progress);
    if (on_report) on_report(progress);
  }
  std::vector<ScanProgress> reports;
  std::function<void(const ScanProgress&)> on_report;
};

class WalkDriveTest : public ::testing::Test {
 protected:
  // The default root "/r" is the folder most tests build their tree under.
  Result<WalkSummary> walk(const std::string& path = "/r") {
    return walk_drive(path, WalkHooks{fs_, files_, progress_, cancel_});
  }

  // Linear search that returns the first file with this exact path, or nullptr; the pointer points
  // into files_.files and is only valid until more files are added.
  const ScannedFile* file_at(const std::string& path) const {
    for (const ScannedFile& file : files_.files) {
      if (file.path == path) return &file;
    }
    return nullptr;
  }

  FakeWalkFileSystem fs_;
  RecordingFiles files_;
  RecordingProgress progress_;
  std::atomic<bool> cancel_{false};
};

// The expected order is the order the entries were added to the fake, which is its listing order;
// sorting by name would put a.mp3 and b/1.mp3 earlier, so the check fails if the walk sorts.
TEST_F(WalkDriveTest, VisitsPreOrderInListingOrderWithoutSorting) {
  fs_.folder("/r");
  fs_.file("/r/z.mp3", 60000);
  fs_.folder("/r/b");
  fs_.file("/r/b/2.mp3", 60000);
  fs_.folder("/r/b/c");
  fs_.file("/r/b/c/deep.mp3", 60000);
  fs_.file("/r/b/1.mp3", 60000);
  fs_.file("/r/a.mp3", 60000);

  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  EXPECT_THAT(files_.paths(), ElementsAre("/r/z.mp3", "/r/b/2.mp3", "/r/b/c/deep.mp3", "/r/b/1.mp3", "/r/a.mp3"));
  EXPECT_EQ(summary->total_files, 5u);
  EXPECT_EQ(summary->drive_name, "r");
  EXPECT_EQ(summary->drive_path, "/r");
}

TEST_F(WalkDriveTest, RootFailuresAndDriveName) {
  fs_.folder("/Volumes/DJ");
  fs_.file("/Volumes/DJ/song.mp3", 60000);
  fs_.file("/Volumes/file.txt", 5);
  // Registers both roots as links to the real folder, so a walk started at either text resolves to
  // /Volumes/DJ.
  fs_.link_root("/Volumes/DJ/", "/Volumes/DJ");
  fs_.link_root("/link", "/Volumes/DJ");

  EXPECT_ERR(walk("/missing"), "Path does not exist: /missing");
  EXPECT_ERR(walk("/Volumes/file.txt"), "Path is not a directory: /Volumes/file.txt");
  // The 13-byte root holds a NUL after "/Volumes/DJ" and must count as missing rather than be cut
  // at the NUL to a folder that exists; the error keeps all 13 bytes, giving 21 + 13 = 34.
  EXPECT_ERR(walk(std::string("/Volumes/DJ\0x", 13)), std::string("Path does not exist: /Volumes/DJ\0x", 34));

  Result<WalkSummary> trailing = walk("/Volumes/DJ/");
  ASSERT_OK(trailing);
  // The drive name drops the trailing slash while drive_path keeps the text exactly as given.
  EXPECT_EQ(trailing->drive_name, "DJ");
  EXPECT_EQ(trailing->drive_path, "/Volumes/DJ/");

  // A root that is a link is followed; its own name is the drive name.
  Result<WalkSummary> linked = walk("/link");
  ASSERT_OK(linked);
  EXPECT_EQ(linked->drive_name, "link");
  EXPECT_EQ(linked->total_files, 1u);
}

TEST_F(WalkDriveTest, SkippedFolderNamesDropEverythingBelowThemWithoutWarnings) {
  fs_.folder("/r");
  // The three spellings of VirtualDJ, and .KELV_TRASH below, show that these names match
  // regardless of case.
  for (std::string name : {"VirtualDJ", "virtualdj", "VIRTUALDJ", ".Trashes", "$RECYCLE.BIN", ".Spotlight-V100",
                           ".fseventsd", "System Volume Information", ".kelv_trash"}) {
    fs_.folder("/r/" + name);
    fs_.file("/r/" + name + "/inside.mp3", 60000);
  }
  // At any depth: a scan of the folder that holds a drive skips the drive's
  // wizard trash too.
  fs_.folder("/r/Drive");
  fs_.folder("/r/Drive/.KELV_TRASH");
  fs_.file("/r/Drive/.KELV_TRASH/inside.mp3", 60000);
  fs_.file("/r/virtualDJ", 10);  // a file of such a name is dropped too
  fs_.file("/r/kept.mp3", 60000);

  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  EXPECT_THAT(files_.paths(), ElementsAre("/r/kept.mp3"));
  EXPECT_THAT(summary->folder_warnings, IsEmpty());
  // No call made to the fake names a file inside a skipped folder, so skipped folders are never
  // even listed.
  for (const std::string& call : fs_.calls) EXPECT_EQ(call.find("inside"), std::string::npos) << call;
}

// What a killed copy or move left on the drive (our temporary files and
// folders) is not the user's: dropped with everything below it, counted
// nowhere, without a warning. Names that only resemble ours are the user's.
TEST_F(WalkDriveTest, OurTemporaryFilesAndFoldersAreNotCounted) {
  fs_.folder("/r");
  fs_.folder("/r/.Live.velmaris-tmp-0123456789abcdef");
  fs_.file("/r/.Live.velmaris-tmp-0123456789abcdef/1.mp3", 60000);
  fs_.folder("/r/.Live.velmaris-tmp-0123456789abcdef/Bad  Name ");
  fs_.file("/r/.Live.velmaris-tmp-0123456789abcdef/Bad  Name /2.mp3", 60000);
  fs_.folder("/r/Pop");
  fs_.file("/r/Pop/.b.mp3.velmaris-tmp-fedcba9876543210", 60000);
  fs_.file("/r/Pop/b.mp3", 60000);
  // These names keep the marker but not the exact form, a non-matching suffix here and no leading
  // dot on /r/Live..., so they are kept as the user's files.
  fs_.folder("/r/Pop/.Live.velmaris-tmp-XYZ");
  fs_.file("/r/Pop/.Live.velmaris-tmp-XYZ/3.mp3", 60000);
  fs_.folder("/r/Live.velmaris-tmp-0123456789abcdef");
  fs_.file("/r/Live.velmaris-tmp-0123456789abcdef/4.mp3", 60000);

  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  EXPECT_THAT(files_.paths(), ::testing::UnorderedElementsAre("/r/Pop/b.mp3", "/r/Pop/.Live.velmaris-tmp-XYZ/3.mp3",
                                                              "/r/Live.velmaris-tmp-0123456789abcdef/4.mp3"));
  EXPECT_EQ(summary->total_files, 3u);
  for (const FolderWarning& warning : summary->folder_warnings) {
    EXPECT_FALSE(warning.path.starts_with("/r/.Live.velmaris-tmp-0123456789abcdef")) << warning.path;
  }
  // The badly named subfolder would draw warnings if visited; no call mentioning it proves the
  // temporary folder was not descended into.
  for (const std::string& call : fs_.calls) EXPECT_EQ(call.find("Bad"), std::string::npos) << call;
}

TEST_F(WalkDriveTest, RootNamedLikeASkippedFolderRecordsNothing) {
  fs_.folder("/media/VirtualDJ");
  fs_.file("/media/VirtualDJ/song.mp3", 60000);
  cancel_ = true;  // a dropped root is not even an entry to test the flag at

  Result<WalkSummary> summary = walk("/media/VirtualDJ");
  ASSERT_OK(summary);
  EXPECT_EQ(summary->total_files, 0u);
  EXPECT_EQ(summary->drive_name, "VirtualDJ");
}

// Dropped: resource forks, any name starting with a dot, thumbs.db and desktop.ini in any case,
// .DS_Store, and names ending in lowercase .crdownload. The uppercase .CRDOWNLOAD and _.mp3 are
// kept, so the download rule is case-sensitive while the thumbs and desktop rules are not.
TEST_F(WalkDriveTest, FileSkipRulesJudgeTheRawName) {
  fs_.folder("/r");
  for (std::string name : {"._Song.mp3", "._", ".hidden.mp3", "thumbs.DB", "Desktop.INI", ".DS_Store",
                           "movie.mp4.crdownload", "movie.mp4.CRDOWNLOAD", "_.mp3",
                           // Not valid UTF-8: judged by their bytes, not by the empty name.
                           "._\xff.mp3", ".\xfe", "\xff.crdownload", "\xff.mp3"}) {
    fs_.file("/r/" + name, 100);
  }

  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  // Kept files arrive in listing order; the undecodable .mp3 name is recorded with U+FFFD in its
  // path.
  EXPECT_THAT(files_.paths(), ElementsAre("/r/movie.mp4.CRDOWNLOAD", "/r/_.mp3", "/r/\uFFFD.mp3"));
  EXPECT_EQ(summary->resource_fork_files_skipped, 3u);  // ._Song.mp3, ._ and ._\xff.mp3
  const ScannedFile* odd = file_at("/r/movie.mp4.CRDOWNLOAD");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->extension, "crdownload");
  EXPECT_EQ(odd->media_type, MediaType::kOther);
}

TEST_F(WalkDriveTest, NameThatIsNotUtf8IsRecordedUnderTheEmptyName) {
  fs_.folder("/r");
  fs_.folder("/r/bad\xfe");
  // Both the folder and the file carry bytes that are not UTF-8, so each bad byte becomes U+FFFD
  // in the recorded path.
  fs_.file("/r/bad\xfe/\xff Song.MP3", 60000);

  ASSERT_OK(walk());
  ASSERT_EQ(files_.files.size(), 1u);
  const ScannedFile& file = files_.files[0];
  EXPECT_EQ(file.filename, "");
  EXPECT_EQ(file.path, "/r/bad\uFFFD/\uFFFD Song.MP3");
  // The extension is still read and lowercased from the raw name, yet artist, title and brand stay
  // empty because the empty filename gives nothing to parse.
  EXPECT_EQ(file.extension, "mp3");
  EXPECT_EQ(file.media_type, MediaType::kAudio);
  EXPECT_FALSE(file.artist);
  EXPECT_FALSE(file.title);
  EXPECT_FALSE(file.brand);
}

TEST_F(WalkDriveTest, RecordsLinksDevicesAndUnreadableMetadataAsFiles) {
  fs_.folder("/r");
  // A link is recorded with the link's own small size, so it is typed by its name as audio but
  // comes out corrupt.
  fs_.add("/r/song.mp3", FakeEntry::Kind::kLink, 17);  // the link's own size
  fs_.add("/r/tty", FakeEntry::Kind::kDevice, 0);
  // When stat fails, the file is still recorded, with size 0, and marked corrupt.
  fs_.file("/r/gone.mp4", 900000).stat_fails = true;

  ASSERT_OK(walk());
  ASSERT_EQ(files_.files.size(), 3u);
  EXPECT_EQ(files_.files[0].media_type, MediaType::kAudio);
  EXPECT_EQ(files_.files[0].size_bytes, 17u);
  EXPECT_TRUE(files_.files[0].is_corrupt);
  EXPECT_EQ(files_.files[1].media_type, MediaType::kOther);
  EXPECT_EQ(files_.files[2].size_bytes, 0u);
  EXPECT_TRUE(files_.files[2].is_corrupt);
}

// Locked fails to open, Flaky fails after one entry, Vanished has no type from the listing and its
// stat fails, and Untyped has no listed type but is resolved by stat and descended into.
TEST_F(WalkDriveTest, WhatCannotBeListedOrToldIsWarnedAboutInWalkOrder) {
  fs_.folder("/r");
  fs_.folder("/r/Locked ").open_fails = true;
  fs_.file("/r/Locked /secret.mp3", 60000);
  fs_.folder("/r/Flaky");
  fs_.file("/r/Flaky/first.mp3", 60000);
  fs_.file("/r/Flaky/lost.mp3", 60000);
  fs_.entry("/r/Flaky").list_fails_after = 1;
  fs_.file("/r/Vanished", 0).listed_type_unknown = true;
  fs_.entry("/r/Vanished").stat_fails = true;
  fs_.folder("/r/Untyped").listed_type_unknown = true;
  fs_.file("/r/Untyped/in.mp3", 60000);
  fs_.file("/r/after.mp3", 60000);

  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  // lost.mp3 is never reached after the listing fails, and Vanished is not recorded because its
  // kind could not be told.
  EXPECT_THAT(files_.paths(), ElementsAre("/r/Flaky/first.mp3", "/r/Untyped/in.mp3", "/r/after.mp3"));
  EXPECT_EQ(summary->total_files, 3u);
  const auto warning = [](const char* path, const char* name, FolderIssue issue, const char* description) {
    return FolderWarning{path, name, issue, description};
  };
  EXPECT_THAT(
      summary->folder_warnings,
      ElementsAre(warning("/r/Locked ", "Locked ", FolderIssue::kTrailingSpace,
                          "Folder 'Locked' has a trailing space \u2014 causes rsync failures and scripting issues"),
                  warning("/r/Locked ", "Locked ", FolderIssue::kNotScanned,
                          "Folder 'Locked ' was not scanned \u2014 Permission denied (os error 13)"),
                  warning("/r/Flaky", "Flaky", FolderIssue::kNotScanned,
                          "Folder 'Flaky' was not scanned in full \u2014 Input/output error (os error 5)"),
                  warning("/r/Vanished", "Vanished", FolderIssue::kNotScanned,
                          "Item 'Vanished' was not scanned \u2014 No such file or directory (os error 2)")));
}

TEST_F(WalkDriveTest, RootThatCannotBeListedIsWarnedAbout) {
  fs_.folder("/r/Drive").open_fails = true;
  fs_.file("/r/Drive/song.mp3", 60000);

  // A root that exists but cannot be opened still gives a successful walk, with a warning instead
  // of an error.
  Result<WalkSummary> summary = walk("/r/Drive");
  ASSERT_OK(summary);
  EXPECT_THAT(files_.paths(), IsEmpty());
  EXPECT_THAT(summary->folder_warnings,
              ElementsAre(FolderWarning{"/r/Drive", "Drive", FolderIssue::kNotScanned,
                                        "Folder 'Drive' was not scanned \u2014 Permission denied (os error 13)"}));
}

TEST_F(WalkDriveTest, PathsOfPathMaxBytesOrMoreAreWarnedAboutAndNeverUsed) {
  std::string folder = "/r";
  fs_.folder(folder);
  // Adds 251-byte folders while they fit under 3900 bytes: from "/r", 15 of them reach 3767 bytes,
  // then one folder of 132 'e's brings the path to exactly 3900.
  while (folder.size() + 251 < 3900) {
    folder += "/" + std::string(250, 'd');
    fs_.folder(folder);
  }
  folder += "/" + std::string(3900 - folder.size() - 1, 'e');
  fs_.folder(folder);
  // Each name makes a path of the given length in bytes.
  const auto path_of = [&](std::size_t length, char letter) {
    // folder is 3900 bytes, so a name of length − 3901 letters gives a total path of length bytes,
    // for example 194 letters for 4095.
    return folder + "/" + std::string(length - folder.size() - 1, letter);
  };
  const std::string fits = path_of(PATH_MAX - 1, 'f');
  const std::string too_long = path_of(PATH_MAX, 'f');
  const std::string last_folder = path_of(PATH_MAX - 1, 'g');
  const std::string deeper_file = last_folder + "/x.mp3";
  const std::string long_folder = path_of(PATH_MAX, 'h');
  fs_.file(fits, 60000);
  fs_.file(too_long, 60000);
  fs_.folder(last_folder);
  // Its folder path fits at PATH_MAX − 1 bytes, but adding "/x.mp3" passes the limit, so the
  // folder is opened and only this file is warned about.
  fs_.file(deeper_file, 60000);
  fs_.folder(long_folder);
  fs_.file(long_folder + "/y.mp3", 60000);
  fs_.file(folder + "/after.mp3", 60000);

  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  EXPECT_THAT(files_.paths(), ElementsAre(fits, folder + "/after.mp3"));
  const auto name_of = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
  const auto warned = [&](const std::string& path, const char* kind) {
    return FolderWarning{path, name_of(path), FolderIssue::kNotScanned,
                         std::string(kind) + " '" + truncate_chars(name_of(path)) +
                             "' was not scanned \u2014 its path is 4096 bytes or longer"};
  };
  EXPECT_THAT(summary->folder_warnings,
              ElementsAre(warned(too_long, "File"), warned(deeper_file, "File"), warned(long_folder, "Folder")));
  // The 4095-byte folder is opened; the 4096-byte one is only warned about and never passed to the
  // file system.
  EXPECT_THAT(fs_.calls, ::testing::Contains("open " + last_folder));
  EXPECT_THAT(fs_.calls, ::testing::Not(::testing::Contains("open " + long_folder)));
}

TEST_F(WalkDriveTest, ClassifiesParsesAndTagsEachFile) {
  fs_.folder("/r");
  fs_.folder("/r/Sunfly Karaoke Vol 3");
  fs_.file("/r/Sunfly Karaoke Vol 3/SF045_12 Band - Song (clean).mp4", 512000);
  fs_.file("/r/Sunfly Karaoke Vol 3/SF045_13 Band - Other.cdg", 1023);
  fs_.folder("/r/MV1234-Hits");
  fs_.file("/r/MV1234-Hits/cover.jpg", 0);

  ASSERT_OK(walk());
  ASSERT_EQ(files_.files.size(), 3u);
  const ScannedFile& video = files_.files[0];
  EXPECT_EQ(video.filename, "SF045_12 Band - Song (clean).mp4");
  EXPECT_EQ(video.extension, "mp4");
  EXPECT_EQ(video.media_type, MediaType::kMusicVideo);
  EXPECT_FALSE(video.is_corrupt);
  EXPECT_EQ(video.artist, "Band");
  EXPECT_EQ(video.title, "Song (clean)");
  EXPECT_EQ(video.brand, "SF");
  EXPECT_EQ(video.content_tag, ContentTag::kKaraokeVideo);
  // Ids are 36 characters and differ per file; the threads test below relies on that length when
  // it strips ids off.
  EXPECT_EQ(video.id.size(), 36u);

  const ScannedFile& cdg = files_.files[1];
  EXPECT_EQ(cdg.media_type, MediaType::kKaraoke);
  // At 1023 bytes the cdg counts as corrupt.
  EXPECT_TRUE(cdg.is_corrupt);
  EXPECT_FALSE(cdg.content_tag);  // the karaoke rule is for videos and audio only
  EXPECT_NE(cdg.id, video.id);

  const ScannedFile& cover = files_.files[2];
  EXPECT_EQ(cover.media_type, MediaType::kVisual);
  // An empty file is corrupt whatever its type.
  EXPECT_TRUE(cover.is_corrupt);
  EXPECT_EQ(cover.content_tag, ContentTag::kPromoPack);
}

TEST_F(WalkDriveTest, TotalsCountEveryTypeSizeAndCorruption) {
  fs_.folder("/r");
  fs_.file("/r/a.zip", 10240);
  fs_.file("/r/b.mov", 100);
  fs_.file("/r/c.flac", 51199);
  fs_.file("/r/d.png", 3);
  fs_.file("/r/e.txt", 0);
  fs_.file("/r/f", 7);

  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  // Going by the expected counts, zip is karaoke, mov a music video, flac audio and png visual,
  // while txt and the extension-less f are other; the total size sums all six sizes, 0 included.
  EXPECT_EQ(summary->total_files, 6u);
  EXPECT_EQ(summary->total_size_bytes, 10240u + 100 + 51199 + 3 + 0 + 7);
  EXPECT_EQ(summary->karaoke_count, 1u);
  EXPECT_EQ(summary->music_video_count, 1u);
  EXPECT_EQ(summary->audio_count, 1u);
  EXPECT_EQ(summary->visual_count, 1u);
  EXPECT_EQ(summary->other_count, 2u);
  EXPECT_EQ(summary->corrupt_count, 2u);  // c.flac below its least size, e.txt empty
}

TEST_F(WalkDriveTest, WarningsComeInWalkOrderFolderBeforeItsContents) {
  fs_.folder("/r");
  fs_.folder("/r/ My Songs ");
  fs_.file("/r/ My Songs /Rock & Roll {Live}!.mp3", 60000);
  fs_.folder("/r/ My Songs /Hits..");
  fs_.folder("/r/.stuff");
  fs_.file("/r/.stuff/Cafe\u0301.mp3", 60000);
  fs_.folder("/r/Two  Words");

  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  std::vector<std::pair<std::string, FolderIssue>> seen;
  for (const FolderWarning& warning : summary->folder_warnings) seen.emplace_back(warning.path, warning.issue);
  // Issues arrive in walk order, with a folder's own issues before anything inside it; for one
  // name, trailing space comes before leading space. File names are checked too, and their issues
  // land in folder_warnings.
  EXPECT_THAT(
      seen,
      ElementsAre(
          std::pair<std::string, FolderIssue>{"/r/ My Songs ", FolderIssue::kTrailingSpace},
          std::pair<std::string, FolderIssue>{"/r/ My Songs ", FolderIssue::kLeadingSpace},
          std::pair<std::string, FolderIssue>{"/r/ My Songs /Rock & Roll {Live}!.mp3", FolderIssue::kShellDangerous},
          std::pair<std::string, FolderIssue>{"/r/ My Songs /Hits..", FolderIssue::kTrailingDot},
          std::pair<std::string, FolderIssue>{"/r/.stuff", FolderIssue::kLeadingDot},
          std::pair<std::string, FolderIssue>{"/r/.stuff/Cafe\u0301.mp3", FolderIssue::kUnicodeNormalization},
          std::pair<std::string, FolderIssue>{"/r/Two  Words", FolderIssue::kDoubleSpace}));
  // Files inside a hidden folder are recorded when their own names are not hidden.
  EXPECT_NE(file_at("/r/.stuff/Cafe\u0301.mp3"), nullptr);
}

TEST_F(WalkDriveTest, RootFolderIsExaminedLikeAnyOther) {
  fs_.folder("/media/Hits.");
  Result<WalkSummary> summary = walk("/media/Hits.");
  ASSERT_OK(summary);
  ASSERT_EQ(summary->folder_warnings.size(), 1u);
  EXPECT_EQ(summary->folder_warnings[0].issue, FolderIssue::kTrailingDot);
  EXPECT_EQ(summary->folder_warnings[0].path, "/media/Hits.");
}

TEST_F(WalkDriveTest, FolderPathTextSeenTwiceIsExaminedOnce) {
  // Two folders whose names differ only in bytes that are not UTF-8 share
  // one path text; their subfolders " a" are one folder to the warnings.
  fs_.folder("/r");
  fs_.folder("/r/\xff");
  fs_.folder("/r/\xff/ a");
  fs_.folder("/r/\xfe");
  fs_.folder("/r/\xfe/ a");

  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  ASSERT_EQ(summary->folder_warnings.size(), 1u);
  EXPECT_EQ(summary->folder_warnings[0].path, "/r/\uFFFD/ a");
}

TEST_F(WalkDriveTest, ProgressAfterEvery500thRecordedFileOnly) {
  // 499 files give no report, 500 give one, and 1000 and 1001 both give two; the hidden file, the
  // fork and the folder do not advance the count.
  for (int files : {499, 500, 1000, 1001}) {
    SCOPED_TRACE(files);
    FakeWalkFileSystem fs;
    fs.folder("/r");
    fs.file("/r/.hidden", 1);  // left-out files do not count
    fs.file("/r/._fork", 1);
    fs.folder("/r/sub");  // nor do folders
    for (int i = 0; i < files; ++i) fs.file("/r/sub/" + std::to_string(i) + ".mp3", 60000);
    RecordingFiles recorded;
    RecordingProgress progress;
    ASSERT_OK(walk_drive("/r", WalkHooks{fs, recorded, progress, cancel_}));
    ASSERT_EQ(progress.reports.size(), static_cast<std::size_t>(files / 500));
    for (std::size_t i = 0; i < progress.reports.size(); ++i) {
      EXPECT_EQ(progress.reports[i].files_scanned, 500 * (i + 1));
      // Each report names the file that reached the count: the 500th file recorded is 499.mp3.
      EXPECT_EQ(progress.reports[i].current_path, "/r/sub/" + std::to_string(500 * (i + 1) - 1) + ".mp3");
      EXPECT_EQ(progress.reports[i].phase, "scanning");
    }
  }
}

TEST_F(WalkDriveTest, CancelFlagStopsTheWalkAtTheNextEntry) {
  fs_.folder("/r");
  for (int i = 0; i < 501; ++i) fs_.file("/r/" + std::to_string(i) + ".mp3", 60000);
  // The flag is raised inside the report sent after the 500th file, while the walk is still going.
  progress_.on_report = [&](const ScanProgress&) { cancel_ = true; };

  // A cancelled walk returns an error rather than a partial summary, and the flag is seen before
  // the 501st entry is recorded.
  EXPECT_ERR(walk(), "Scan cancelled");
  EXPECT_EQ(files_.files.size(), 500u);  // the 501st entry was never recorded
}

TEST_F(WalkDriveTest, CancelFlagAtTheLastEntryLetsTheWalkFinish) {
  fs_.folder("/r");
  for (int i = 0; i < 500; ++i) fs_.file("/r/" + std::to_string(i) + ".mp3", 60000);
  progress_.on_report = [&](const ScanProgress&) { cancel_ = true; };

  // With exactly 500 files, no entry follows the report that raised the flag, so the walk
  // completes and returns its summary.
  Result<WalkSummary> summary = walk();
  ASSERT_OK(summary);
  EXPECT_EQ(summary->total_files, 500u);
}

TEST_F(WalkDriveTest, CancelFlagIsTestedAtFailuresAndAtTheRoot) {
  {
    // The root "/r" is not a skipped name, so a flag that is already set stops the walk at the
    // root itself.
    cancel_ = true;
    fs_.folder("/r");
    EXPECT_ERR(walk(), "Scan cancelled");
  }
  {
    // Set while a failing folder is being opened: the failure is an entry too.
    class CancellingFileSystem final : public WalkFileSystem {
     public:
      CancellingFileSystem(FakeWalkFileSystem& inner, std::atomic<bool>& cancel) : inner_(inner), cancel_(cancel) {}
      // Forwards stat to the fake so "/r" resolves as a folder; only opening it is replaced.
      Result<EntryStatus> stat_path(const std::string& path) override { return inner_.stat_path(path); }
      Result<std::unique_ptr<WalkFolder>> open_folder(const std::string&) override {
        cancel_ = true;
        return Err("Permission denied (os error 13)");
      }

     private:
      FakeWalkFileSystem& inner_;
      std::atomic<bool>& cancel_;
    };
    cancel_ = false;
    CancellingFileSystem fs(fs_, cancel_);
    // Because the flag was raised during the failing open, the walk reports cancellation instead
    // of adding a not-scanned warning.
    EXPECT_ERR(walk_drive("/r", WalkHooks{fs, files_, progress_, cancel_}), "Scan cancelled");
  }
}

TEST_F(WalkDriveTest, DeepTreesGiveBackFolderHandles) {
  std::string path = "/r";
  fs_.folder(path);
  for (int depth = 0; depth < 40; ++depth) {
    path += "/d";
    fs_.folder(path);
  }
  fs_.file(path + "/bottom.mp3", 60000);

  ASSERT_OK(walk());
  EXPECT_THAT(files_.paths(), ElementsAre(path + "/bottom.mp3"));
  // The chain has 41 folders counting /r; the fake is expected to have had 41 − 32 = 9 handles
  // given back by the time the walk finishes.
  EXPECT_EQ(fs_.released_handles, 41 - 32);
}

}  // namespace
}  // namespace velmaris::scanner

namespace velmaris::scanner {
namespace {

// Joins every field with "|", writing NULL for empty optionals; the id comes first, so cutting off
// its 36 characters leaves only the fields that must match between walks.
std::string describe(const ScannedFile& file) {
  const auto text = [](const std::optional<std::string>& value) { return value.value_or("NULL"); };
  return file.id + "|" + file.filename + "|" + file.path + "|" + file.extension + "|" + text(file.artist) + "|" +
         text(file.title) + "|" + text(file.brand) + "|" + std::to_string(file.size_bytes) + "|" +
         std::to_string(file.is_corrupt) + "|" +
         (file.content_tag ? std::string(content_tag_text(*file.content_tag)) : "NULL") + "|" +
         std::string(media_type_text(file.media_type));
}

// Half the CPUs of the affinity mask parse (at most 4); on one CPU the walk
// parses on its own thread.
TEST(WalkDriveThreadsTest, DefaultParseThreadsFollowTheAffinityMask) {
  const struct {
    int cpus;
    unsigned threads;
  } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {8, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cpus);
    unsigned threads = 99;
    // run_on_cpus returns false when the mask cannot be set on this machine, and that case is
    // skipped; 99 shows the function never ran.
    if (!velmaris::testing::run_on_cpus(c.cpus, [&] { threads = default_parse_threads(); })) continue;
    EXPECT_EQ(threads, c.threads);
  }
}

// Parsing on worker threads hands on the same files, warnings, totals and
// reports, in the same order, as parsing on the walk's own thread.
TEST(WalkDriveThreadsTest, ParseThreadsChangeNothingOfTheResult) {
  FakeWalkFileSystem fs;
  fs.folder("/r");
  for (int folder = 0; folder < 12; ++folder) {
    // Every third folder name has a double space, the rest do not, and folders 1, 5 and 9 also get
    // a subfolder with a trailing dot that holds their even-numbered files.
    const std::string dir = "/r/" + std::string(folder % 3 == 0 ? "Pop  Hits " : "Brand SC ") + std::to_string(folder);
    fs.folder(dir);
    if (folder % 4 == 1) fs.folder(dir + "/Promo Only.");
    for (int i = 0; i < 150; ++i) {
      const std::string base = folder % 4 == 1 && i % 2 == 0 ? dir + "/Promo Only./" : dir + "/";
      std::string name = "SC" + std::to_string(8000 + i) + "-0" + std::to_string(i % 10) + " Artist " +
                         std::to_string(i % 7) + " - Title " + std::to_string(i);
      // i % 5 picks the ending: a clean mp3, a double-dot zip, a cdg or an mp4. The two overrides
      // below replace the name, and the % 37 one wins when both apply, as at i = 0; every third
      // file is empty and therefore corrupt.
      name += i % 5 == 0 ? " (Clean).mp3" : (i % 5 == 1 ? "..zip" : (i % 5 == 2 ? ".cdg" : ".mp4"));
      if (i % 11 == 0) name = "Artist & Co " + std::to_string(i) + " - Cafe\xCC\x81.mp3";  // warned of
      if (i % 37 == 0) name = "  bad\xFF name.mp3";
      fs.file(base + name, i % 3 == 0 ? 0 : 60000 + i);
    }
  }
  struct Run {
    std::vector<std::string> files;
    std::vector<std::string> reports;
    WalkSummary summary;
  };
  // Each run gets fresh sinks and its own cancel flag, so the only difference between runs is
  // parse_threads, where 0 parses on the walk's own thread.
  const auto run = [&](unsigned threads) {
    RecordingFiles files;
    RecordingProgress progress;
    std::atomic<bool> cancel{false};
    WalkHooks hooks{fs, files, progress, cancel};
    hooks.parse_threads = threads;
    Run out;
    Result<WalkSummary> summary = walk_drive("/r", hooks);
    EXPECT_TRUE(summary.has_value());
    if (summary) out.summary = std::move(*summary);
    for (const ScannedFile& file : files.files) out.files.push_back(describe(file));
    for (const ScanProgress& report : progress.reports) {
      out.reports.push_back(std::to_string(report.files_scanned) + " " + report.current_path);
    }
    return out;
  };
  const Run alone = run(0);
  // 12 folders × 150 files gives 1800.
  ASSERT_EQ(alone.files.size(), 1800u);
  EXPECT_GT(alone.summary.folder_warnings.size(), 100u) << "folder and file warnings interleaved";
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(::testing::Message() << threads << " parse threads");
    Run parallel = run(threads);
    // The ids are new for every walk; everything else must match.
    for (std::size_t i = 0; i < parallel.files.size() && i < alone.files.size(); ++i) {
      // Compares file by file after the 36-character id, so the first divergent index is reported.
      ASSERT_EQ(parallel.files[i].substr(36), alone.files[i].substr(36)) << i;
    }
    EXPECT_EQ(parallel.files.size(), alone.files.size());
    EXPECT_EQ(parallel.reports, alone.reports);
    EXPECT_EQ(parallel.summary.folder_warnings, alone.summary.folder_warnings);
    EXPECT_EQ(parallel.summary.total_files, alone.summary.total_files);
    EXPECT_EQ(parallel.summary.total_size_bytes, alone.summary.total_size_bytes);
    EXPECT_EQ(parallel.summary.karaoke_count, alone.summary.karaoke_count);
    EXPECT_EQ(parallel.summary.music_video_count, alone.summary.music_video_count);
    EXPECT_EQ(parallel.summary.corrupt_count, alone.summary.corrupt_count);
  }
}

}  // namespace
}  // namespace velmaris::scanner
