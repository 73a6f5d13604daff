/*
 * Runs scan_for_cleanup over real folders built in a temporary directory and checks the parts of
 * the returned WizardScanResult: drive name, junk, loose files, folder issues, totals, format
 * report, free space, speed test, undo flag and errors. The fixture hands the survey its seams: a
 * FaultInjectingFileSystem that tests make fail on chosen operations, a SpaceOnly stub whose
 * free_bytes a test sets, and a speed-test callback that logs its path. Each survey() call is a
 * full new scan, so asserting success and then reading the result scans the drive twice.
 */
#include "organize/wizard/cleanup_survey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "organize/wizard/undo_manifest.h"
#include "organize/wizard/wizard_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::organize {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;
using ::testing::ElementsAre;
using testing::make_folder;
using testing::sorted;
using testing::SpaceOnly;
using testing::TempFolder;
using ::testing::UnorderedElementsAre;
using testing::write_test_file;

namespace stdfs = std::filesystem;

class CleanupSurvey : public ::testing::Test {
 protected:
  // Builds fresh seams on each call. The callback answers with fixed figures that the speed-test
  // case reads back as JSON, and it appends each path it is asked about to speed_tested_.
  Result<WizardScanResult> survey(bool speed_test = false) {
    const SurveySeams seams{file_system_, space_, [this](std::string_view path) {
                              speed_tested_.emplace_back(path);
                              return SpeedTestResult{120.5, 80.0, "USB 3.0 (slow)", "Slow", "Check the cable."};
                            }};
    return scan_for_cleanup(drive_.string(), speed_test, seams);
  }
  // Results report absolute path strings, so expectations are built the same way from drive_.
  std::string at(const std::string& relative) const { return (drive_ / relative).string(); }

  TempFolder temp_;
  // Not created by the fixture: the failure test relies on it being absent until make_folder or
  // write_test_file creates it.
  const stdfs::path drive_ = temp_ / "Gig Drive";
  FaultInjectingFileSystem file_system_;
  SpaceOnly space_;
  std::vector<std::string> speed_tested_;
};

// The two system folders are sized by everything inside them (10 and 5 bytes). total_junk_bytes is
// those sizes plus the partial downloads mix.part (7) and .hidden.tmp (2), so 24. MIX.PART is not
// partial because matching is case-sensitive. The loose list holds the three root files not named
// with a leading dot, so mix.part is both junk and loose; their bytes sum to 7 + 3 + 11 = 21.
TEST_F(CleanupSurvey, FindsJunkAndLooseFilesInTheRoot) {
  write_test_file(drive_ / "$RECYCLE.BIN" / "old" / "deleted.mp3", std::string(10, 'x'));
  write_test_file(drive_ / ".Trashes" / "501" / "x", std::string(5, 'x'));
  write_test_file(drive_ / "mix.part", std::string(7, 'x'));
  write_test_file(drive_ / "MIX.PART", std::string(3, 'x'));
  write_test_file(drive_ / ".hidden.tmp", std::string(2, 'x'));
  write_test_file(drive_ / "Song.MP3", std::string(11, 'x'));
  make_folder(drive_ / "Empty");
  write_test_file(drive_ / "Music" / "a.mp3", "x");
  // Asserting success first keeps the dereference on the next line from reaching an error value.
  ASSERT_OK(survey());
  const WizardScanResult result = *survey();

  EXPECT_EQ(result.drive_name, "Gig Drive");
  std::vector<std::string> system_folders;
  for (const JunkItem& item : result.junk.system_folders) {
    system_folders.push_back(item.path + " " + std::to_string(item.size_bytes) + " " + item.reason);
  }
  EXPECT_THAT(system_folders, UnorderedElementsAre(at("$RECYCLE.BIN") + " 10 System junk folder",
                                                   at(".Trashes") + " 5 System junk folder"));
  std::vector<std::string> partial;
  for (const JunkItem& item : result.junk.partial_downloads) {
    partial.push_back(item.path + " " + std::to_string(item.size_bytes) + " " + item.reason);
  }
  EXPECT_THAT(partial, UnorderedElementsAre(at("mix.part") + " 7 Partial/incomplete download",
                                            at(".hidden.tmp") + " 2 Partial/incomplete download"));
  EXPECT_EQ(result.junk.total_junk_bytes, 10u + 5 + 7 + 2);
  EXPECT_THAT(result.junk.empty_folders, ElementsAre(at("Empty")));

  std::vector<std::string> loose;
  for (const LooseFile& file : result.loose_files.files) {
    EXPECT_EQ(file.path, at(file.filename));
    loose.push_back(file.filename + " " + file.extension + " " + file.suggested_folder + " " +
                    std::to_string(file.size_bytes));
  }
  EXPECT_THAT(loose, UnorderedElementsAre("mix.part part Other 7", "MIX.PART part Other 3", "Song.MP3 mp3 Audio 11"));
  EXPECT_EQ(result.loose_files.total_count, 3u);
  EXPECT_EQ(result.loose_files.total_bytes, 21u);
}

// A .cdg and an audio file with the same stem in the same folder form a pair, the stem compared
// without letter case (Track.mp3 with track.CDG), and the audio half then goes to Karaoke.
// Plain.mp3 stays Audio because its .cdg lies in Music. Clip.mp4 keeps Music Videos even beside
// its .cdg. Each .cdg here goes to Karaoke with or without a partner.
TEST_F(CleanupSurvey, TheAudioHalfOfALooseKaraokePairGoesWhereItsCdgGoes) {
  for (const char* name : {"Track.mp3", "track.CDG", "Plain.mp3", "Clip.mp4", "Clip.cdg", "Lone.cdg"}) {
    write_test_file(drive_ / name, "x");
  }
  write_test_file(drive_ / "Music" / "Plain.cdg", "x");  // another folder: no pair
  Result<WizardScanResult> result = survey();
  ASSERT_OK(result);
  std::vector<std::string> loose;
  for (const LooseFile& file : result->loose_files.files) loose.push_back(file.filename + " " + file.suggested_folder);
  EXPECT_THAT(loose, UnorderedElementsAre("Track.mp3 Karaoke", "track.CDG Karaoke", "Plain.mp3 Audio",
                                          "Clip.mp4 Music Videos", "Clip.cdg Karaoke", "Lone.cdg Karaoke"));
}

// "$Hidden Karaoke" and ".karaoke" appear in no list. A keyword group needs two folders, so
// karaoke and video are reported and karaoke VIDEOS sits in both; "VJ Loops" and the single
// "music" match form no group. Stale and non-DJ sizes cover the whole subtree: Old Movies is 50 +
// 1 bytes over 2 files, its .DS_Store included. Only the four folders holding one file and no
// subfolder are tiny.
TEST_F(CleanupSurvey, ReviewsTheTopLevelFolders) {
  write_test_file(drive_ / "Karaoke Hits" / "a.zip", "1");
  write_test_file(drive_ / "karaoke VIDEOS" / "b.mp4", "12");
  write_test_file(drive_ / "Music Videos" / "c.mp4", "123");
  write_test_file(drive_ / "VJ Loops" / "d.mp4", "1234");
  write_test_file(drive_ / "Backup 2018 of 2008" / "e" / "f.mp3", std::string(100, 'x'));
  write_test_file(drive_ / "Old Movies" / "sub" / "g.mkv", std::string(50, 'x'));
  write_test_file(drive_ / "Old Movies" / ".DS_Store", "x");
  write_test_file(drive_ / "virutal dj" / "h.xml", std::string(10, 'x'));
  write_test_file(drive_ / "virutal dj" / "i.xml", std::string(10, 'x'));
  write_test_file(drive_ / "virutal dj" / "j.xml", std::string(10, 'x'));
  write_test_file(drive_ / "$Hidden Karaoke" / "k.zip", "1");
  write_test_file(drive_ / ".karaoke" / "l.zip", "1");
  make_folder(drive_ / "Only Folders" / "a");
  ASSERT_OK(survey());
  const FolderIssues issues = survey()->folder_issues;

  // The compact JSON of the groups shows what was found when the count is off.
  ASSERT_EQ(issues.similar_folders.size(), 2u) << json::write_compact(issues.similar_folders);
  EXPECT_EQ(issues.similar_folders[0].category, "karaoke");
  EXPECT_THAT(issues.similar_folders[0].folders, UnorderedElementsAre(at("Karaoke Hits"), at("karaoke VIDEOS")));
  EXPECT_EQ(issues.similar_folders[0].suggestion, "Consider merging 2 'karaoke' folders into one");
  EXPECT_EQ(issues.similar_folders[1].category, "video");
  EXPECT_THAT(issues.similar_folders[1].folders, UnorderedElementsAre(at("karaoke VIDEOS"), at("Music Videos")));

  // Records are compared through their compact JSON text, fields in the order path, name, reason,
  // size in bytes.
  EXPECT_EQ(json::write_compact(issues.stale_folders),
            json::write_compact(std::vector<StaleFolder>{
                {at("Backup 2018 of 2008"), "Backup 2018 of 2008", "Very old backup from 2008", 100}}));
  // Here the file count of 2 follows the size of 51.
  EXPECT_EQ(json::write_compact(issues.non_dj_folders),
            json::write_compact(std::vector<NonDjFolder>{
                {at("Old Movies"), "Old Movies", "Personal movies \u2014 not DJ content", 51, 2}}));
  EXPECT_EQ(json::write_compact(issues.typo_folders),
            json::write_compact(std::vector<TypoFolder>{{at("virutal dj"), "virutal dj", "virtual dj"}}));
  std::vector<std::string> tiny;
  for (const TinyFolder& folder : issues.tiny_folders) {
    tiny.push_back(folder.name + " " + std::to_string(folder.file_count) + " " + std::to_string(folder.size_bytes));
  }
  EXPECT_THAT(tiny, UnorderedElementsAre("Karaoke Hits 1 1", "karaoke VIDEOS 1 2", "Music Videos 1 3", "VJ Loops 1 4"));
}

// Pair is tiny with two files although it holds three, because desktop.ini is junk and not
// counted; its reported size still takes all three, 1 + 2 + 3 = 6. Karaoke holds only junk files,
// so it has no countable file. Library has subfolders, and Hidden Sub is kept out by its dot-named
// subfolder. Three has too many files, and Nothing has none.
TEST_F(CleanupSurvey, ATinyFolderHasNoSubFolderAndOneOrTwoFilesBesidesJunk) {
  write_test_file(drive_ / "Leaf" / "a.mp3", "1");
  write_test_file(drive_ / "Pair" / "a.mp3", "1");
  write_test_file(drive_ / "Pair" / "b.mp3", "22");
  write_test_file(drive_ / "Pair" / "desktop.ini", "333");
  write_test_file(drive_ / "Karaoke" / ".DS_Store", "1");
  write_test_file(drive_ / "Karaoke" / "Thumbs.db", "1");
  write_test_file(drive_ / "Karaoke" / "._a.zip", "1");
  write_test_file(drive_ / "Library" / "a.mp3", "1");
  write_test_file(drive_ / "Library" / "b.mp3", "1");
  write_test_file(drive_ / "Library" / "Rock" / "c.mp3", "1");
  write_test_file(drive_ / "Library" / "Pop" / "d.mp3", "1");
  write_test_file(drive_ / "Hidden Sub" / "a.mp3", "1");
  make_folder(drive_ / "Hidden Sub" / ".cache");
  write_test_file(drive_ / "Three" / "a.mp3", "1");
  write_test_file(drive_ / "Three" / "b.mp3", "1");
  write_test_file(drive_ / "Three" / "c.mp3", "1");
  make_folder(drive_ / "Nothing");
  ASSERT_OK(survey());
  const WizardScanResult result = *survey();
  std::vector<std::string> tiny;
  for (const TinyFolder& folder : result.folder_issues.tiny_folders) {
    EXPECT_EQ(folder.path, at(folder.name));
    tiny.push_back(folder.name + " " + std::to_string(folder.file_count) + " " + std::to_string(folder.size_bytes));
  }
  EXPECT_THAT(tiny, UnorderedElementsAre("Leaf 1 1", "Pair 2 6")) << "the size is the whole folder's";
}

// Only a suggestion that differs from the current name is listed. "VJStreet_Test" is already
// spelled as the correction. "vjstreet_TEST" is mixed case starting lower, so it becomes
// "vJStreet_Test".
TEST_F(CleanupSurvey, ListsOnlyTypoFoldersWhoseFixChangesTheName) {
  for (const char* name : {"Virutal  DJ Edits ", "VJStreet_Test", "vjstreet_TEST"}) make_folder(drive_ / name / "Sub");
  Result<WizardScanResult> result = survey();
  ASSERT_OK(result);
  std::vector<std::string> typos;
  for (const TypoFolder& typo : result->folder_issues.typo_folders) {
    EXPECT_EQ(typo.path, at(typo.current_name));
    typos.push_back(typo.current_name + " -> " + typo.suggested_name);
  }
  EXPECT_THAT(typos,
              UnorderedElementsAre("Virutal  DJ Edits  -> Virtual  DJ Edits ", "vjstreet_TEST -> vJStreet_Test"));
}

// Each folder below would be offered for the trash by the name rules; those
// holding a VirtualDJ database (the file VirtualDJ reads, were their folder at
// a drive's root) never are, while look-alikes keep the rules.
TEST_F(CleanupSurvey, NeverOffersAFolderHoldingAVirtualDjDatabaseForTheTrash) {
  // The database counts at any depth and inside dot-named folders: Backup 2018 holds it two levels
  // down, Old Movies and Hidden only inside .VirtualDJ, and the recycle folder under a differently
  // cased VirtualDj.
  write_test_file(drive_ / "VirtualDJ" / "database.xml", "<VirtualDJ_Database/>");         // tiny
  write_test_file(drive_ / "Backup 2018" / "Backup" / "VirtualDJ" / "database.xml", "x");  // stale
  write_test_file(drive_ / "Old Movies" / ".VirtualDJ" / "database.xml", "x");             // non-DJ and "empty"
  write_test_file(drive_ / "Hidden" / ".VirtualDJ" / "database.xml", "x");                 // "empty"
  write_test_file(drive_ / "$RECYCLE.BIN" / "S-1" / "VirtualDj" / "database.xml", "x");    // system junk
  // Look-alikes: a database.xml in a folder of another name, a folder named database.xml.
  write_test_file(drive_ / "virtualdj 2021" / "database.xml", "12");
  write_test_file(drive_ / "Desktop 2" / "Stuff" / "database.xml", "123");
  write_test_file(drive_ / "Hidden Too" / ".config" / "database.xml", "x");
  make_folder(drive_ / ".Trashes" / "VirtualDJ" / "database.xml");
  // .Trashes stays system junk because its database.xml is a folder. Hidden Too is empty because
  // its only entry is dot-named. virtualdj 2021 is stale and tiny because the file's parent has
  // another name. Desktop 2 keeps its Desktop dump reason with 3 bytes in 1 file. The exact lists
  // leave out each folder that holds a real database.
  Result<WizardScanResult> result = survey();
  ASSERT_OK(result);

  std::vector<std::string> system_folders;
  for (const JunkItem& item : result->junk.system_folders) system_folders.push_back(item.path);
  EXPECT_THAT(system_folders, ElementsAre(at(".Trashes")));
  EXPECT_THAT(result->junk.empty_folders, ElementsAre(at("Hidden Too")));
  const FolderIssues& issues = result->folder_issues;
  EXPECT_EQ(
      json::write_compact(issues.stale_folders),
      json::write_compact(std::vector<StaleFolder>{{at("virtualdj 2021"), "virtualdj 2021", "Content from 2021", 2}}));
  EXPECT_EQ(json::write_compact(issues.non_dj_folders),
            json::write_compact(std::vector<NonDjFolder>{{at("Desktop 2"), "Desktop 2", "Desktop dump", 3, 1}}));
  std::vector<std::string> tiny;
  for (const TinyFolder& folder : issues.tiny_folders) tiny.push_back(folder.name);
  EXPECT_THAT(tiny, ElementsAre("virtualdj 2021"));
}

TEST_F(CleanupSurvey, NeverWalksIntoALinkToAFolder) {
  write_test_file(temp_ / "Elsewhere" / "far.wma", std::string(100, 'x'));
  write_test_file(temp_ / "Elsewhere" / "Deep" / "farther.mp3", std::string(200, 'x'));
  make_folder(temp_ / "Elsewhere" / "Empty");
  make_folder(temp_ / "Empty Elsewhere");
  write_test_file(drive_ / "Music" / "a.mp3", std::string(3, 'x'));
  write_test_file(drive_ / "song.mp3", std::string(5, 'x'));
  stdfs::create_directory_symlink(temp_ / "Elsewhere", drive_ / "Old Movies 2018");
  stdfs::create_directory_symlink(temp_ / "Elsewhere", drive_ / "Music" / "More");
  stdfs::create_directory_symlink(temp_ / "Empty Elsewhere", drive_ / "Nothing Here");
  stdfs::create_directory_symlink(temp_ / "Elsewhere", drive_ / "$RECYCLE.BIN");
  stdfs::create_symlink(drive_ / "song.mp3", drive_ / "song link.mp3");
  ASSERT_OK(survey());
  const WizardScanResult result = *survey();

  EXPECT_EQ(result.total_files, 3u) << "the two files and the link to one";
  EXPECT_EQ(result.total_size_bytes, 3u + 5 + 5);
  EXPECT_TRUE(result.format_report.outdated_formats.empty());
  EXPECT_TRUE(result.junk.empty_folders.empty());
  ASSERT_EQ(result.junk.system_folders.size(), 1u);
  EXPECT_EQ(result.junk.system_folders[0].size_bytes, 0u) << "a link is trashed, not what it leads to";
  EXPECT_TRUE(result.folder_issues.stale_folders.empty());
  EXPECT_TRUE(result.folder_issues.non_dj_folders.empty());
  EXPECT_THAT(result.folder_issues.tiny_folders, ::testing::IsEmpty()) << "Music holds a link to a folder";
  std::vector<std::string> loose;
  for (const LooseFile& file : result.loose_files.files) loose.push_back(file.filename);
  EXPECT_THAT(loose, UnorderedElementsAre("song.mp3", "song link.mp3"));
}

// The root's own files are depth 1; counting stops at depth 3 and the format search at depth 4.
// level3.WMA is counted but level4.Wma is not. The wma entry takes root, level3 and level4 (1 + 2
// + 4 = 7) and leaves level5 out, with extensions matched in any case. The report ends with the
// totals 3 + 1 = 4 files and 7 + 16 = 23 bytes.
TEST_F(CleanupSurvey, CountsThreeLevelsAndOutdatedFormatsFourLevelsDeep) {
  write_test_file(drive_ / "root.wma", std::string(1, 'x'));
  write_test_file(drive_ / "A" / "B" / "level3.WMA", std::string(2, 'x'));
  write_test_file(drive_ / "A" / "B" / "C" / "level4.Wma", std::string(4, 'x'));
  write_test_file(drive_ / "A" / "B" / "C" / "D" / "level5.wma", std::string(8, 'x'));
  write_test_file(drive_ / "A" / "clip.avi", std::string(16, 'x'));
  write_test_file(drive_ / "$Sys" / "x.avi", std::string(32, 'x'));
  ASSERT_OK(survey());
  const WizardScanResult result = *survey();

  // "$Sys" is counted (only hidden and the two system folders are not), but
  // not searched for formats.
  EXPECT_EQ(result.total_files, 4u);
  EXPECT_EQ(result.total_size_bytes, 1u + 2 + 16 + 32);
  EXPECT_EQ(
      json::write_compact(result.format_report),
      json::write_compact(FormatReport{{{"wma", 3, 7, "mp3", "Windows Media Audio \u2014 outdated, poor compatibility"},
                                        {"avi", 1, 16, "mp4", "AVI \u2014 large file size, limited metadata"}},
                                       4,
                                       23}));
}

// free_space_bytes rounds down to a whole multiple of 1024, so 5 * 1024 + 1023 = 6143 shows as
// 5120. A stub reporting no value shows 0.
TEST_F(CleanupSurvey, FreeSpaceIsStatvfsInWholeKibibytesOrZero) {
  make_folder(drive_);
  struct Case {
    std::optional<std::uint64_t> free_bytes;
    std::uint64_t shown;
  };
  for (const Case& c : std::vector<Case>{{5 * 1024 + 1023, 5 * 1024}, {0, 0}, {std::nullopt, 0}}) {
    space_.free_bytes = c.free_bytes;
    ASSERT_OK(survey());
    EXPECT_EQ(survey()->free_space_bytes, c.shown);
  }
}

// speed_tested_ is checked before the survey(true) on the JSON line, so exactly one call, with the
// drive path, is expected. The expected JSON writes the write speed as 80.0.
TEST_F(CleanupSurvey, RunsTheSpeedTestOnlyWhenAsked) {
  make_folder(drive_);
  ASSERT_OK(survey(false));
  EXPECT_FALSE(survey(false)->speed_test.has_value());
  EXPECT_TRUE(speed_tested_.empty());
  ASSERT_OK(survey(true));
  EXPECT_THAT(speed_tested_, ElementsAre(drive_.string()));
  EXPECT_EQ(json::write_compact(survey(true)->speed_test),
            R"json({"read_speed_mbps":120.5,"write_speed_mbps":80.0,"protocol":"USB 3.0 (slow)","rating":"Slow",)json"
            R"json("recommendation":"Check the cable."})json");
}

// Undo is offered for an entry still undoable, and for a record that cannot
// be read, whose undo then says so.
TEST_F(CleanupSurvey, OffersUndoForAnUndoableEntryOrARecordItCannotRead) {
  make_folder(drive_);
  // Trashes Old into .kelv_trash/Old; only the undoable flag varies between cases.
  const auto entry = [this](bool undoable) {
    return UndoEntry{"2025-03-14 14:05:09", "trash", at("Old"), at(".kelv_trash/Old"), undoable, {}};
  };
  struct Case {
    const char* label;
    std::optional<std::string> manifest;  // none: no manifest at all
    bool available;
  };
  // Only an absent manifest, or one that reads as a list with no undoable entry, turns the offer
  // off. Text that fails to parse keeps it on: a wrong field type, or the list cut after 40 bytes.
  for (const Case& c : std::vector<Case>{
           {"no manifest", std::nullopt, false},
           {"empty list", "[]", false},
           {"every entry undone", serialize_undo_entries({entry(false), entry(false)}), false},
           {"an older entry still undoable", serialize_undo_entries({entry(false), entry(true)}), true},
           {"malformed", "[{\"timestamp\": 1}]", true},
           {"cut short", serialize_undo_entries({entry(true)}).substr(0, 40), true},
       }) {
    SCOPED_TRACE(c.label);
    // Clears the manifest left by the previous case; remove returns false without error when there
    // is none.
    stdfs::remove(drive_ / kUndoManifestName);
    if (c.manifest) write_test_file(drive_ / kUndoManifestName, *c.manifest);
    ASSERT_OK(survey());
    EXPECT_EQ(survey()->undo_available, c.available);
  }
  // A manifest that cannot be opened, or is no file: offered, and the survey
  // still answers.
  write_test_file(drive_ / kUndoManifestName, serialize_undo_entries({entry(false)}));
  file_system_.fail_path(FsOp::kOpen, drive_ / kUndoManifestName, EACCES);
  ASSERT_OK(survey());
  EXPECT_TRUE(survey()->undo_available);
  file_system_.clear_failures();
  stdfs::remove(drive_ / kUndoManifestName);
  make_folder(drive_ / kUndoManifestName);
  ASSERT_OK(survey());
  EXPECT_TRUE(survey()->undo_available);
}

// A missing drive fails with "Drive not found". fail_nth targets the second stat after the current
// count, so the survey's first look at the drive passes and its second fails with EIO, reported
// with the system error text. A path that is a file is no error: the scan returns an empty result
// and no undo.
TEST_F(CleanupSurvey, FailsOnlyWhenTheDriveCannotBeRead) {
  EXPECT_ERR(survey(), "Drive not found: " + drive_.string());
  make_folder(drive_);
  file_system_.fail_nth(FsOp::kStat, file_system_.count(FsOp::kStat) + 2, EIO);  // the second look
  EXPECT_ERR(survey(), "Cannot read drive: Input/output error (os error 5)");

  write_test_file(temp_ / "file", "x");
  // A null speed-test callback, with speed_test false.
  const SurveySeams seams{file_system_, space_, nullptr};
  Result<WizardScanResult> of_file = scan_for_cleanup((temp_ / "file").string(), false, seams);
  ASSERT_OK(of_file);
  EXPECT_EQ(of_file->total_files, 0u);
  EXPECT_TRUE(of_file->loose_files.files.empty());
  EXPECT_FALSE(of_file->undo_available) << "a file holds no undo record";
}

// A survey of "/" reports an empty drive_name, as the root path has no last component.
TEST(CleanupSurveyName, TheRootHasNoDriveName) {
  FaultInjectingFileSystem file_system;
  SpaceOnly space;
  // Only the name is looked at: an unreadable root keeps the walks short.
  file_system.fail_always(FsOp::kListFolder, EACCES);
  const SurveySeams seams{file_system, space, nullptr};
  ASSERT_OK(scan_for_cleanup("/", false, seams));
  EXPECT_EQ(scan_for_cleanup("/", false, seams)->drive_name, "");
}

// Files are found in subfolders. The extension, given without a dot, matches in either letter
// case, and ".mp3" with its dot finds nothing. Both files hold one byte, so the expected order,
// a.mp3 before b/Two.MP3, is that of the path strings. A missing start path is an error that names
// it.
TEST(ListFormatFiles, ListsOneExtensionInAnyCaseSortedByBytes) {
  TempFolder temp;
  write_test_file(temp / "b" / "Two.MP3", "x");
  write_test_file(temp / "a.mp3", "x");
  write_test_file(temp / "c.mp4", "x");
  FaultInjectingFileSystem file_system;
  const std::vector<std::string> expected = {(temp / "a.mp3").string(), (temp / "b/Two.MP3").string()};
  for (const char* extension : {"mp3", "MP3"}) {
    SCOPED_TRACE(extension);
    Result<std::vector<std::string>> found = list_format_files(file_system, temp.path().string(), extension);
    ASSERT_OK(found);
    EXPECT_EQ(*found, expected);
  }
  EXPECT_TRUE(list_format_files(file_system, temp.path().string(), ".mp3")->empty());
  EXPECT_ERR(list_format_files(file_system, (temp / "gone").string(), "mp3"),
             "Drive path not found: " + (temp / "gone").string());
}

}  // namespace
}  // namespace velmaris::organize
