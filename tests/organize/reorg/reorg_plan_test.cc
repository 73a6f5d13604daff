/*
 * Checks reading reorg plans from JSON and generating plans from stored scan rows. The reading
 * tests wrap one move in a one-phase plan text, change a single piece of it with move_with, and
 * compare the reader's error text. The generation tests store rows for scan s1 in the "Gig"
 * database with drive_path set to /Volumes/GIG, then inspect the phases, moves, collision actions
 * and summary. Generation is exercised both through generate_reorg_plan, which queries the
 * database, and through plan_reorganisation on rows built in memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "core/text/unicode.h"
#include "db/media_file_row.h"
#include "dedup/dedup_test_fixture.h"
#include "organize/reorg/reorg_planning.h"
#include "support/assert_ok.h"

namespace velmaris::organize {
namespace {

using dedup::StoredFile;
using ::testing::HasSubstr;

// The real POSIX file system, used where planning needs no fault injection.
fs::FileSystem& disk() { return fs::PosixFileSystem::instance(); }

// Object form of one move, kept as the base text that move_with edits.
constexpr const char* kMove = R"({"source_path":"/d/a.mp3","destination_folder":"/d/Audio Music","filename":"a.mp3",)"
                              R"("size_bytes":5,"collision":false,"collision_action":"none"})";

// Wraps a move's JSON text in a complete plan with one phase. The drive, summary and remaining
// fields are fixed values that only need to read.
std::string plan_with_move(const std::string& move) {
  return R"({"drive_name":"D","drive_path":"/d","scan_id":"s","phases":[{"name":"Consolidate Audio Music",)"
         R"("description":"x","moves":[)" +
         move +
         R"(],"file_count":1,"total_bytes":5}],"summary":{"total_files_to_move":1,"total_bytes_to_move":5,)"
         R"("total_phases":0,"target_folders":[],"files_already_organized":0,"collision_count":0},)"
         R"("excluded_folders":[]})";
}

// Replaces the first occurrence of from in kMove. from must occur there: otherwise find returns
// npos and replace throws std::out_of_range.
std::string move_with(const std::string& from, const std::string& to) {
  std::string move = kMove;
  move.replace(move.find(from), from.size(), to);
  return move;
}

TEST(ReorgPlanReading, AcceptsObjectsArraysAndTheMapFormOfAnAction) {
  // Array form of a move, with fields in declared order and the action given as a one-key map
  // whose value is null.
  const std::string array_move = R"(["/d/a.mp3","/d/Audio Music","a.mp3",5,true,{"keep_both":null}])";
  Result<ReorgPlan> plan = json::read_text<ReorgPlan>(plan_with_move(array_move));
  ASSERT_OK(plan);
  const PlannedMove& move = plan->phases.at(0).moves.at(0);
  EXPECT_EQ(move.collision_action, CollisionAction::kKeepBoth);
  EXPECT_EQ(move.size_bytes, 5u);
  // An extra key at any level is ignored.
  EXPECT_OK(json::read_text<ReorgPlan>(plan_with_move(move_with(R"("filename")", R"("extra":[1],"filename")"))));
  // The summary also reads in array form: six values in field order, the fourth being the target
  // folder list.
  Result<ReorgPlan> empty = json::read_text<ReorgPlan>(
      R"({"drive_name":"D","drive_path":"/d","scan_id":"s","phases":[],"summary":[0,0,0,[],0,0],)"
      R"("excluded_folders":[]})");
  ASSERT_OK(empty);
  EXPECT_TRUE(empty->phases.empty());
}

TEST(ReorgPlanReading, RejectsEveryBrokenRuleWithTheReadersReason) {
  struct Case {
    std::string plan;
    std::string reason;
  };
  // Each case breaks one rule: a field given twice, an action in the wrong case, a negative or
  // fractional size, a number for a boolean, a map action with a non-null value, an array move one
  // element short, a missing summary field, or a top-level key given twice. Erasing the 17
  // characters of "total_phases":0, removes the field with its comma, and inserting a key after
  // the opening brace duplicates the scan_id that follows.
  const std::vector<Case> cases{
      {plan_with_move(move_with(R"("size_bytes":5)", R"("size_bytes":5,"size_bytes":5)")),
       "duplicate field `size_bytes`"},
      {plan_with_move(move_with(R"("none")", R"("Keep_Both")")), "unknown variant `Keep_Both`"},
      {plan_with_move(move_with(R"(5,)", R"(-1,)")), "expected u64"},
      {plan_with_move(move_with(R"(5,)", R"(1.5,)")), "expected u64"},
      {plan_with_move(move_with(R"(false)", R"(0)")), "expected a boolean"},
      {plan_with_move(move_with(R"("collision_action":"none")", R"("collision_action":{"none":1})")), "invalid type"},
      {plan_with_move(R"(["/d/a.mp3","/d/Audio Music","a.mp3",5,false])"), "invalid length 5"},
      {plan_with_move(kMove).replace(plan_with_move(kMove).find(R"("total_phases":0,)"), 17, ""),
       "missing field `total_phases`"},
      {plan_with_move(kMove).replace(0, 1, R"({"scan_id":"t",)"), "duplicate field `scan_id`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    Result<ReorgPlan> plan = json::read_text<ReorgPlan>(c.plan);
    ASSERT_FALSE(plan.has_value());
    // Only the reason has to appear within the error text.
    EXPECT_THAT(plan.error(), HasSubstr(c.reason));
  }
}

class ReorgPlanTest : public dedup::DedupTest {
 protected:
  // The prefix written here matches the one row() gives every path, so those rows lie on the
  // drive.
  void store(const std::vector<StoredFile>& files) {
    store_files("Gig", "s1", files);
    exec_on("Gig", "UPDATE scans SET drive_path = '/Volumes/GIG'");
  }
};

// The path is placed under /Volumes/GIG to match the drive_path that store sets.
StoredFile row(std::string path, std::uint64_t size, std::string type, std::optional<std::string> tag = {}) {
  StoredFile file{"/Volumes/GIG/" + path, size};
  file.media_type = std::move(type);
  file.content_tag = std::move(tag);
  return file;
}

TEST_F(ReorgPlanTest, PlansTheFiveFoldersInPhaseOrderWithCollisionsDecidedByTheFirstFile) {
  // The corrupt row is left out of the plan. The row outside the drive path is still planned into
  // Audio Music.
  StoredFile corrupt = row("x/corrupt.mp3", 9, "audio");
  corrupt.corrupt = true;
  StoredFile elsewhere{"/other/place/e.mp3", 3};
  store({
      row("a/a.mp3", 5, "audio"),
      row("b/a.mp3", 5, "audio"),
      row("c/a.mp3", 7, "audio"),
      row("d/a.mp3", 5, "audio"),
      row("d/A.mp3", 5, "audio"),                                    // another name: case counts
      row("Audio Music/a.mp3", 5, "audio"),                          // in place, not registered
      row("mv/dj.mp4", 10, "music_video", "dj_service"),             // row 1 before row 4
      row("vj street/deep/v.mp4", 10, "music_video", "dj_service"),  // in place, any case
      row("VJ Streets/v.mp4", 10, "music_video", "dj_service"),
      row("k/k.mp4", 20, "karaoke", "karaoke_video"),
      row("p/p.mp4", 30, "music_video", "promo_pack"),
      row("mv/plain.mp4", 40, "music_video"),
      row("mv/odd.mp4", 40, "music_video", "other_tag"),  // no category
      row("My Karaoke Disc/z.mp3", 1, "audio"),           // excluded
      row("root.mp3", 2, "audio"),                        // a file at the root is planned
      corrupt,
      elsewhere,
  });
  // KARAOKE excludes My Karaoke Disc through a case-insensitive match inside the folder name.
  Result<ReorgPlan> plan = generate_reorg_plan(disk(), "s1", "Gig", {"KARAOKE"});
  ASSERT_OK(plan);
  EXPECT_EQ(plan->excluded_folders, std::vector<std::string>{"KARAOKE"});
  EXPECT_EQ(plan->drive_path, "/Volumes/GIG");

  std::vector<std::string> phases;
  for (const ReorgPhase& phase : plan->phases) phases.push_back(phase.name + ":" + std::to_string(phase.file_count));
  // VJ Street takes mv/dj.mp4 and VJ Streets/v.mp4, since VJ Streets is not the target folder.
  // odd.mp4, whose tag has no category, is not planned.
  EXPECT_EQ(phases,
            (std::vector<std::string>{"Consolidate VJ Street:2", "Consolidate Karaoke 2:1", "Consolidate Promo Packs:1",
                                      "Consolidate Music Videos:1", "Consolidate Audio Music:7"}));
  std::vector<std::string> audio;
  for (const PlannedMove& move : plan->phases[4].moves) {
    audio.push_back(move.source_path + " " + json::write_compact(move.collision_action));
    EXPECT_EQ(move.destination_folder, "/Volumes/GIG/Audio Music");
  }
  // Collisions are decided against the first file of each name in the target folder. b/a.mp3 and
  // d/a.mp3 match its 5 bytes and are skipped, c/a.mp3 at 7 bytes is kept as both, and d/A.mp3
  // counts as another name.
  EXPECT_EQ(audio,
            (std::vector<std::string>{R"(/Volumes/GIG/a/a.mp3 "none")", R"(/Volumes/GIG/b/a.mp3 "skip_duplicate")",
                                      R"(/Volumes/GIG/c/a.mp3 "keep_both")", R"(/Volumes/GIG/d/a.mp3 "skip_duplicate")",
                                      R"(/Volumes/GIG/d/A.mp3 "none")", R"(/Volumes/GIG/root.mp3 "none")",
                                      R"(/other/place/e.mp3 "none")"}));
  // 2+1+1+1+7 moves across the five phases.
  EXPECT_EQ(plan->summary.total_files_to_move, 12u);
  EXPECT_EQ(plan->summary.total_bytes_to_move, 5u + 5 + 7 + 5 + 5 + 2 + 3 + 10 + 10 + 20 + 30 + 40);
  // Audio Music/a.mp3 and vj street/deep/v.mp4 are already in place.
  EXPECT_EQ(plan->summary.files_already_organized, 2u);
  // b/a.mp3, c/a.mp3 and d/a.mp3.
  EXPECT_EQ(plan->summary.collision_count, 3u);
  EXPECT_EQ(plan->summary.total_phases, 0u);
  ASSERT_EQ(plan->summary.target_folders.size(), 5u);
  EXPECT_EQ(json::write_compact(plan->summary.target_folders[2]),
            R"j({"name":"Promo Packs","description":"Promo subscription content (Promo Only, Hits HD, etc.)",)j"
            R"("file_count":1,"total_bytes":30})");
  // An empty excluded entry is contained in every folder name.
  Result<ReorgPlan> nothing = generate_reorg_plan(disk(), "s1", "Gig", {""});
  ASSERT_OK(nothing);
  EXPECT_TRUE(nothing->phases.empty());
  // The in-place files are excluded as well, so none count as organized.
  EXPECT_EQ(nothing->summary.files_already_organized, 0u);

  // What the plan writes reads back to the same plan.
  const std::string written = json::write_compact(*plan);
  Result<ReorgPlan> again = json::read_text<ReorgPlan>(written);
  ASSERT_OK(again);
  EXPECT_EQ(json::write_compact(*again), written);
}

TEST_F(ReorgPlanTest, PassesOverRowsThatCannotBeRead) {
  store({row("a/good.mp3", 5, "audio"), row("a/negative.mp3", 5, "audio"), row("a/bad-extension.mp3", 5, "audio"),
         row("a/blob-tag.mp3", 5, "audio"), row("a/blob-type.mp3", 5, "audio")});
  // Each update breaks one column of one row: a negative size, an extension holding raw bytes cast
  // to text, or a tag or type stored as a blob instead of text.
  exec_on("Gig",
          "UPDATE media_files SET size_bytes = -1 WHERE filename = 'negative.mp3';"
          "UPDATE media_files SET extension = CAST(x'ff' AS TEXT) WHERE filename = 'bad-extension.mp3';"
          "UPDATE media_files SET content_tag = x'6a' WHERE filename = 'blob-tag.mp3';"
          "UPDATE media_files SET media_type = x'617564696f' WHERE filename = 'blob-type.mp3';");
  Result<ReorgPlan> plan = generate_reorg_plan(disk(), "s1", "Gig", {});
  ASSERT_OK(plan);
  // Only good.mp3 remains; the unreadable rows are passed over without failing the plan.
  ASSERT_EQ(plan->phases.size(), 1u);
  ASSERT_EQ(plan->phases[0].moves.size(), 1u);
  EXPECT_EQ(plan->phases[0].moves[0].filename, "good.mp3");
  EXPECT_EQ(plan->summary.total_files_to_move, 1u);
}

TEST(ReorgPlanning, ManyNamesKeepTheSizeOfTheirFirstFileInEachFolder) {
  constexpr int kNames = 5000;  // enough for the name register to grow several times
  std::vector<db::MediaFileRow> rows;
  // Builds a row under /d/<folder>/ with extension mp3 and no tag.
  auto add = [&rows](std::string name, std::string folder, std::int64_t size, std::string type) {
    rows.push_back(db::MediaFileRow{name, "/d/" + folder + "/" + name, "mp3", size, std::move(type), {}});
  };
  // Round 0 puts each name in r0 with size i. Round 1 puts it in r1 with size i for odd i and i+1
  // for even i. For example, n2.mp3 has 2 then 3 bytes, and n3.mp3 has 3 bytes both times.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kNames; ++i) {
      // The second round repeats every name: odd ones with their first size.
      add("n" + std::to_string(i) + ".mp3", "r" + std::to_string(round), round == 0 || i % 2 ? i : i + 1, "audio");
    }
  }
  for (int i = 0; i < kNames; ++i) add("n" + std::to_string(i) + ".mp3", "v", i, "music_video");  // another folder
  add("", "r0", 1, "audio");  // an empty name registers like any other
  add("", "r1", 1, "audio");

  // Called directly on the rows, with no database, for drive /d.
  const ReorgPlan plan = plan_reorganisation(disk(), rows, "D", "/d", "s", {});
  ASSERT_EQ(plan.phases.size(), 2u);
  // Music Videos comes before Audio Music. The check on its moves below shows that its names,
  // shared with the audio rows, raise no collision in another target folder.
  EXPECT_EQ(plan.phases[0].name, "Consolidate Music Videos");
  const std::vector<PlannedMove>& audio = plan.phases[1].moves;
  ASSERT_EQ(audio.size(), 2u * kNames + 2);
  for (int i = 0; i < kNames; ++i) {
    EXPECT_EQ(audio[i].collision_action, CollisionAction::kNone) << i;
    // Second-round rows: odd i repeats its size and is skipped, even i differs by one byte and is
    // kept as both.
    EXPECT_EQ(audio[kNames + i].collision_action, i % 2 ? CollisionAction::kSkipDuplicate : CollisionAction::kKeepBoth)
        << i;
  }
  for (const PlannedMove& move : plan.phases[0].moves) EXPECT_FALSE(move.collision) << move.filename;
  EXPECT_EQ(audio[2 * kNames].collision_action, CollisionAction::kNone);
  EXPECT_EQ(audio[2 * kNames + 1].collision_action, CollisionAction::kSkipDuplicate);
  // 5000 second-round collisions plus the second empty name.
  EXPECT_EQ(plan.summary.collision_count, kNames + 1u);
}

// A row of the pairs drive: the extension from the name, the type from the
// extension.
StoredFile paired_row(const std::string& path, std::optional<std::string> tag = {}, bool corrupt = false) {
  // Takes everything after the last dot. The row keeps the extension's case, while the type comes
  // from its lower-case form, so .MP3 is audio and .CDG is karaoke.
  const std::string extension = path.substr(path.rfind('.') + 1);
  const std::string lower = text::to_lower(extension);
  StoredFile file = row(path, 100, lower == "cdg" ? "karaoke" : lower == "mp4" ? "music_video" : "audio", tag);
  file.extension = extension;
  file.corrupt = corrupt;
  return file;
}

TEST_F(ReorgPlanTest, NeitherHalfOfAKaraokePairIsPlannedWhilePlainAudioIs) {
  store({
      // In the karaoke folder, the audio tagged as a karaoke video by its producer.
      paired_row("Karaoke/SC Vol 1/SC8100-01 - Artist - Title.mp3", "karaoke_video"),
      paired_row("Karaoke/SC Vol 1/SC8100-01 - Artist - Title.cdg"),
      // Loose in another folder, the stems differing in case, the .cdg first.
      paired_row("Downloads/loose song.cdg"),
      paired_row("Downloads/Loose Song.MP3"),
      // Both halves tagged: neither goes to a promo folder on its own.
      paired_row("Promo/p.mp3", "promo_pack"),
      paired_row("Promo/p.CDG", "promo_pack"),  // the extension stored in capitals
      // A .cdg flagged corrupt still holds its audio in place.
      paired_row("Other/c.flac", {}, false),
      paired_row("Other/c.cdg", {}, true),
      // A pair lying in the audio folder is karaoke, not audio in place.
      paired_row("Audio Music/in place.mp3"),
      paired_row("Audio Music/in place.cdg"),
      // Not pairs: a video beside a .cdg, a .cdg in another folder, another stem.
      paired_row("Music/clip.mp4"),
      paired_row("Music/clip.cdg"),
      paired_row("Music/x.mp3"),
      paired_row("Elsewhere/x.cdg"),
      paired_row("Music/song.mp3"),
      paired_row("Music/song (karaoke).cdg"),
      paired_row("Promo/lone.cdg", "promo_pack"),
      paired_row("Audio Music/kept.mp3"),
  });
  Result<ReorgPlan> plan = generate_reorg_plan(disk(), "s1", "Gig", {});
  ASSERT_OK(plan);
  std::vector<std::string> planned;
  for (const ReorgPhase& phase : plan->phases) {
    for (const PlannedMove& move : phase.moves) planned.push_back(phase.name + ": " + move.source_path);
  }
  // Every pair is left out whole, whatever the case of its stem or extension, its tags, a corrupt
  // half, or already lying in Audio Music. Of the files that pair with nothing, only these four
  // are planned; the untagged .cdg files are not.
  EXPECT_EQ(planned, (std::vector<std::string>{
                         "Consolidate Promo Packs: /Volumes/GIG/Promo/lone.cdg",
                         "Consolidate Music Videos: /Volumes/GIG/Music/clip.mp4",
                         "Consolidate Audio Music: /Volumes/GIG/Music/x.mp3",
                         "Consolidate Audio Music: /Volumes/GIG/Music/song.mp3",
                     }));
  // The lone promo .cdg, the clip, x.mp3 and song.mp3.
  EXPECT_EQ(plan->summary.total_files_to_move, 4u);
  EXPECT_EQ(plan->summary.files_already_organized, 1u);  // kept.mp3 alone
}

TEST_F(ReorgPlanTest, FailsForAnUnknownScanAndAFailingFileQuery) {
  store({row("a/a.mp3", 5, "audio")});
  // An unknown scan id fails before any file query runs.
  EXPECT_ERR(generate_reorg_plan(disk(), "nope", "Gig", {}), "Scan not found: Query returned no rows");
  // After this the media file query fails, and generation passes that failure up instead of
  // returning a plan.
  break_file_rows("Gig");
  Result<ReorgPlan> broken = generate_reorg_plan(disk(), "s1", "Gig", {});
  ASSERT_FALSE(broken.has_value());
  EXPECT_THAT(broken.error(), ::testing::StartsWith("Query error: "));
}

}  // namespace
}  // namespace velmaris::organize
