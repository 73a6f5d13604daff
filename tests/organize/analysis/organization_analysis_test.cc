/*
 * Checks analyze_organization against scans written through the OrganizeTest fixture, section by
 * section: junk-folder and junk-file cleanup targets, empty folders and their depths, scattered
 * media, split DJ sets, mislabelled folders, on-disk ._ metadata junk, and cleanup or suspicious
 * folders left out because they hold a DJ database. Most tests call store() with a drive path and
 * file rows, then analyze(), which reads kScan from kDrive through the real POSIX file system.
 * Tests that need the disk write files under home_ first, and some use FaultInjectingFileSystem to
 * see which calls are made. Error tests damage rows with exec_on or break_file_rows and match the
 * returned error text.
 */
#include "organize/analysis/organization_analysis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "organize/analysis/organize_test_fixture.h"

namespace velmaris::organize {
namespace {

// Adds analyze() on top of OrganizeTest, whose store() writes scan kScan for drive kDrive; each
// test calls store() first and analyze() after.
class OrganizationAnalysisTest : public OrganizeTest {
 protected:
  OrganizeAnalysis analyze() {
    Result<OrganizeAnalysis> analysis = analyze_organization(fs::PosixFileSystem::instance(), kScan, kDrive);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return void and cannot be used
    // in a function that returns a value; a failed read is recorded and the test carries on.
    EXPECT_TRUE(analysis.has_value()) << analysis.error();
    // An empty OrganizeAnalysis after a failure keeps later checks from touching the error value;
    // they then fail on empty sections instead.
    return analysis ? *analysis : OrganizeAnalysis{};
  }
};

// Keeps item order, so a single comparison of two path lists checks both membership and order and
// prints both lists on failure.
std::vector<std::string> paths_of(const std::vector<CleanupItem>& items) {
  std::vector<std::string> paths;
  for (const CleanupItem& item : items) paths.push_back(item.path);
  return paths;
}

// Every file sits in a top-level folder that suits its media type, so no section may report
// anything.
TEST_F(OrganizationAnalysisTest, TidyDriveGivesEmptySections) {
  store("/Volumes/GIG",
        {file("/Volumes/GIG/Karaoke/SC/a.zip", "karaoke"), file("/Volumes/GIG/Music Videos/v.mp4", "music_video"),
         file("/Volumes/GIG/Music/a.mp3", "audio")});
  const OrganizeAnalysis analysis = analyze();
  // The drive name comes from the stored drive path: /Volumes/GIG gives GIG.
  EXPECT_EQ(analysis.drive_name, "GIG");
  EXPECT_EQ(analysis.scan_id, "scan-1");
  EXPECT_TRUE(analysis.cleanup_targets.empty());
  EXPECT_EQ(analysis.cleanup_total_files, 0u);
  EXPECT_EQ(analysis.cleanup_total_bytes, 0u);
  EXPECT_TRUE(analysis.empty_folders.empty());
  EXPECT_TRUE(analysis.scattered_content.empty());
  EXPECT_TRUE(analysis.split_dj_sets.empty());
  EXPECT_TRUE(analysis.duplicate_folders.empty());
  EXPECT_TRUE(analysis.suspicious_folders.empty());
  EXPECT_EQ(analysis.metadata_junk.total_files, 0u);  // the drive is not mounted
  EXPECT_TRUE(analysis.metadata_junk.by_folder.empty());
}

// Junk-folder names are matched at any depth, even inside another junk folder, and each matched
// folder becomes its own item that counts every file whose path starts with it.
TEST_F(OrganizationAnalysisTest, JunkFolderItemsCountEveryFileBelowTheirRoot) {
  store("/Volumes/GIG", {
                            file("/Volumes/GIG/$RECYCLE.BIN/S-1/a.mp3", "audio", 10),
                            file("/Volumes/GIG/$RECYCLE.BIN/S-1/System Volume Information/b.mp3", "audio", 20),
                            file("/Volumes/GIG/System Volume Information/c.dat", "other", 5),
                            file("/Volumes/GIG/System Volume Information2/d.dat", "other", 7),
                            file("/Volumes/GIG/.Trashes/501/x.mp3", "audio", 3),
                            file("/Volumes/GIG/Music/e.mp3", "audio", 100),
                        });
  const OrganizeAnalysis analysis = analyze();
  // Windows artifacts come before macOS system files; a category with no match is left out, as the
  // tidy-drive test shows.
  ASSERT_EQ(analysis.cleanup_targets.size(), 2u);
  const CleanupTarget& windows = analysis.cleanup_targets[0];
  EXPECT_EQ(windows.category, "Windows Artifacts");
  EXPECT_EQ(windows.description, "$RECYCLE.BIN, System Volume Information");
  EXPECT_EQ(windows.total_files, 5u);  // b.mp3 holds both names and counts twice
  // Totals add up per junk name, not per listed item: $RECYCLE.BIN covers a and b (2 files, 30
  // bytes) and System Volume Information covers b, c and d (3 files, 32 bytes), giving 5 and 62,
  // though the four items sum to 6 files and 69 bytes.
  EXPECT_EQ(windows.total_bytes, 62u);
  // Items appear in this order: the nested folder inside $RECYCLE.BIN comes right after its parent
  // and before the top-level System Volume Information.
  const std::vector<CleanupItem> expected = {
      {"/Volumes/GIG/$RECYCLE.BIN", 2, 30},
      {"/Volumes/GIG/$RECYCLE.BIN/S-1/System Volume Information", 1, 20},
      {"/Volumes/GIG/System Volume Information", 2, 12},  // a plain prefix: the sibling "...2" counts too
      {"/Volumes/GIG/System Volume Information2", 1, 7},
  };
  // Whole path lists are compared first, so a missing or extra item fails here before the
  // per-index checks below could read past the end.
  ASSERT_EQ(paths_of(windows.items), paths_of(expected));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Labels any failing count with that item's path.
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(windows.items[i].file_count, expected[i].file_count);
    EXPECT_EQ(windows.items[i].size_bytes, expected[i].size_bytes);
  }
  const CleanupTarget& mac = analysis.cleanup_targets[1];
  EXPECT_EQ(mac.category, "macOS System Files");
  ASSERT_EQ(mac.items.size(), 1u);
  // The item is the .Trashes folder itself, not the 501 subfolder that holds the file.
  EXPECT_EQ(mac.items[0].path, "/Volumes/GIG/.Trashes");
  EXPECT_EQ(mac.items[0].file_count, 1u);
  // Grand totals add the category totals: 5 + 1 files and 62 + 3 bytes.
  EXPECT_EQ(analysis.cleanup_total_files, 6u);
  EXPECT_EQ(analysis.cleanup_total_bytes, 65u);
}

// Junk files are matched by name, with a rule per category: Thumbs.db in any letter case,
// .crdownload only in lower case or through the extension field, and .DS_Store only by its exact
// name.
TEST_F(OrganizationAnalysisTest, JunkFilesAreListedUpToTheirCaps) {
  std::vector<StoredFile> files;
  // Fifty files fill the listing cap exactly, so the extra THUMBS.DB in Z can appear only through
  // a summary row.
  for (int i = 0; i < 50; ++i) files.push_back(file("/Volumes/GIG/F" + std::to_string(i) + "/Thumbs.db", "other", 2));
  files.push_back(file("/Volumes/GIG/Z/THUMBS.DB", "other", 2));
  files.push_back(file("/Volumes/GIG/Music/a.mp3.crdownload", "other", 9));
  StoredFile by_extension = file("/Volumes/GIG/Music/b.part", "other", 4);
  // b.part is caught through its stored extension field, even though its name ends in .part.
  by_extension.extension = "crdownload";
  files.push_back(by_extension);
  files.push_back(file("/Volumes/GIG/Music/c.CRDOWNLOAD", "other", 4));  // case-sensitive
  files.push_back(file("/Volumes/GIG/Music/.DS_Store", "other", 6));
  files.push_back(file("/Volumes/GIG/.DS_Store", "other", 6));
  files.push_back(file("/Volumes/GIG/Video/.ds_store", "other", 6));  // exact name only
  store("/Volumes/GIG", files);

  const OrganizeAnalysis analysis = analyze();
  ASSERT_EQ(analysis.cleanup_targets.size(), 3u);
  const CleanupTarget& windows = analysis.cleanup_targets[0];
  EXPECT_EQ(windows.category, "Windows Junk Files");
  EXPECT_EQ(windows.total_files, 51u);
  EXPECT_EQ(windows.total_bytes, 102u);
  // 50 listed paths plus one summary row; total_files still counts all 51 files and total_bytes
  // all 51 × 2 bytes.
  ASSERT_EQ(windows.items.size(), 51u);
  EXPECT_EQ(windows.items[0].path, "/Volumes/GIG/F0/Thumbs.db");
  // Index 49 is F49, so items keep the order the rows were stored in; sorted by path, F10 would
  // come before F2 and F49 would not land here.
  EXPECT_EQ(windows.items[49].path, "/Volumes/GIG/F49/Thumbs.db");
  // The summary row counts the files past the cap (51 matched minus 50 listed gives 1) and carries
  // zero counts, so it adds nothing to any total.
  EXPECT_EQ(windows.items[50].path, "... and 1 more");
  EXPECT_EQ(windows.items[50].file_count, 0u);
  EXPECT_EQ(windows.items[50].size_bytes, 0u);

  const CleanupTarget& downloads = analysis.cleanup_targets[1];
  EXPECT_EQ(downloads.category, "Incomplete Downloads");
  EXPECT_EQ(paths_of(downloads.items),
            (std::vector<std::string>{"/Volumes/GIG/Music/a.mp3.crdownload", "/Volumes/GIG/Music/b.part"}));
  // 9 + 4 bytes from a.mp3.crdownload and b.part; c.CRDOWNLOAD is not matched.
  EXPECT_EQ(downloads.total_bytes, 13u);

  const CleanupTarget& finder = analysis.cleanup_targets[2];
  EXPECT_EQ(finder.category, "macOS .DS_Store Files");
  ASSERT_EQ(finder.items.size(), 1u);
  // .DS_Store files are folded into a single item named after the drive, counting the two
  // exact-name files (6 + 6 bytes) and not Video/.ds_store.
  EXPECT_EQ(finder.items[0].path, "/Volumes/GIG (across all folders)");
  EXPECT_EQ(finder.items[0].file_count, 2u);
  EXPECT_EQ(finder.items[0].size_bytes, 12u);
  // Windows 51, downloads 2 and .DS_Store 2.
  EXPECT_EQ(analysis.cleanup_total_files, 51u + 2u + 2u);
}

// A folder is listed when every file directly in it has a junk name and there are few of them;
// only its own files are looked at, so the root qualifies through its lone .DS_Store although C
// below it holds a song.
TEST_F(OrganizationAnalysisTest, EmptyFoldersHoldOnlyAFewJunkFiles) {
  store("/Volumes/GIG", {
                            file("/Volumes/GIG/A/desktop.ini", "other"),
                            file("/Volumes/GIG/B/Thumbs.db", "other"),
                            file("/Volumes/GIG/A/Thumbs.db", "other"),
                            file("/Volumes/GIG/B/desktop.ini", "other"),
                            file("/Volumes/GIG/B/.DS_Store", "other"),
                            file("/Volumes/GIG/B/thumbs.db", "other"),  // four: not empty
                            file("/Volumes/GIG/C/.ds_store", "other"),
                            file("/Volumes/GIG/C/song.mp3", "audio"),  // real content
                            file("/Volumes/GIG/.DS_Store", "other"),   // the root takes part
                            file("/Volumes/GIG/A/Sub/THUMBS.DB", "other"),
                        });
  const OrganizeAnalysis analysis = analyze();
  // A, with two junk files, is listed; B, with four, is not; C holds a song. A/Sub qualifies
  // through THUMBS.DB, so junk names match in any letter case here.
  ASSERT_EQ(analysis.empty_folders.size(), 3u);
  // The root comes first, then A, then A/Sub; depth 0 marks the drive path itself.
  EXPECT_EQ(analysis.empty_folders[0].path, "/Volumes/GIG");
  EXPECT_EQ(analysis.empty_folders[0].depth, 0u);
  EXPECT_EQ(analysis.empty_folders[1].path, "/Volumes/GIG/A");
  EXPECT_EQ(analysis.empty_folders[1].depth, 1u);
  EXPECT_EQ(analysis.empty_folders[2].path, "/Volumes/GIG/A/Sub");
  EXPECT_EQ(analysis.empty_folders[2].depth, 2u);
}

// Depth must not change with a trailing slash or with the drive at /: in each case the drive's own
// folder has depth 0 and Top has depth 1.
TEST_F(OrganizationAnalysisTest, DepthsCountComponentsBelowTheDrivePath) {
  const struct {
    std::string drive_path;
    std::string root_file;
    std::string nested_file;
  } cases[] = {
      {"/", "/desktop.ini", "/Top/Thumbs.db"},
      {"/Volumes/GIG/", "/Volumes/GIG/desktop.ini", "/Volumes/GIG/Top/Thumbs.db"},
      {"/Volumes/GIG", "/Volumes/GIG/desktop.ini", "/Volumes/GIG/Top/Thumbs.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drive_path);
    // Clears the previous case's rows so store() can write kScan again without old files leaking
    // into this case.
    exec_on(kDrive, "DELETE FROM media_files; DELETE FROM scans;");
    store(c.drive_path, {file(c.root_file, "other"), file(c.nested_file, "other")});
    const OrganizeAnalysis analysis = analyze();
    ASSERT_EQ(analysis.empty_folders.size(), 2u);
    EXPECT_EQ(analysis.empty_folders[0].depth, 0u);
    EXPECT_EQ(analysis.empty_folders[1].depth, 1u);
  }
}

// Whether a file is in place depends on its top-level folder name, matched case-insensitively
// against the words expected for its type; deeper folders do not matter.
TEST_F(OrganizationAnalysisTest, ScatteredMediaByTopLevelFolder) {
  std::vector<StoredFile> files;
  for (int i = 0; i < 120; ++i) {
    // Videos holds none of the expected video words, so all 120 files are scattered.
    files.push_back(file("/Volumes/GIG/Videos/v" + std::to_string(i) + ".mp4", "music_video", 10));
  }
  // Music Videos 2019 contains an expected word, so this file is in place.
  files.push_back(file("/Volumes/GIG/Music Videos 2019/in place.mp4", "music_video"));
  // In place through its top-level Country folder, though it sits one level deeper.
  files.push_back(file("/Volumes/GIG/Country/Sub/in place.mp4", "music_video"));
  files.push_back(file("/Volumes/GIG/karaoke song.zip", "karaoke"));  // its own name holds "karaoke"
  files.push_back(file("/Volumes/GIG/Pop/SC01.zip", "karaoke", 7));
  // KARAOKE matches karaoke regardless of case.
  files.push_back(file("/Volumes/GIG/KARAOKE/SC02.zip", "karaoke"));
  files.push_back(file("/Volumes/GIG/My Downloads/a.mp3", "audio", 3));
  files.push_back(file("/Volumes/GIG/Music/b.mp3", "audio"));
  files.push_back(file("/Volumes/GIG/Desktop Stuff/c.jpg", "visual"));  // not an examined type
  store("/Volumes/GIG", files);

  const OrganizeAnalysis analysis = analyze();
  // Groups come in a fixed order (video, karaoke, audio), and each is present only when it has
  // files.
  ASSERT_EQ(analysis.scattered_content.size(), 3u);
  const ScatteredGroup& videos = analysis.scattered_content[0];
  EXPECT_EQ(videos.category, "Video Files Outside Video Folders");
  EXPECT_EQ(videos.total_files, 120u);
  // The listing stops at 100 files while total_files keeps all 120.
  ASSERT_EQ(videos.scattered_files.size(), 100u);
  EXPECT_EQ(videos.scattered_files[0].path, "/Volumes/GIG/Videos/v0.mp4");
  // folder holds the top-level folder name, not the full parent path.
  EXPECT_EQ(videos.scattered_files[0].folder, "Videos");
  EXPECT_EQ(videos.scattered_files[99].filename, "v99.mp4");
  // expected_locations lists the lower-case words a video's top-level folder may contain.
  EXPECT_EQ(videos.expected_locations,
            (std::vector<std::string>{"music videos", "country", "vj street", "vjstreet", "top 40"}));

  const ScatteredGroup& karaoke = analysis.scattered_content[1];
  EXPECT_EQ(karaoke.category, "Karaoke Files Outside Karaoke Folder");
  ASSERT_EQ(karaoke.scattered_files.size(), 1u);
  EXPECT_EQ(karaoke.scattered_files[0].path, "/Volumes/GIG/Pop/SC01.zip");
  EXPECT_EQ(karaoke.scattered_files[0].media_type, "karaoke");
  EXPECT_EQ(karaoke.scattered_files[0].size_bytes, 7u);
  EXPECT_EQ(karaoke.expected_locations, (std::vector<std::string>{"karaoke/"}));

  const ScatteredGroup& audio = analysis.scattered_content[2];
  EXPECT_EQ(audio.category, "Audio Files in Odd Locations");
  ASSERT_EQ(audio.scattered_files.size(), 1u);
  EXPECT_EQ(audio.scattered_files[0].folder, "My Downloads");
}

// An audio file with a .cdg of the same stem in the same folder forms a karaoke pair: both files
// go to the karaoke group, and the audio half never goes to the audio group.
TEST_F(OrganizationAnalysisTest, AKaraokePairIsListedWholeWithTheKaraokeFilesAndNeverAsAudio) {
  std::vector<StoredFile> files{
      file("/Volumes/GIG/My Downloads/Song.MP3", "audio"),  // its .cdg comes later
      file("/Volumes/GIG/My Downloads/song.cdg", "karaoke"),
      file("/Volumes/GIG/My Downloads/plain.mp3", "audio"),
      file("/Volumes/GIG/Karaoke Downloads/k.mp3", "audio"),  // the pair is in a karaoke folder
      file("/Volumes/GIG/Karaoke Downloads/k.cdg", "karaoke"),
  };
  // The 97 zips bring the listed karaoke files to 99, after the Song pair.
  for (int i = 0; i < 97; ++i) files.push_back(file("/Volumes/GIG/Pop/z" + std::to_string(i) + ".zip", "karaoke"));
  files.push_back(file("/Volumes/GIG/Pop/late.mp3", "audio"));  // two more would pass the hundred listed
  files.push_back(file("/Volumes/GIG/Pop/late.cdg", "karaoke"));
  files.push_back(file("/Volumes/GIG/Pop/last.zip", "karaoke"));
  store("/Volumes/GIG", files);

  const OrganizeAnalysis analysis = analyze();
  ASSERT_EQ(analysis.scattered_content.size(), 2u);
  const ScatteredGroup& karaoke = analysis.scattered_content[0];
  EXPECT_EQ(karaoke.category, "Karaoke Files Outside Karaoke Folder");
  // 102 = Song pair 2 + 97 zips + late pair 2 + last.zip 1; the total counts every file, listed or
  // not.
  EXPECT_EQ(karaoke.total_files, 102u);
  ASSERT_EQ(karaoke.scattered_files.size(), 100u);
  // The pair matches even though the stems differ in letter case, and the audio half keeps
  // media_type audio.
  EXPECT_EQ(karaoke.scattered_files[0].path, "/Volumes/GIG/My Downloads/Song.MP3");
  EXPECT_EQ(karaoke.scattered_files[0].media_type, "audio");
  EXPECT_EQ(karaoke.scattered_files[1].path, "/Volumes/GIG/My Downloads/song.cdg");
  EXPECT_EQ(karaoke.scattered_files[2].filename, "z0.zip");
  // With 99 listed, the late pair would need slots 100 and 101, so it is skipped whole and
  // last.zip fills the hundredth slot; the cap never splits a pair.
  EXPECT_EQ(karaoke.scattered_files[99].filename, "last.zip");
  const ScatteredGroup& audio = analysis.scattered_content[1];
  EXPECT_EQ(audio.category, "Audio Files in Odd Locations");
  // late.mp3 goes unlisted but still does not fall back to the audio group, and k.mp3 is in place
  // through its Karaoke Downloads folder.
  EXPECT_EQ(audio.total_files, 1u);
  ASSERT_EQ(audio.scattered_files.size(), 1u);
  EXPECT_EQ(audio.scattered_files[0].filename, "plain.mp3");
}

// A file directly under the drive has no top-level folder, so its own file name is used as the
// folder, both when testing the expected words and in the folder field.
TEST_F(OrganizationAnalysisTest, VideoAtTheRootIsScatteredUnderItsOwnName) {
  store("/Volumes/GIG",
        {file("/Volumes/GIG/clip.mp4", "music_video"), file("/Volumes/GIG/top 40 clip.mp4", "music_video")});
  // top 40 clip.mp4 is in place because its name holds an expected word, leaving only clip.mp4.
  const OrganizeAnalysis analysis = analyze();
  ASSERT_EQ(analysis.scattered_content.size(), 1u);
  ASSERT_EQ(analysis.scattered_content[0].scattered_files.size(), 1u);
  EXPECT_EQ(analysis.scattered_content[0].scattered_files[0].folder, "clip.mp4");
}

// Only files carrying the dj_service source are grouped. Each title becomes a lower-case base
// taken before the parenthesis, and the word in parentheses becomes the variant. A group counts as
// a split set only when it spans more than one folder.
TEST_F(OrganizationAnalysisTest, SplitDjSetsGroupEditsOfOneSongOverFolders) {
  const std::optional<std::string> dj = "dj_service";
  store("/Volumes/GIG", {
                            file("/Volumes/GIG/Edits/Clean/Song (Clean).mp4", "music_video", 1, dj),
                            file("/Volumes/GIG/Edits/Song (Dirty).mp4", "music_video", 1, dj),
                            file("/Volumes/GIG/Edits/Song.mp4", "music_video", 1, dj),  // no tag: "unknown"
                            file("/Volumes/GIG/A/Pair (Clean).mp4", "music_video", 1, dj),
                            file("/Volumes/GIG/A/Pair (Dirty).mp4", "music_video", 1, dj),  // one folder
                            file("/Volumes/GIG/A/(Clean) Lead.mp4", "music_video", 1, dj),  // empty base
                            file("/Volumes/GIG/B/(Clean) Lead.mp4", "music_video", 1, dj),
                            file("/Volumes/GIG/B/Song (Extended).mp4", "music_video"),  // not a DJ-service file
                        });
  const OrganizeAnalysis analysis = analyze();
  // Pair sits in one folder and (Clean) Lead has an empty base, so only song remains; Song
  // (Extended) has no source, or it would add folder B.
  ASSERT_EQ(analysis.split_dj_sets.size(), 1u);
  const SplitDjSet& set = analysis.split_dj_sets[0];
  EXPECT_EQ(set.base_song, "song");
  // Edits/Clean and Edits; folders are shown relative to the drive path.
  EXPECT_EQ(set.folder_count, 2u);
  ASSERT_EQ(set.files.size(), 3u);
  EXPECT_EQ(set.files[0].folder, "Edits/Clean");
  EXPECT_EQ(set.files[0].variant, "clean");
  EXPECT_EQ(set.files[1].folder, "Edits");
  EXPECT_EQ(set.files[1].variant, "dirty");
  // Song.mp4 has no word in parentheses, so its variant is unknown.
  EXPECT_EQ(set.files[2].variant, "unknown");
  EXPECT_EQ(set.files[2].filename, "Song.mp4");
}

// A top-level folder named after a type is checked against all files below it at any depth: here 4
// karaoke and 6 videos, 10 in all.
TEST_F(OrganizationAnalysisTest, MislabelledTopLevelFoldersCountFilesAtAnyDepth) {
  std::vector<StoredFile> files;
  for (int i = 0; i < 4; ++i)
    files.push_back(file("/Volumes/GIG/Karaoke Videos/k" + std::to_string(i) + ".zip", "karaoke"));
  for (int i = 0; i < 6; ++i)
    files.push_back(file("/Volumes/GIG/Karaoke Videos/Sub/v" + std::to_string(i) + ".mp4", "music_video"));
  for (int i = 0; i < 9; ++i)
    files.push_back(file("/Volumes/GIG/Karaoke Small/v" + std::to_string(i) + ".mp4", "music_video"));
  store("/Volumes/GIG", files);
  const OrganizeAnalysis analysis = analyze();
  // Karaoke Small, with nine videos and no karaoke at all, is not listed.
  ASSERT_EQ(analysis.mislabeled_folders.size(), 1u);
  const MislabeledFolder& folder = analysis.mislabeled_folders[0];
  EXPECT_EQ(folder.path, "/Volumes/GIG/Karaoke Videos");
  EXPECT_EQ(folder.folder_name, "Karaoke Videos");
  EXPECT_EQ(folder.expected_type, "karaoke");
  EXPECT_EQ(folder.total_files, 10u);
  EXPECT_EQ(folder.actual_breakdown, (std::map<std::string, std::uint64_t>{{"karaoke", 4}, {"music_video", 6}}));
  // 4 of 10 files gives 40%.
  EXPECT_EQ(folder.mismatch_description, "Named 'karaoke' but only 40% of files are karaoke content");
}

// Metadata junk comes from walking the drive on disk, not from the scan rows. Files whose names
// start with ._ are counted, folders with such names are entered but not counted, and symbolic
// links are neither followed nor counted.
TEST_F(OrganizationAnalysisTest, AppleDoubleFilesAreFoundOnDiskWithoutFollowingLinks) {
  const std::filesystem::path drive = home_ / "GIG";
  write_file(drive / "._a.mp3", "abc");
  write_file(drive / "Sub" / "._b.mp3", "12345");
  write_file(drive / "Sub" / "._c.mp3", "1");
  write_file(drive / "Sub" / "song.mp3", "song");
  write_file(drive / "._folder" / "._d", "xy");  // a folder named "._" is walked, not counted
  write_file(home_ / "elsewhere" / "._e", "outside");
  std::filesystem::create_symlink(home_ / "elsewhere", drive / "linked");
  // A link named ._link is not counted itself, and the ._e reached only through the linked folder
  // is never found.
  std::filesystem::create_symlink(drive / "Sub" / "song.mp3", drive / "._link");
  // One stored file at a real absolute path gives the scan a drive path that exists, so the walk
  // takes place.
  store(drive.string(), {file((drive / "Sub" / "song.mp3").string())});

  // The real file system's listing tells each entry's type; the fault
  // injector's tells none, so every entry is looked at with lstat.
  fs::FaultInjectingFileSystem untyped;
  for (fs::FileSystem* file_system :
       {static_cast<fs::FileSystem*>(&fs::PosixFileSystem::instance()), static_cast<fs::FileSystem*>(&untyped)}) {
    Result<OrganizeAnalysis> analysis = analyze_organization(*file_system, kScan, kDrive);
    ASSERT_OK(analysis);
    const MetadataJunk& junk = analysis->metadata_junk;
    // ._a.mp3 3 + ._b.mp3 5 + ._c.mp3 1 + ._folder/._d 2 gives 4 files and 11 bytes.
    EXPECT_EQ(junk.total_files, 4u);
    EXPECT_EQ(junk.total_bytes, 11u);
    // The three folders are the root, Sub and ._folder; Sub, holding the most files, comes first
    // here.
    ASSERT_EQ(junk.by_folder.size(), 3u);
    EXPECT_EQ(junk.by_folder[0].folder, (drive / "Sub").string());
    EXPECT_EQ(junk.by_folder[0].file_count, 2u);
    EXPECT_EQ(junk.by_folder[0].total_bytes, 6u);
  }
}

// Clean All Junk trashes each junk root whole: one that holds a VirtualDJ
// database on disk (deep inside, or hidden) is no item and counts no file.
TEST_F(OrganizationAnalysisTest, AJunkRootHoldingAVirtualDjDatabaseIsNoCleanupItem) {
  const std::filesystem::path drive = home_ / "GIG";
  // The database sits deep inside $RECYCLE.BIN, so that whole root is dropped, along with a.mp3's
  // count.
  write_file(drive / "$RECYCLE.BIN" / "S-1" / "VirtualDJ" / "database.xml", "db");
  // A database in a hidden folder protects Old.Trashes too.
  write_file(drive / "Old.Trashes" / ".VirtualDJ" / "database.xml", "db");
  // A database.xml under another folder name does not protect its root.
  write_file(drive / "System Volume Information" / "VJ" / "database.xml", "look-alike");
  const std::string root = drive.string();
  store(root,
        {file(root + "/$RECYCLE.BIN/S-1/a.mp3", "audio", 10),
         file(root + "/$RECYCLE.BIN/S-1/System Volume Information/b.mp3", "audio", 20),
         file(root + "/System Volume Information/c.dat", "other", 5), file(root + "/Old.Trashes/d.mp3", "audio", 3)});
  const OrganizeAnalysis analysis = analyze();
  // Only Windows Artifacts remains.
  ASSERT_EQ(analysis.cleanup_targets.size(), 1u);
  const CleanupTarget& windows = analysis.cleanup_targets[0];
  EXPECT_EQ(windows.category, "Windows Artifacts");
  // The root nested in the protected one holds no database: it stays an item.
  EXPECT_EQ(paths_of(windows.items), (std::vector<std::string>{root + "/$RECYCLE.BIN/S-1/System Volume Information",
                                                               root + "/System Volume Information"}));
  // b 20 + c 5: files under the dropped root leave the totals, but b stays counted through its own
  // nested item.
  EXPECT_EQ(windows.total_files, 2u);
  EXPECT_EQ(windows.total_bytes, 25u);
  EXPECT_EQ(analysis.cleanup_total_files, 2u);
}

// Trash Suspicious Folders trashes each folder whole: one holding a
// VirtualDJ database on disk (in any letter case) is not listed.
TEST_F(OrganizationAnalysisTest, ASuspiciousFolderHoldingAVirtualDjDatabaseIsNotListed) {
  const std::filesystem::path drive = home_ / "GIG";
  write_file(drive / "Backup Two" / "VirtualDJ" / "database.xml", "db");
  // Both the folder name and the file name match in any letter case.
  write_file(drive / "Desktop Stuff" / "VIRTUALDJ" / "Database.xml", "db");
  // A database.xml under another folder name does not protect Old Stuff.
  write_file(drive / "Old Stuff" / "VDJ" / "database.xml", "look-alike");
  const std::string root = drive.string();
  store(root, {file(root + "/Backup Two/a.mp3", "audio", 40), file(root + "/Desktop Stuff/b.mp3", "audio", 50),
               file(root + "/Backup/c.mp3", "audio", 30), file(root + "/Old Stuff/d.mp3", "audio", 20)});
  std::vector<std::string> listed;
  for (const SuspiciousFolder& folder : analyze().suspicious_folders) listed.push_back(folder.path);
  // "Backup" only begins with the text of the protected "Backup Two".
  EXPECT_EQ(listed, (std::vector<std::string>{root + "/Backup", root + "/Old Stuff"}));
}

// A drive path that is not absolute is never passed to the file system: no call is recorded and
// metadata junk stays at zero.
TEST_F(OrganizationAnalysisTest, ARelativeDrivePathIsNeverWalked) {
  store("imported", {file("imported/Music/a.mp3")});
  fs::FaultInjectingFileSystem file_system;
  Result<OrganizeAnalysis> analysis = analyze_organization(file_system, kScan, kDrive);
  ASSERT_OK(analysis);
  EXPECT_EQ(analysis->metadata_junk.total_files, 0u);
  EXPECT_TRUE(file_system.calls().empty());
}

// Errors while reading the scan stop the analysis, and their text is returned unchanged.
TEST_F(OrganizationAnalysisTest, UnreadableScansEndTheCommand) {
  fs::FaultInjectingFileSystem file_system;
  // An unknown scan id.
  EXPECT_ERR(analyze_organization(file_system, "no-such-scan", kDrive), "Scan not found: Query returned no rows");

  store("/Volumes/GIG", {file("/Volumes/GIG/a.mp3")});
  // A text value in the integer size_bytes column makes the whole read fail, not just that row.
  exec_on(kDrive,
          "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
          " VALUES ('x', 'scan-1', 'b.mp3', '/Volumes/GIG/b.mp3', 'mp3', 'big', 'audio')");
  EXPECT_ERR(analyze_organization(file_system, kScan, kDrive),
             "Row error: Invalid column type Text at index: 3, name: size_bytes");

  // Removing the bad row first means the next error can only come from break_file_rows; only the
  // prefix of its text is checked.
  exec_on(kDrive, "DELETE FROM media_files WHERE id = 'x'");
  break_file_rows(kDrive);
  Result<OrganizeAnalysis> broken = analyze_organization(file_system, kScan, kDrive);
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().starts_with("Row error: ")) << broken.error();
}

}  // namespace
}  // namespace velmaris::organize
