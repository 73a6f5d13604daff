/*
 * Table-driven tests of the walker's file classification. They map an extension to a MediaType,
 * find the size below which a file counts as corrupt, split a name into extension and stem, pick
 * the skip rule for a file name, and match the folder names the walk leaves out. The expected
 * values show where matching is exact and where case is folded.
 */
#include "scanner/walker/classification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/file_names.h"

namespace velmaris::scanner {
namespace {

TEST(ClassificationTest, MediaTypeByExtension) {
  const std::vector<std::pair<std::vector<std::string>, MediaType>> table = {
      {{"zip", "cdg"}, MediaType::kKaraoke},
      {{"mp4", "mpg", "avi", "flv", "wmv", "mkv", "mov", "mpeg", "webm"}, MediaType::kMusicVideo},
      {{"mp3", "wma", "m4a", "wav", "aac", "ogg", "flac"}, MediaType::kAudio},
      {{"jpg", "png", "gif", "bmp", "svg", "jpeg"}, MediaType::kVisual},
      {{"", "txt", "crdownload", "MP3", "mp3 ", "m4v", "jpe"}, MediaType::kOther},
  };
  for (const auto& [extensions, type] : table) {
    for (const std::string& extension : extensions) {
      SCOPED_TRACE(extension);
      EXPECT_EQ(media_type_for_extension(extension), type);
    }
  }
}

TEST(ClassificationTest, CorruptThresholdsAtTheirEdges) {
  struct Case {
    std::string extension;
    std::uint64_t least;  // 0: flagged only when empty
  };
  // mov and mpeg are video types, yet they have no threshold. Like images and unknown types, they
  // are flagged only when the size is 0.
  const std::vector<Case> cases = {
      {"mp4", 512000},  {"avi", 512000}, {"mkv", 512000}, {"flv", 512000}, {"mpg", 512000}, {"wmv", 512000},
      {"webm", 512000}, {"mp3", 51200},  {"wma", 51200},  {"m4a", 51200},  {"wav", 51200},  {"aac", 51200},
      {"ogg", 51200},   {"flac", 51200}, {"zip", 10240},  {"cdg", 1024},   {"mov", 0},      {"mpeg", 0},
      {"jpg", 0},       {"txt", 0},      {"", 0},
  };
  // A size of 0 is always corrupt and 1e9 never is. For any other extension the rule is size <
  // least: for mp3, 51,199 bytes is corrupt and 51,200 is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_TRUE(is_corrupt(0, c.extension));
    EXPECT_FALSE(is_corrupt(1'000'000'000, c.extension));
    if (c.least == 0) {
      EXPECT_FALSE(is_corrupt(1, c.extension));
    } else {
      EXPECT_TRUE(is_corrupt(c.least - 1, c.extension));
      EXPECT_FALSE(is_corrupt(c.least, c.extension));
    }
  }
}

TEST(ClassificationTest, ExtensionAndStem) {
  struct Case {
    std::string name;
    std::string extension;
    std::string stem;
  };
  // Extensions are lower-cased with the full Unicode mapping, while the stem keeps its case. The
  // text after the last dot is the extension, except that a leading dot alone does not split the
  // name, as with ".hidden". A name ending in a dot, or an extension that is not valid UTF-8,
  // gives an empty extension, while an invalid stem is kept as raw bytes.
  const std::vector<Case> cases = {
      {"Intro.MP3", "mp3", "Intro"},
      {"a.b.Flac", "flac", "a.b"},
      {"noext", "", "noext"},
      {"ends.", "", "ends"},
      {".hidden", "", ".hidden"},
      {"..mp3", "mp3", "."},
      {"Band - Song.mp3.mp4", "mp4", "Band - Song.mp3"},
      {"Caf\u00c9.\u00c9X", "\u00e9x", "Caf\u00c9"},  // Unicode lower case
      {"x.\u0130", "i\u0307", "x"},                   // full mapping: İ becomes i + combining dot
      {"\xff.mp3", "mp3", "\xff"},                    // the extension of a name on disk that is not UTF-8
      {"song.\xff", "", "song"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extension_of(c.name), c.extension);
    EXPECT_EQ(text::stem_of(c.name), c.stem);
  }
}

TEST(ClassificationTest, SkipRules) {
  // "._" marks a resource fork even when invalid bytes follow it. THUMBS.DB is left out whatever
  // its case, but the ".crdownload" suffix counts only in lower case. Any other name starting with
  // a dot is left out, and the empty name is recorded.
  const std::vector<std::pair<std::string, FileSkip>> cases = {
      {"._Song.mp3", FileSkip::kResourceFork},
      {"._", FileSkip::kResourceFork},
      {"._\xff", FileSkip::kResourceFork},
      {".", FileSkip::kLeftOut},
      {".DS_Store", FileSkip::kLeftOut},
      {"THUMBS.DB", FileSkip::kLeftOut},
      {"desktop.ini", FileSkip::kLeftOut},
      {"Thumbs.db.mp3", FileSkip::kRecord},
      {".hidden.mp3", FileSkip::kLeftOut},
      {"movie.mp4.crdownload", FileSkip::kLeftOut},
      {".crdownload", FileSkip::kLeftOut},
      {"movie.mp4.CRDOWNLOAD", FileSkip::kRecord},
      {"_x.mp3", FileSkip::kRecord},
      {"\xff.crdownload", FileSkip::kLeftOut},
      {"", FileSkip::kRecord},
  };
  for (const auto& [name, skip] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(file_skip_rule(name), skip);
  }
}

TEST(ClassificationTest, SkippedFolderNamesIgnoreAsciiCaseOnly) {
  for (std::string name : {"VirtualDJ", "virtualdj", "VIRTUALDJ", "$recycle.bin", ".trashes", ".SPOTLIGHT-V100",
                           ".fseventsd", "system volume information", ".kelv_trash", ".Kelv_Trash"}) {
    EXPECT_TRUE(is_skipped_dir_name(name)) << name;
  }
  for (std::string name :
       {"VirtualDJ2", "Virtual DJ", "VirtualDJ ", "\xff", "", "V\u0130RTUALDJ", "kelv_trash", ".kelv_trash_2"}) {
    EXPECT_FALSE(is_skipped_dir_name(name)) << name;
  }
}

}  // namespace
}  // namespace velmaris::scanner
