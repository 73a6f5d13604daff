/*
 * Checks detect_format_upgrades, which groups one scan's files on one drive that share a base name
 * but differ in format, against hand-written cases and against reference_groups, an in-memory
 * model of the same rules. The fixture's store turns File records into rows of scan "s1", each
 * sized 100 plus its index, so expected sizes can be predicted. summary flattens a result into one
 * line per group so a whole result compares as strings. The rules pinned are a lower-cased base
 * before the last dot, corrupt and nameless rows left out, a .cdg dropped beside audio in its
 * folder, at least two distinct extensions, variants by rank then name, and larger groups first.
 */
#include "space/format_upgrades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/text/unicode.h"
#include "db/profile_test_fixture.h"

namespace velmaris::space {
namespace {

using db::ScanFileRow;

// One file for store; the defaults give a readable file in /media/DJ/A with no artist or title.
struct File {
  std::string name;  // the extension is the text after the last dot, as stored
  std::string folder = "/media/DJ/A";
  bool corrupt = false;
  std::optional<std::string> artist = std::nullopt;
  std::optional<std::string> title = std::nullopt;
  std::optional<std::string> stored_extension = std::nullopt;  // instead of the name's
};

// Returns the text after the last dot in its own case: "a.b.mp3" gives "mp3", and a name without a
// dot gives "".
std::string extension_of(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

class FormatUpgradesTest : public db::ProfileTest {
 protected:
  // Writes the files in order as scan "s1" of the given drive; row i gets size 100 + i, which the
  // expected variants and reference_groups both rely on. Each path joins folder and name with a
  // slash, so the defaults give /media/DJ/A/<name>.
  void store(const std::vector<File>& files, const std::string& drive = "DJ") {
    std::vector<std::string> paths, extensions;
    for (const File& file : files) {
      paths.push_back(file.folder + "/" + file.name);
      extensions.push_back(file.stored_extension.value_or(extension_of(file.name)));
    }
    std::vector<ScanFileRow> rows;
    for (std::size_t i = 0; i < files.size(); ++i) {
      ScanFileRow row{.filename = files[i].name,
                      .path = paths[i],
                      .extension = extensions[i],
                      .size_bytes = 100 + i,
                      .media_type = "audio",
                      .is_corrupt = files[i].corrupt};
      if (files[i].artist) row.artist = *files[i].artist;
      if (files[i].title) row.title = *files[i].title;
      rows.push_back(row);
    }
    store_scan(drive, "s1", rows);
  }
};

// "base: name name ...", one line per group, in result order.
std::vector<std::string> summary(const std::vector<FormatUpgradeGroup>& groups) {
  std::vector<std::string> lines;
  for (const FormatUpgradeGroup& group : groups) {
    std::string line = group.base_name + ":";
    for (const FormatVariant& variant : group.variants) {
      // Each variant reads as filename=rank, so "song: song.MP4=100 Song.mp3=80" pins membership,
      // order and rank at once.
      line += " " + variant.filename + "=" + std::to_string(variant.quality_rank);
    }
    lines.push_back(line);
  }
  return lines;
}

// Ranks seen in these cases: mp4 100, mkv 95, flac 90, wav 85, mp3 80, cdg 30, zip 20, and 10 for
// any other extension or none.
TEST_F(FormatUpgradesTest, GroupsOneSongInSeveralFormats) {
  struct Case {
    const char* label;
    std::vector<File> files;
    std::vector<std::string> groups;
  };
  // A group needs two distinct stored extensions compared with case, so k.MP3 with k.mp3 groups
  // while three a.mp3 copies do not. Equal ranks keep byte order of names, putting M.M4A before
  // m.mov. Empty names never group, yet ".mp3" and ".wav" share the empty base and do. A .cdg
  // drops out only when audio of its base sits in its own folder: s.cdg beside s.mp3 leaves one
  // format, while u.cdg in another folder stays.
  const std::vector<Case> cases = {
      {"case differs, folders differ",
       {{"Song.mp3", "/media/DJ/A"}, {"song.MP4", "/media/DJ/B"}},
       {"song: song.MP4=100 Song.mp3=80"}},
      {"one format in three folders", {{"a.mp3", "/x"}, {"a.mp3", "/y"}, {"a.mp3", "/z"}}, {}},
      {"two copies and a better format",
       {{"b.mp3", "/x"}, {"b.wav", "/x"}, {"b.mp3", "/y"}},
       {"b: b.wav=85 b.mp3=80 b.mp3=80"}},
      {"only the last dot ends the base name", {{"a.b.mp3"}, {"a.b.wav"}}, {"a.b: a.b.wav=85 a.b.mp3=80"}},
      {"mp4 before mkv", {{"v.mkv"}, {"v.mp4"}}, {"v: v.mp4=100 v.mkv=95"}},
      {"a corrupt copy is not read", {{"c.mp4", "/x", true}, {"c.mp3"}}, {}},
      {"outside the table: rank 10 in file-name order", {{"m.mov"}, {"M.M4A"}}, {"m: M.M4A=10 m.mov=10"}},
      {"stored extensions differ only in case", {{"k.MP3"}, {"k.mp3"}}, {"k: k.MP3=80 k.mp3=80"}},
      {"full Unicode lower-casing",
       // A capital sigma at the end of a word lowers to the final sigma.
       {{"ÉTÉ.mp3"},
        {"été.wav"},
        {"\u039F\u0394\u039F\u03A3.zip"},
        {"\u03BF\u03B4\u03BF\u03C2.cdg"},
        {"STRASSE.mp3"},
        {"straße.wav"}},
       {"été: été.wav=85 ÉTÉ.mp3=80",
        "\u03BF\u03B4\u03BF\u03C2: \u03BF\u03B4\u03BF\u03C2.cdg=30 \u039F\u0394\u039F\u03A3.zip=20"}},
      {"no dot: the whole name", {{"readme"}, {"README.txt"}}, {"readme: README.txt=10 readme=10"}},
      {"empty names form no group",
       {{.name = "", .stored_extension = "mp3"}, {.name = "", .stored_extension = "wav"}, {".mp3"}, {".wav"}},
       {": .wav=85 .mp3=80"}},
      {"an MP3+G pair is one karaoke track", {{"s.mp3", "/k"}, {"s.cdg", "/k"}}, {}},
      {"an MP3+G pair beside a video of the song",
       {{"t.mp3", "/k"}, {"T.CDG", "/k"}, {"t.mp4", "/v"}},
       {"t: t.mp4=100 t.mp3=80"}},
      {"two MP3+G pairs in two folders", {{"p.mp3", "/a"}, {"p.cdg", "/a"}, {"p.mp3", "/b"}, {"p.cdg", "/b"}}, {}},
      {"graphics in another folder than the audio", {{"u.mp3", "/a"}, {"u.cdg", "/b"}}, {"u: u.mp3=80 u.cdg=30"}},
      {"graphics beside another audio format",
       {{"w.cdg", "/k"}, {"w.wav", "/k"}, {"w.zip", "/k"}},
       {"w: w.wav=85 w.zip=20"}},
      {"more variants first",
       {{"two.mp3"}, {"two.wav"}, {"four.mp3"}, {"four.wav"}, {"four.flac"}, {"four.zip"}},
       {"four: four.flac=90 four.wav=85 four.mp3=80 four.zip=20", "two: two.wav=85 two.mp3=80"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.label);
    // Each case gets its own drive, Drive0, Drive1 and so on, under the same scan id "s1", so a
    // case sees only its own rows.
    const std::string drive = "Drive" + std::to_string(i);
    store(c.files, drive);
    Result<std::vector<FormatUpgradeGroup>> groups = detect_format_upgrades("s1", drive);
    ASSERT_OK(groups);
    EXPECT_EQ(summary(*groups), c.groups);
  }
}

TEST_F(FormatUpgradesTest, ArtistAndTitleComeFromTheFirstFileInNameOrder) {
  store({{"song.mp3", "/a", false, "Late Artist", "Late Title"},
         {"Song.wav", "/b", false, std::nullopt, "Early Title"},
         {"SONG.mp4", "/c", false, "Earliest", std::nullopt}});
  Result<std::vector<FormatUpgradeGroup>> groups = detect_format_upgrades("s1", "DJ");
  ASSERT_OK(groups);
  ASSERT_EQ(groups->size(), 1u);
  // "SONG.mp4" < "Song.wav" < "song.mp3" byte for byte; an absent title reads as "".
  EXPECT_EQ((*groups)[0].artist, "Earliest");
  EXPECT_EQ((*groups)[0].title, "");
  // Size 102 is 100 plus SONG.mp4's index 2 in the stored list, and its rank 100 puts it first
  // among the variants.
  EXPECT_EQ((*groups)[0].variants[0], (FormatVariant{"SONG.mp4", "mp4", 102, "/c/SONG.mp4", 100}));
}

TEST_F(FormatUpgradesTest, UnknownScanAndUnknownDriveGiveNoGroups) {
  store({{"a.mp3"}, {"a.wav"}});
  // Both calls must succeed with no groups: an unknown scan or drive is an empty result, not an
  // error.
  Result<std::vector<FormatUpgradeGroup>> unknown_scan = detect_format_upgrades("nope", "DJ");
  ASSERT_OK(unknown_scan);
  EXPECT_TRUE(unknown_scan->empty());
  Result<std::vector<FormatUpgradeGroup>> unknown_drive = detect_format_upgrades("s1", "Never Scanned");
  ASSERT_OK(unknown_drive);
  EXPECT_TRUE(unknown_drive->empty());
}

TEST_F(FormatUpgradesTest, UnreadableRowOfAReportedGroupIsARowError) {
  ASSERT_OK(db::open_profile_db("DJ"));
  db::Connection database = open_file(profiles() / "DJ.db");
  // Foreign keys are off so rows of scan "s", which has no scans row, can be written straight in.
  // a.wav's size -1 sits in the a group, which has two formats, and the whole call is expected to
  // fail with a row error.
  exec(database,
       "PRAGMA foreign_keys = OFF;"
       "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type) VALUES"
       " ('1', 's', 'a.mp3', '/a.mp3', 'mp3', 1, 'audio'),"
       " ('2', 's', 'a.wav', '/a.wav', 'wav', -1, 'audio');");
  Result<std::vector<FormatUpgradeGroup>> groups = detect_format_upgrades("s", "DJ");
  ASSERT_FALSE(groups.has_value());
  EXPECT_TRUE(groups.error().starts_with("Row error: ")) << groups.error();
}

// The grouping as a single pass over every row in file-name order would give
// it, held whole in memory.
std::vector<FormatUpgradeGroup> reference_groups(const std::vector<File>& files) {
  // Indices of readable, named files; ".mp3" keeps a non-empty name even though its base is empty.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].corrupt && !files[i].name.empty()) order.push_back(i);
  }
  // Stable sort by name in byte order, so the first row of each base decides artist and title, and
  // equal names keep store's order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return files[a].name < files[b].name; });
  // std::map keys by lower-cased base, so groups come out in ascending base order;
  // detect_format_upgrades need not match that order among equal sizes, hence the re-sort in the
  // test below.
  std::map<std::string, std::vector<std::size_t>> by_base;
  for (std::size_t i : order) {
    const std::string& name = files[i].name;
    const std::size_t dot = name.rfind('.');
    by_base[text::to_lower(dot == std::string::npos ? name : name.substr(0, dot))].push_back(i);
  }
  // A .cdg beside an audio file of its name is half of one karaoke track.
  const std::set<std::string> audio = {"mp3", "wma", "m4a", "wav", "aac", "ogg", "flac"};
  std::vector<FormatUpgradeGroup> groups;
  for (auto& [base, rows] : by_base) {
    // Folders holding audio of this base, judged by lower-cased extension; only a .cdg in one of
    // these is removed.
    std::set<std::string> audio_folders;
    for (std::size_t i : rows) {
      if (audio.contains(text::to_lower(extension_of(files[i].name)))) audio_folders.insert(files[i].folder);
    }
    std::erase_if(rows, [&](std::size_t i) {
      return text::to_lower(extension_of(files[i].name)) == "cdg" && audio_folders.contains(files[i].folder);
    });
    // Distinct extensions with case, counted after the .cdg removal: s.mp3 and s.cdg in one folder
    // leave one extension and no group.
    std::set<std::string> extensions;
    for (std::size_t i : rows) extensions.insert(extension_of(files[i].name));
    if (extensions.size() < 2) continue;
    // Artist and title come from the first remaining row in name order; an absent tag becomes "".
    FormatUpgradeGroup group{base, files[rows[0]].artist.value_or(""), files[rows[0]].title.value_or(""), {}};
    for (std::size_t i : rows) {
      // 100 + i repeats the size store gave the same index.
      group.variants.push_back(FormatVariant{files[i].name, extension_of(files[i].name), 100 + i,
                                             files[i].folder + "/" + files[i].name,
                                             format_quality_rank(extension_of(files[i].name))});
    }
    // Stable, so variants of equal rank stay in name order.
    std::stable_sort(group.variants.begin(), group.variants.end(),
                     [](const FormatVariant& a, const FormatVariant& b) { return a.quality_rank > b.quality_rank; });
    groups.push_back(std::move(group));
  }
  // Stable, so groups of equal size stay in base order.
  std::stable_sort(groups.begin(), groups.end(), [](const FormatUpgradeGroup& a, const FormatUpgradeGroup& b) {
    return a.variants.size() > b.variants.size();
  });
  return groups;
}

TEST_F(FormatUpgradesTest, EqualsTheWholeInMemoryGrouping) {
  const std::vector<std::string> stems = {"Song", "song", "SONG", "Ballad", "ballad.live", "Über", "über", "x"};
  const std::vector<std::string> extensions = {"mp3", "MP3", "mp4", "wav", "cdg", "zip", "mkv", "mov", "flac"};
  // A fixed seed makes the 300 files the same on every run. Stems in several cases, with a dot
  // (ballad.live) and with Ü, exercise lower-casing and the last-dot rule, and four folders let
  // .cdg files fall beside or away from audio.
  std::mt19937 random(7);
  std::vector<File> files;
  for (int i = 0; i < 300; ++i) {
    File file;
    file.name =
        stems[random() % stems.size()] + std::to_string(random() % 12) + "." + extensions[random() % extensions.size()];
    file.folder = "/media/DJ/F" + std::to_string(random() % 4);
    file.corrupt = random() % 10 == 0;
    if (random() % 2 == 0) file.artist = "Artist " + std::to_string(i);
    if (random() % 3 == 0) file.title = "Title " + std::to_string(i);
    files.push_back(file);
  }
  store(files);
  Result<std::vector<FormatUpgradeGroup>> groups = detect_format_upgrades("s1", "DJ");
  ASSERT_OK(groups);
  // Groups of one size come in no fixed order: compare them by base name.
  auto by_size_then_base = [](const FormatUpgradeGroup& a, const FormatUpgradeGroup& b) {
    if (a.variants.size() != b.variants.size()) return a.variants.size() > b.variants.size();
    return a.base_name < b.base_name;
  };
  std::vector<FormatUpgradeGroup> expected = reference_groups(files);
  // More than ten groups keeps the comparison from passing on a near-empty result.
  ASSERT_GT(expected.size(), 10u);
  std::vector<FormatUpgradeGroup> actual = *groups;
  std::sort(expected.begin(), expected.end(), by_size_then_base);
  std::sort(actual.begin(), actual.end(), by_size_then_base);
  EXPECT_EQ(actual, expected);
  // The unsorted result must still list groups by non-increasing variant count.
  for (std::size_t i = 1; i < groups->size(); ++i) {
    EXPECT_GE((*groups)[i - 1].variants.size(), (*groups)[i].variants.size());
  }
}

}  // namespace
}  // namespace velmaris::space
