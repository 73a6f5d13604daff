/*
 * Tests the folder-name checks of the organize analysis: normalization and similarity, then the
 * rules built on them for suspicious names, spelling suggestions and content that does not fit a
 * name. Further tests cover the scans over folder lists for duplicates, case collisions,
 * suspicious and misspelled folders. The scans take FolderStat values built by the folder helper,
 * which fills the path, name, counts and a depth measured below /Volumes/GIG. Many table cases sit
 * exactly at a rule's bound, such as a similarity of 0.7 or a 30% share, to pin which side of it
 * the checked function falls.
 */
#include "organize/analysis/folder_name_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmaris::organize {
namespace {

// Depth is the slash count minus two, so "/Volumes/GIG/Pop" is depth 1 and
// "/Volumes/GIG/A/B/Backup" depth 3. The name is whatever follows the last slash.
FolderStat folder(std::string path, std::uint64_t files, std::uint64_t bytes = 0) {
  FolderStat stat;
  stat.path = path;
  stat.name = path.substr(path.rfind('/') + 1);
  stat.file_count = files;
  stat.total_bytes = bytes;
  stat.depth = static_cast<std::int64_t>(std::count(path.begin(), path.end(), '/')) - 2;  // below /Volumes/GIG
  return stat;
}

// Years, month words and noise words such as "copy", "old" or "backup" are dropped only while
// another word remains. "Copy 2019" keeps both words, and "2019" alone stays. Underscores, hyphens
// and Unicode spaces split words. Lower-casing reaches non-ASCII letters, so "ÉTÉ" becomes "été".
TEST(FolderNameChecksTest, NormalizeFolderName) {
  const struct {
    std::string name;
    std::string normalized;
  } cases[] = {
      {"Karaoke_2019", "karaoke"},
      {"Music Videos - Copy", "music videos"},
      {"Old Stuff", "old stuff"},
      {"2019", "2019"},
      {"Copy 2019", "copy 2019"},  // every word is noise: none dropped
      {"karaoke_old", "karaoke"},
      {"dj-2020", "dj"},
      {"Hip\u3000Hop\u00a0 Backup", "hip hop"},  // Unicode white space separates words
      {"  Top  40 Hits ", "top 40 hits"},
      {"ÉTÉ 2019 Jan", "été"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalize_folder_name(c.name), c.normalized);
  }
}

// The expected values equal one minus the edit distance over the longer length, counted in
// characters. "kitten"/"sitting" gives 1 − 3/7, and "café"/"cafe" gives 1 − 1/4 = 0.75. Both
// argument orders are checked, and two empty strings count as identical.
TEST(FolderNameChecksTest, SimilarityCountsScalarValuesNotBytes) {
  const struct {
    std::string a;
    std::string b;
    double similarity;
  } cases[] = {
      {"karoke", "karaoke", 1.0 - 1.0 / 7.0},
      {"karaoke", "karaoke", 1.0},
      {"café", "cafe", 0.75},  // one substitution of four characters (bytes would give 0.6)
      {"abc", "", 0.0},
      {"", "", 1.0},
      {"kitten", "sitting", 1.0 - 3.0 / 7.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_DOUBLE_EQ(name_similarity(c.a, c.b), c.similarity);
    EXPECT_DOUBLE_EQ(name_similarity(c.b, c.a), c.similarity);
  }
}

// Whole words decide: "old" and "old songs" are flagged but "oldies" is not, while "desktop",
// "bak" and "party" alone are not flagged. Where two rules could apply, the cases fix the winner:
// a backup word beats "wedding", "desktop" beats "wedding", and "temp wedding" reads as an event.
TEST(FolderNameChecksTest, SuspiciousRulesInOrder) {
  const std::string backup = "Old backup — likely not needed on a DJ drive";
  const std::string desktop = "Desktop dump — loose files from a computer desktop";
  const std::string event = "One-off event files — not part of the reusable library";
  const std::string unsorted = "Unsorted/temporary content — should be organized or removed";
  const std::string personal = "Personal content — doesn't belong on a DJ drive";
  const struct {
    std::string lower_name;
    std::string reason;  // empty: not suspicious
  } cases[] = {
      {"desktop", ""},
      {"desktop 2", desktop},
      {"backups", backup},
      {"bak files", backup},
      {"bak", ""},
      {"thunderbird export", backup},
      {"old", unsorted},
      {"old songs", unsorted},
      {"oldies", ""},
      {"party time", event},
      {"party", ""},
      {"wedding backup", backup},
      {"desktop wedding", desktop},
      {"my photos", personal},
      {"temp wedding", event},
      {"karaoke", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lower_name);
    std::optional<std::string_view> reason = suspicious_reason(c.lower_name);
    EXPECT_EQ(reason.value_or(""), c.reason);
  }
}

// A fixed misspelled word or a dropped word gives confidence 0.95, as with "karoake tracks" and
// "assorted shit". Otherwise the confidence equals the similarity, which must lie above 0.7 and
// below 1. For example, "dxwnloadsy" to "downloads" is 1 − 2/10 = 0.8. "dxwnlxadsy" needs three
// edits, giving exactly 0.7, so it gets no suggestion.
TEST(FolderNameChecksTest, SuggestionsForMisspelledNames) {
  const struct {
    std::string lower_name;
    std::string suggestion;  // empty: none
    double confidence;
  } cases[] = {
      {"karoake tracks", "karaoke tracks", 0.95},
      {"karoake karoake", "karaoke karaoke", 0.95},
      {"assorted shit", "assorted", 0.95},
      {"karoke", "karaoke", 1.0 - 1.0 / 7.0},
      {"karaoke", "", 0},  // similarity 1 is not below 1
      {"rnbx", "rnb", 0.75},
      {"dxwnlxadsy", "", 0},  // exactly 0.7 is not above 0.7
      {"dxwnloadsy", "downloads", 0.8},
      {"hip-hop", "hip hop", 1.0 - 1.0 / 7.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lower_name);
    std::optional<Suggestion> suggestion = suggest_folder_name(c.lower_name);
    if (c.suggestion.empty()) {
      EXPECT_FALSE(suggestion.has_value()) << suggestion->name;
      continue;
    }
    ASSERT_TRUE(suggestion.has_value());
    EXPECT_EQ(suggestion->name, c.suggestion);
    EXPECT_DOUBLE_EQ(suggestion->confidence, c.confidence);
  }
}

// Karaoke content (the type plus the karaoke_video tag) must reach half, so 4 of 10 fails and 4 +
// 1 passes. Promo plus DJ content above 30% flags a genre name: 3 of 10 passes, 4 of 10 fails. A
// VJ/DJ name is judged only above 20 files, where 6 of 21 DJ edits fails and 7 passes. Percentages
// are rounded in the text (6/21 reads 29%, 1/3 reads 33%). Rules apply independently, so "karaoke
// vj" gets two findings.
TEST(FolderNameChecksTest, MislabellingRulesAtTheirBounds) {
  struct Case {
    std::string lower_name;
    FolderContent content;
    std::vector<std::string> descriptions;
  };
  auto content = [](std::uint64_t files, std::map<std::string, std::uint64_t> types, std::uint64_t karaoke_video = 0,
                    std::uint64_t promo = 0, std::uint64_t dj = 0) {
    return FolderContent{files, std::move(types), karaoke_video, promo, dj};
  };
  const std::vector<Case> cases = {
      {"karaoke videos",
       content(10, {{"karaoke", 4}, {"audio", 6}}),
       {"Named 'karaoke' but only 40% of files are karaoke content"}},
      {"karaoke videos", content(10, {{"karaoke", 5}, {"audio", 5}}), {}},
      {"karaoke videos", content(10, {{"karaoke", 4}, {"music_video", 6}}, 1), {}},  // the tag counts too
      {"music videos country",
       content(10, {{"music_video", 4}, {"audio", 6}}, 0, 10),
       {"Named 'music videos' but only 40% are actually video files"}},
      {"country", content(10, {{"music_video", 10}}, 0, 2, 1), {}},  // 30 is not above 30
      {"country",
       content(10, {{"music_video", 10}}, 0, 2, 2),
       {"Named 'country' but 40% is promo packs or DJ service content — likely a general video dump"}},
      {"vj street", content(20, {{"music_video", 20}}), {}},
      {"vj street",
       content(21, {{"music_video", 21}}),
       {"Named as VJ/DJ folder but only 0% has DJ service edits (Clean/Dirty/Extended)"}},
      {"vj street",
       content(21, {{"music_video", 21}}, 0, 0, 6),
       {"Named as VJ/DJ folder but only 29% has DJ service edits (Clean/Dirty/Extended)"}},
      {"vj street", content(21, {{"music_video", 21}}, 0, 0, 7), {}},
      {"karaoke vj",
       content(30, {{"audio", 30}}),
       {"Named 'karaoke' but only 0% of files are karaoke content",
        "Named as VJ/DJ folder but only 0% has DJ service edits (Clean/Dirty/Extended)"}},
      {"karaoke",
       content(3, {{"karaoke", 1}, {"audio", 2}}),
       {"Named 'karaoke' but only 33% of files are karaoke content"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower_name + " " + std::to_string(c.content.files));
    std::vector<std::string> descriptions;
    for (const MislabeledFolder& finding : mislabel_findings(c.lower_name, c.content)) {
      descriptions.push_back(finding.mismatch_description);
    }
    EXPECT_EQ(descriptions, c.descriptions);
  }
}

// Normalized names group "Karaoke 2019", "karaoke_old" and the nested "Karaoke" into three. "Music
// Videos" joins "music-videos copy". The karaoke group is listed first, though "Music Videos"
// comes first in the input. "dj" names do not group by name, so "DJ" inside "dj" appears only as a
// nested duplicate. "Rock/rock" yields no group.
TEST(FolderNameChecksTest, DuplicateFoldersBySimilarNameThenNested) {
  const std::vector<FolderStat> folders = {
      folder("/Volumes/GIG/Pop/Music Videos", 20),
      folder("/Volumes/GIG/Karaoke 2019", 30),
      folder("/Volumes/GIG/DJ", 4),
      folder("/Volumes/GIG/dj-2020", 4),  // "dj" is too short to group by name
      folder("/Volumes/GIG/karaoke_old", 10),
      folder("/Volumes/GIG/music-videos copy", 15),
      folder("/Volumes/GIG/dj", 3),
      folder("/Volumes/GIG/dj/DJ", 5),
      folder("/Volumes/GIG/Karaoke 2019/Karaoke", 2),  // already in the "karaoke" group
      folder("/Volumes/GIG/Rock/rock", 9),             // its parent holds no files of its own
  };
  const std::vector<DuplicateFolderGroup> groups = duplicate_folders(folders);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].canonical_name, "karaoke");
  EXPECT_EQ(groups[0].description, "3 folders with similar name \"karaoke\"");
  EXPECT_EQ(groups[0].folders.size(), 3u);
  EXPECT_EQ(groups[1].canonical_name, "music videos");
  EXPECT_EQ(groups[1].description, "2 folders with similar name \"music videos\"");
  EXPECT_EQ(groups[2].canonical_name, "dj");
  EXPECT_EQ(groups[2].description, "Nested duplicate: \"DJ\" inside \"dj\"");
  ASSERT_EQ(groups[2].folders.size(), 2u);
  // The nested group lists the parent first, with its own folder name and file count.
  EXPECT_EQ(groups[2].folders[0].path, "/Volumes/GIG/dj");
  EXPECT_EQ(groups[2].folders[0].folder_name, "dj");
  EXPECT_EQ(groups[2].folders[0].file_count, 3u);
  EXPECT_EQ(groups[2].folders[1].path, "/Volumes/GIG/dj/DJ");
}

// Only names spelt differently that match once lower-cased collide. Two "Pop" folders in different
// places do not, and "Rock" stays out. The warning joins the names in input order.
TEST(FolderNameChecksTest, CaseCollisionsNeedNamesThatDiffer) {
  const std::vector<FolderStat> same_name = {folder("/Volumes/GIG/A/Pop", 1), folder("/Volumes/GIG/B/Pop", 1)};
  EXPECT_TRUE(case_collisions(same_name).empty());

  const std::vector<FolderStat> differing = {folder("/Volumes/GIG/Pop", 1), folder("/Volumes/GIG/A/Rock", 1),
                                             folder("/Volumes/GIG/B/pop", 1)};
  const std::vector<CaseCollision> collisions = case_collisions(differing);
  ASSERT_EQ(collisions.size(), 1u);
  EXPECT_EQ(collisions[0].normalized_name, "pop");
  EXPECT_EQ(collisions[0].folders, (std::vector<std::string>{"/Volumes/GIG/Pop", "/Volumes/GIG/B/pop"}));
  EXPECT_EQ(collisions[0].warning,
            "Folders Pop, pop differ only by case — on exFAT/APFS they are the SAME folder, causing move/copy "
            "confusion");
}

TEST(FolderNameChecksTest, SuspiciousAndMisspelledFoldersByDepth) {
  const std::vector<FolderStat> folders = {
      folder("/Volumes/GIG/Backups", 2, 100), folder("/Volumes/GIG/A/B/Backup", 2, 900),  // depth 3: never suspicious
      folder("/Volumes/GIG/Old", 1, 500),     folder("/Volumes/GIG/Karoake Tracks", 1),
      folder("/Volumes/GIG/Karoke", 1),       folder("/Volumes/GIG/A/Karoake", 1),  // depth 2: not a top-level folder
  };
  // The depth-3 Backup is left out despite its 900 bytes. The rest are ordered by total bytes, so
  // "Old" at 500 precedes "Backups" at 100.
  const std::vector<SuspiciousFolder> suspicious = suspicious_folders(folders);
  ASSERT_EQ(suspicious.size(), 2u);
  EXPECT_EQ(suspicious[0].folder_name, "Old");  // largest first
  EXPECT_EQ(suspicious[1].folder_name, "Backups");

  // Only top-level folders are checked, which leaves out "A/Karoake". "Karoake Tracks" gets the
  // word fix at 0.95, and "Karoke" gets the similarity-based suggestion.
  const std::vector<MisspelledFolder> misspelled = misspelled_folders(folders);
  ASSERT_EQ(misspelled.size(), 2u);
  EXPECT_EQ(misspelled[0].current_name, "Karoake Tracks");
  EXPECT_EQ(misspelled[0].suggested_name, "karaoke tracks");
  EXPECT_EQ(misspelled[0].confidence, 0.95);
  EXPECT_EQ(misspelled[1].current_name, "Karoke");
  EXPECT_EQ(misspelled[1].path, "/Volumes/GIG/Karoke");
}

}  // namespace
}  // namespace velmaris::organize
