/*
 * Tests folder templates, which turn a file's media type, brand, artist and extension into a
 * destination folder under a drive root, and the moves that follow. fill_template is checked on
 * its own. apply_template_to_files moves a list of TemplateFile values, and apply_folder_template
 * does the same for rows stored through the DedupTest fixture for a scan and drive. The cases
 * check the TemplateResult counters, that a taken name is not replaced, that a folder differing
 * only in letter case is reused, and that both halves of a karaoke pair move together or stay. The
 * last test covers the small-files report and its byte threshold.
 */
#include "organize/reorg/folder_templates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "core/text/unicode.h"
#include "dedup/dedup_test_fixture.h"
#include "organize/reorg/small_files.h"
#include "support/alias_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::organize {
namespace {

using Tree = std::map<std::string, std::string>;
using velmaris::testing::tree_snapshot;

TEST(FolderTemplates, ExampleDescriptionsHaveTheirLengthsAndPatternsFillInOrder) {
  const std::vector<FolderTemplate>& templates = builtin_folder_templates();
  // There are five built-in templates, and two of their example descriptions are checked by
  // length.
  ASSERT_EQ(templates.size(), 5u);
  EXPECT_EQ(templates[2].description.size(), 29u);
  EXPECT_EQ(templates[3].description.size(), 27u);
  struct Case {
    const char* pattern;
    TemplateFile file;
    const char* folder;
  };
  // TemplateFile fields are filename, path, media type, artist, brand and extension. {extension}
  // comes out in capitals, a '/' in the artist becomes '_', and ".." as the artist gives "Unknown
  // Artist", while an empty artist gives an empty folder. In the last case the artist's text
  // "{brand}" is itself filled by the brand once it is in, giving "audio/Sunfly".
  const std::vector<Case> cases{
      {"{extension}", {"s.mp3", "/d/s.mp3", "audio", "A", "B", "mp3"}, "MP3"},
      {"{media_type}/{brand}", {"k.zip", "/d/k.zip", "karaoke", "A", "Unknown Brand", "zip"}, "karaoke/Unknown Brand"},
      {"{artist}", {"s.mp3", "/d/s.mp3", "audio", "AC/DC", "B", "mp3"}, "AC_DC"},
      {"{artist}", {"s.mp3", "/d/s.mp3", "audio", "..", "B", "mp3"}, "Unknown Artist"},
      {"{artist}", {"s.mp3", "/d/s.mp3", "audio", "", "B", "mp3"}, ""},
      {"{media_type}/{artist}", {"s.mp3", "/d/s.mp3", "audio", "{brand}", "Sunfly", "mp3"}, "audio/Sunfly"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(fill_template(c.pattern, c.file), c.folder);
  }
}

// Adds a fault-injecting file system to the DedupTest helpers, which make files under drive_ and
// store scan rows.
class ScanFileActionsTest : public dedup::DedupTest {
 protected:
  fs::FaultInjectingFileSystem file_system_;
};

TEST_F(ScanFileActionsTest, MovesEachFileOnceAndNeverOverATakenName) {
  const std::string a = make_file("in/a.mp3", "A");
  const std::string b = make_file("MP3/b.mp3", "B");  // already in its folder
  const std::string c = make_file("in/c.mp3", "new C");
  make_file("MP3/c.mp3", "old C");                   // the name is taken
  const std::string d = make_file("in/d.mp3", "D");  // its copy cannot be placed
  // Besides the four files, the rows hold a path with no file behind it and a second row for a,
  // flagged corrupt in its fourth field; a still moves only once.
  store_files("Gig", "s1", {{a, 1}, {b, 1}, {c, 5}, {(drive_ / "gone.mp3").string(), 1}, {d, 1}, {a, 1, "mp3", true}});
  // d's rename fails as if across devices and its unlink is refused, so d stays in "in" and no
  // copy of it is left in MP3.
  file_system_.fail_path(fs::FsOp::kRenameNoReplace, d, EXDEV);
  file_system_.fail_path(fs::FsOp::kUnlink, d, EACCES);

  Result<TemplateResult> result = apply_folder_template(file_system_, "s1", "Gig", drive_.string(), "by_extension");
  ASSERT_OK(result);
  EXPECT_EQ(result->organized, 1u);
  EXPECT_EQ(result->skipped, 3u);
  EXPECT_EQ(result->already_in_place, 1u);  // b; c finds its name taken
  EXPECT_EQ(result->not_found, 1u);         // gone.mp3
  // Errors read "Failed: <path> — <system message>", here with the unlink's message.
  EXPECT_EQ(result->errors, std::vector<std::string>{"Failed: " + d + " \u2014 Permission denied (os error 13)"});
  EXPECT_EQ(tree_snapshot(drive_), (Tree{{"MP3", "folder"},
                                         {"MP3/a.mp3", "file:A"},
                                         {"MP3/b.mp3", "file:B"},
                                         {"MP3/c.mp3", "file:old C"},
                                         {"in", "folder"},
                                         {"in/c.mp3", "file:new C"},
                                         {"in/d.mp3", "file:D"}}));
  EXPECT_ERR(apply_folder_template(file_system_, "s1", "Gig", drive_.string(), "by_mood"),
             "Template not found: by_mood");
  // Once the stored rows are broken, reading them fails, and the error starts "Query error: ".
  break_file_rows("Gig");
  Result<TemplateResult> broken = apply_folder_template(file_system_, "s1", "Gig", drive_.string(), "by_type");
  ASSERT_FALSE(broken.has_value());
  EXPECT_THAT(broken.error(), ::testing::StartsWith("Query error: "));
}

// A stored row of a file made on the drive (or, with no bytes, of a file that
// is gone): its extension from the name, its type from the extension.
dedup::StoredFile drive_row(const std::string& path, bool corrupt = false) {
  // With no dot, rfind gives npos and npos + 1 wraps to 0, so the extension is the whole path.
  const std::string extension = path.substr(path.rfind('.') + 1);
  const std::string lower = text::to_lower(extension);
  // Every row claims 10 bytes. The type is picked from the lower-cased extension, so "Loose
  // Song.MP3" is audio and "loose song.cdg" is karaoke.
  return {path, 10, extension, corrupt, lower == "cdg" ? "karaoke" : lower == "mp4" ? "music_video" : "audio"};
}

TEST_F(ScanFileActionsTest, EveryTemplateMovesTheHalvesOfAKaraokePairTogetherOrNotAtAll) {
  struct Case {
    const char* template_id;
    std::string pairs;   // the folder the .cdg, and so its audio, goes to
    std::string audio;   // the folder of plain audio
    std::string videos;  // the folder of videos
  };
  // The audio half of each pair goes where its .cdg goes: for by_type, the SC8100-01 .mp3 lands in
  // karaoke, not audio.
  const std::vector<Case> cases{
      {"by_type", "karaoke", "audio", "music_video"},
      {"by_type_brand", "karaoke/Unknown Brand", "audio/Unknown Brand", "music_video/Unknown Brand"},
      {"by_type_artist", "karaoke/Unknown Artist", "audio/Unknown Artist", "music_video/Unknown Artist"},
      {"by_artist", "Unknown Artist", "Unknown Artist", "Unknown Artist"},
      {"by_extension", "CDG", "MP3", "MP4"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.template_id);
    std::filesystem::remove_all(drive_);
    Tree expected{{"Taken", "folder"}, {"Taken/t.mp3", "file:t"}, {"Taken/t.cdg", "file:t"},
                  {"Taken2", "folder"}, {"Taken2/u.mp3", "file:u"}, {"Taken2/u.cdg", "file:u"}};
    auto lands = [&expected](const std::string& folder, const std::string& name, const std::string& bytes) {
      // Adds the folder and each of its parents as folder entries. "karaoke/Unknown Brand" gives
      // itself and "karaoke", and the loop ends when parent_path is empty.
      for (std::string at = folder; !at.empty(); at = std::filesystem::path(at).parent_path().string()) {
        expected[at] = "folder";
      }
      expected[folder + "/" + name] = "file:" + bytes;
    };
    std::vector<dedup::StoredFile> rows;
    for (const auto& [relative, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"Karaoke/SC Vol 1/SC8100-01 - Artist - Title.mp3", "audio half"},
             {"Karaoke/SC Vol 1/SC8100-01 - Artist - Title.cdg", "graphics half"},
             {"Downloads/loose song.cdg", "loose graphics"},  // stems differing in case, the .cdg first
             {"Downloads/Loose Song.MP3", "loose audio"},
             {"Taken/t.mp3", "t"},  // the .cdg's name is taken at the destination
             {"Taken/t.cdg", "t"},
             {"Taken2/u.mp3", "u"},  // the audio's name is taken there
             {"Taken2/u.cdg", "u"},
             {"Music/plain.mp3", "plain"},
             {"Music/clip.mp4", "clip"},
         }) {
      rows.push_back(drive_row(make_file(relative, bytes)));
    }
    // The destination already holds t.cdg and u.mp3, so the Taken and Taken2 pairs both stay where
    // they are.
    make_file(c.pairs + "/t.cdg", "taken");
    make_file(c.pairs + "/u.mp3", "taken");
    lands(c.pairs, "t.cdg", "taken");
    lands(c.pairs, "u.mp3", "taken");
    lands(c.pairs, "SC8100-01 - Artist - Title.mp3", "audio half");
    lands(c.pairs, "SC8100-01 - Artist - Title.cdg", "graphics half");
    lands(c.pairs, "loose song.cdg", "loose graphics");
    lands(c.pairs, "Loose Song.MP3", "loose audio");
    lands(c.audio, "plain.mp3", "plain");
    lands(c.videos, "clip.mp4", "clip");
    // The folders the moves emptied stay.
    for (const char* emptied : {"Karaoke", "Karaoke/SC Vol 1", "Downloads", "Music"}) expected[emptied] = "folder";

    // Each round stores its rows under its own drive name, Gig0 to Gig4.
    const std::string drive_name = "Gig" + std::to_string(round++);
    store_files(drive_name, "s1", rows);
    Result<TemplateResult> result = apply_folder_template(file_system_, "s1", drive_name, drive_.string(), c.template_id);
    ASSERT_OK(result);
    // Six files move: two pairs, plain.mp3 and clip.mp4. The four halves of the blocked pairs are
    // skipped.
    EXPECT_EQ(json::write_compact(*result),
              R"({"organized":6,"skipped":4,"errors":[],"already_in_place":0,"not_found":0})");
    EXPECT_EQ(tree_snapshot(drive_), expected);
  }
}

// Finds a built-in pattern by id. For an unknown id it records a non-fatal failure and returns a
// static empty string, because the result is a reference and must outlive the call.
const std::string& pattern_of(std::string_view template_id) {
  for (const FolderTemplate& candidate : builtin_folder_templates()) {
    if (candidate.id == template_id) return candidate.pattern;
  }
  ADD_FAILURE() << "no template " << template_id;
  static const std::string none;
  return none;
}

// Every folder a template makes, at every level, joins one already there (or
// made earlier in the run) whose name differs only in letter case: what lies
// in it already is in place, and no twin is made beside it.
TEST_F(ScanFileActionsTest, EveryTemplateUsesAFolderThereThatDiffersOnlyInLetterCase) {
  struct Case {
    const char* template_id;
    std::vector<std::string> files;  // made in this order, read in this order
    const char* artist;
    const char* brand;
    Tree expected;
    std::uint64_t organized;
    std::uint64_t already_in_place;
  };
  // In by_type_brand, SF001's pair already lies in Karaoke/sunfly. SF002's .cdg is read first, and
  // both its halves join that folder at both levels instead of a differently cased twin.
  const std::vector<Case> cases{
      {"by_type",
       {"Audio/old.mp3", "Music/new.mp3"},
       "A",
       "B",
       {{"Audio", "folder"}, {"Audio/old.mp3", "file:old"}, {"Audio/new.mp3", "file:new"}, {"Music", "folder"}},
       1,
       1},
      {"by_type_brand",  // both levels, and a karaoke pair kept whole
       {"Karaoke/sunfly/SF001.mp3", "Karaoke/sunfly/SF001.cdg", "Downloads/SF002.cdg", "Downloads/SF002.mp3"},
       "A",
       "Sunfly",
       {{"Karaoke", "folder"},
        {"Karaoke/sunfly", "folder"},
        {"Karaoke/sunfly/SF001.mp3", "file:SF001"},
        {"Karaoke/sunfly/SF001.cdg", "file:SF001"},
        {"Karaoke/sunfly/SF002.mp3", "file:SF002"},
        {"Karaoke/sunfly/SF002.cdg", "file:SF002"},
        {"Downloads", "folder"}},
       2,
       2},
      {"by_type_artist",
       {"AUDIO/adele/old.mp3", "Music/new.mp3"},
       "Adele",
       "B",
       {{"AUDIO", "folder"},
        {"AUDIO/adele", "folder"},
        {"AUDIO/adele/old.mp3", "file:old"},
        {"AUDIO/adele/new.mp3", "file:new"},
        {"Music", "folder"}},
       1,
       1},
      {"by_artist",
       {"madonna/old.mp3", "Music/new.mp3"},
       "Madonna",
       "B",
       {{"madonna", "folder"}, {"madonna/old.mp3", "file:old"}, {"madonna/new.mp3", "file:new"}, {"Music", "folder"}},
       1,
       1},
      {"by_extension",
       {"mp3/old.mp3", "Music/new.mp3"},
       "A",
       "B",
       {{"mp3", "folder"}, {"mp3/old.mp3", "file:old"}, {"mp3/new.mp3", "file:new"}, {"Music", "folder"}},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.template_id);
    std::filesystem::remove_all(drive_);
    std::vector<TemplateFile> files;
    for (const std::string& relative : c.files) {
      // Each file holds its stem as bytes, so "Music/new.mp3" holds "new"; substr(1) drops the dot
      // from the extension.
      const std::filesystem::path made = make_file(relative, std::filesystem::path(relative).stem().string());
      const std::string extension = made.extension().string().substr(1);
      // .cdg files are karaoke and the rest audio, so the .mp3 halves of pairs rely on following
      // their .cdg.
      files.push_back({made.filename().string(), made.string(), extension == "cdg" ? "karaoke" : "audio", c.artist,
                       c.brand, extension});
    }
    const TemplateResult result =
        apply_template_to_files(file_system_, files, drive_.string(), pattern_of(c.template_id));
    EXPECT_EQ(result.organized, c.organized);
    EXPECT_EQ(result.already_in_place, c.already_in_place);
    // With no missing files here, the only skipped files are the ones already in place.
    EXPECT_EQ(result.skipped, c.already_in_place);
    EXPECT_EQ(result.errors, std::vector<std::string>{});
    EXPECT_EQ(tree_snapshot(drive_), c.expected);
  }

  // Names that differ only in letter case within one run share one folder.
  std::filesystem::remove_all(drive_);
  // a.zip comes first and makes karaoke/SUNFLY, and b.zip's "Sunfly" then joins that folder
  // instead of making another.
  const std::vector<TemplateFile> files{
      {"a.zip", make_file("in/a.zip", "a"), "karaoke", "A", "SUNFLY", "zip"},
      {"b.zip", make_file("in/b.zip", "b"), "karaoke", "A", "Sunfly", "zip"},
  };
  EXPECT_EQ(apply_template_to_files(file_system_, files, drive_.string(), pattern_of("by_type_brand")).organized, 2u);
  EXPECT_EQ(tree_snapshot(drive_), (Tree{{"in", "folder"},
                                         {"karaoke", "folder"},
                                         {"karaoke/SUNFLY", "folder"},
                                         {"karaoke/SUNFLY/a.zip", "file:a"},
                                         {"karaoke/SUNFLY/b.zip", "file:b"}}));
}

// On a volume that ignores letter case (exFAT, FAT) "audio" reaches an
// "Audio" there, stored so: the run takes that spelling, so what lies in it
// already is in place, not a name taken.
TEST_F(ScanFileActionsTest, OnAVolumeThatIgnoresCaseTheStoredSpellingIsInPlace) {
  const std::string old_file = make_file("Audio/old.mp3", "old");
  const std::string new_file = make_file("Music/new.mp3", "new");
  testing::AliasFileSystem ignoring_case(drive_ / "Audio", drive_ / "audio");
  const std::vector<TemplateFile> files{
      {"old.mp3", old_file, "audio", "A", "B", "mp3"},
      {"new.mp3", new_file, "audio", "A", "B", "mp3"},
  };
  // old.mp3 counts as in place and new.mp3 goes into Audio; no lowercase audio folder appears.
  const TemplateResult result = apply_template_to_files(ignoring_case, files, drive_.string(), pattern_of("by_type"));
  EXPECT_EQ(result.organized, 1u);
  EXPECT_EQ(result.already_in_place, 1u);
  EXPECT_EQ(result.errors, std::vector<std::string>{});
  EXPECT_EQ(tree_snapshot(drive_), (Tree{{"Audio", "folder"},
                                         {"Audio/old.mp3", "file:old"},
                                         {"Audio/new.mp3", "file:new"},
                                         {"Music", "folder"}}));
}

TEST_F(ScanFileActionsTest, APairStaysWholeWhenAHalfIsInPlaceGoneCorruptOrCannotMove) {
  std::vector<dedup::StoredFile> rows{
      drive_row(make_file("karaoke/a.mp3", "a")),  // the pair is in its folder already
      drive_row(make_file("karaoke/a.cdg", "a")),
      drive_row((drive_ / "Gone/g.mp3").string()),  // its audio is gone since the scan
      drive_row(make_file("Gone/g.cdg", "g")),
      drive_row(make_file("Bad/b.mp3", "b")),  // its .cdg is flagged corrupt
      drive_row(make_file("Bad/b.cdg", "b"), true),
      drive_row(make_file("Roll/r.cdg", "r")),  // moves, then comes back when its audio cannot follow
      drive_row(make_file("Roll/r.mp3", "r")),
      drive_row((drive_ / "gone.mp4").string()),
      drive_row(make_file("music_video/v.mp4", "v")),
      drive_row(make_file("Music/m.mp3", "m")),
  };
  store_files("Gig", "s1", rows);
  // r.cdg is read first and moves to karaoke. The refused move of r.mp3 then sends it back to
  // Roll.
  file_system_.fail_path(fs::FsOp::kRenameNoReplace, drive_ / "Roll/r.mp3", EACCES);

  Result<TemplateResult> result = apply_folder_template(file_system_, "s1", "Gig", drive_.string(), "by_type");
  ASSERT_OK(result);
  // Only m.mp3 moves. a.mp3, a.cdg and v.mp4 are in place, and g.mp3 and gone.mp4 are not found.
  // g.cdg stays without its audio, and b.mp3 stays because its .cdg is flagged corrupt.
  EXPECT_EQ(result->organized, 1u);
  EXPECT_EQ(result->skipped, 8u);
  EXPECT_EQ(result->already_in_place, 3u);
  EXPECT_EQ(result->not_found, 2u);
  EXPECT_EQ(result->errors, std::vector<std::string>{"Failed: " + (drive_ / "Roll/r.mp3").string() +
                                                     " \u2014 Permission denied (os error 13)"});
  // Music, emptied by m.mp3's move, is left in place.
  EXPECT_EQ(tree_snapshot(drive_), (Tree{{"Bad", "folder"},
                                         {"Bad/b.cdg", "file:b"},
                                         {"Bad/b.mp3", "file:b"},
                                         {"Gone", "folder"},
                                         {"Gone/g.cdg", "file:g"},
                                         {"Music", "folder"},
                                         {"Roll", "folder"},
                                         {"Roll/r.cdg", "file:r"},
                                         {"Roll/r.mp3", "file:r"},
                                         {"audio", "folder"},
                                         {"audio/m.mp3", "file:m"},
                                         {"karaoke", "folder"},
                                         {"karaoke/a.cdg", "file:a"},
                                         {"karaoke/a.mp3", "file:a"},
                                         {"music_video", "folder"},
                                         {"music_video/v.mp4", "file:v"}}));
}

TEST_F(ScanFileActionsTest, AHalfThatCannotGoBackBesideItsPairIsAnErrorThatSaysWhereItIs) {
  store_files("Gig", "s1", {drive_row(make_file("Roll/r.cdg", "r")), drive_row(make_file("Roll/r.mp3", "r"))});
  file_system_.fail_path(fs::FsOp::kRenameNoReplace, drive_ / "Roll/r.mp3", EACCES);
  // The move back of karaoke/r.cdg is refused as read-only, so the .cdg stays there, and the
  // second error names both its source and where it now lies.
  file_system_.fail_path(fs::FsOp::kRenameNoReplace, drive_ / "karaoke/r.cdg", EROFS);

  Result<TemplateResult> result = apply_folder_template(file_system_, "s1", "Gig", drive_.string(), "by_type");
  ASSERT_OK(result);
  // Neither half is counted as organized or skipped.
  EXPECT_EQ(result->organized, 0u);
  EXPECT_EQ(result->skipped, 0u);
  EXPECT_EQ(result->errors,
            (std::vector<std::string>{"Failed: " + (drive_ / "Roll/r.mp3").string() +
                                          " \u2014 Permission denied (os error 13)",
                                      "Failed: " + (drive_ / "Roll/r.cdg").string() + " \u2014 moved to " +
                                          (drive_ / "karaoke/r.cdg").string() +
                                          " without the other half of its karaoke pair, and it could not be put "
                                          "back: Read-only file system (os error 30)"}));
  EXPECT_EQ(tree_snapshot(drive_), (Tree{{"Roll", "folder"},
                                         {"Roll/r.mp3", "file:r"},
                                         {"karaoke", "folder"},
                                         {"karaoke/r.cdg", "file:r"}}));
}

TEST_F(ScanFileActionsTest, SmallFilesAreBelowAStrictBinaryThreshold) {
  dedup::StoredFile corrupt{"/d/corrupt.mp3", 10, "mp3", true};
  dedup::StoredFile video{"/d/v.mp4", 524'287, "mp4", false, "music_video", "dj_service"};
  store_files(
      "Gig", "s1",
      {{"/d/big.mp3", 1'048'576}, {"/d/edge.mp3", 1'048'575}, {"/d/empty.mp3", 0}, corrupt, video, {"/d/tiny.mp3", 1}});
  // The threshold is megabytes times 1,048,576 bytes: 0.5 gives 524,288, and a product beyond the
  // int64 range is clamped to INT64_MAX.
  EXPECT_EQ(small_file_threshold(0.5), 524'288);
  EXPECT_EQ(small_file_threshold(1e300), INT64_MAX);
  // The limit is strictly below 1 MB, so edge.mp3 at 1,048,575 bytes is in and big.mp3 at
  // 1,048,576 is out. empty.mp3 with 0 bytes and the corrupt row are left out too.
  Result<SmallFilesReport> report = find_small_files("s1", "Gig", 1);
  ASSERT_OK(report);
  // total_bytes is 1 + 524,287 + 1,048,575 = 1,572,863, and audio's 1,048,576 is tiny plus edge.
  // The files come smallest first, and a missing content tag is written as null.
  EXPECT_EQ(
      json::write_compact(*report),
      R"({"threshold_mb":1.0,"total_found":3,"total_bytes":1572863,)"
      R"("by_type":{"audio":{"count":2,"total_bytes":1048576},"music_video":{"count":1,"total_bytes":524287}},)"
      R"("files":[{"filename":"tiny.mp3","path":"/d/tiny.mp3","size_bytes":1,"media_type":"audio",)"
      R"("extension":"mp3","content_tag":null},{"filename":"v.mp4","path":"/d/v.mp4","size_bytes":524287,)"
      R"("media_type":"music_video","extension":"mp4","content_tag":"dj_service"},{"filename":"edge.mp3",)"
      R"("path":"/d/edge.mp3","size_bytes":1048575,"media_type":"audio","extension":"mp3","content_tag":null}]})");
  // A threshold of 0 finds nothing.
  Result<SmallFilesReport> none = find_small_files("s1", "Gig", 0);
  ASSERT_OK(none);
  EXPECT_EQ(none->total_found, 0u);
  break_file_rows("Gig");
  Result<SmallFilesReport> broken = find_small_files("s1", "Gig", 1);
  ASSERT_FALSE(broken.has_value());
  EXPECT_THAT(broken.error(), ::testing::StartsWith("Query error: "));
}

}  // namespace
}  // namespace velmaris::organize
