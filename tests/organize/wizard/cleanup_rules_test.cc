/*
 * Checks the rules that judge a single file or folder name: partial downloads, system junk
 * folders, the folder suggested for a loose file, stale and non-DJ reasons, typo corrections and
 * similar-folder keywords. Each test runs a table of names through one or two functions and
 * compares the returned text or flag, with SCOPED_TRACE naming the failing entry. Where a function
 * takes lower-cased text, the test makes it with lower_text first.
 */
#include "organize/wizard/cleanup_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "organize/wizard/drive_walks.h"

namespace velmaris::organize {
namespace {

// Matching is on the exact, case-sensitive text after the last dot, or the whole name when it has
// no dot. "MIX.PART" fails where "mix.part" passes, and the bare names "tmp" and "part" pass.
// "song.parts" fails because it is no exact match, and "song.tmp.mp3" fails because only the last
// dot counts.
TEST(CleanupRules, PartialDownloadsByTheExactTextAfterTheLastDot) {
  struct Case {
    const char* name;
    bool partial;
  };
  for (const Case& c : std::vector<Case>{{"mix.part", true},
                                         {"MIX.PART", false},
                                         {"tmp", true},
                                         {".hidden.tmp", true},
                                         {"video.mp4.crdownload", true},
                                         {"song.download", true},
                                         {"part", true},
                                         {"song.parts", false},
                                         {"song.tmp.mp3", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_partial_download(c.name), c.partial);
  }
}

// A name is junk only when it equals a table entry byte for byte: "$Recycle.Bin" differs in letter
// case and ".Trashes2" has an extra character.
TEST(CleanupRules, JunkFolderNamesMatchWholeAndWithLetterCase) {
  EXPECT_TRUE(is_junk_folder_name("$RECYCLE.BIN"));
  EXPECT_TRUE(is_junk_folder_name(".Trashes"));
  EXPECT_TRUE(is_junk_folder_name("System Volume Information"));
  EXPECT_FALSE(is_junk_folder_name("$Recycle.Bin"));
  EXPECT_FALSE(is_junk_folder_name(".Trashes2"));
}

// The extension is lower-cased before the folder lookup. A dotless name yields the whole name
// lowered ("Notes" gives "notes"), and a trailing dot yields "". Any extension without its own
// entry falls back to "Other", even close relatives such as jpeg beside jpg or mov beside webm.
TEST(CleanupRules, LooseFilesGetAFolderByTheirLowerCasedExtension) {
  struct Case {
    const char* name;
    const char* extension;
    const char* folder;
  };
  for (const Case& c : std::vector<Case>{{"Song.MP3", "mp3", "Audio"},
                                         {"track.flac", "flac", "Audio"},
                                         {"clip.webm", "webm", "Music Videos"},
                                         {"clip.mov", "mov", "Other"},
                                         {"photo.jpeg", "jpeg", "Other"},
                                         {"photo.jpg", "jpg", "Images"},
                                         {"disc.CDG", "cdg", "Karaoke"},
                                         {"data.json", "json", "Documents"},
                                         {"Notes", "notes", "Other"},
                                         {"mix.part", "part", "Other"},
                                         {"odd.", "", "Other"}}) {
    SCOPED_TRACE(c.name);
    const std::string extension = loose_file_extension(c.name);
    EXPECT_EQ(extension, c.extension);
    EXPECT_EQ(suggested_folder_for(extension), c.folder);
  }
}

// Each reason function returns the reason of the first matching pattern in its own table, or
// nullopt. The tables are independent, so "Thunderbird 2022" earns both reasons. "Backup 2018 from
// 2008" gets the 2008 backup reason rather than a "Content from" reason.
TEST(CleanupRules, FolderNameRulesTakeTheFirstPatternOfTheirTable) {
  struct Case {
    const char* name;
    std::optional<std::string_view> stale;
    std::optional<std::string_view> non_dj;
  };
  for (const Case& c : std::vector<Case>{{"Backup 2018 from 2008", "Very old backup from 2008", std::nullopt},
                                         {"Karaoke 2021", "Content from 2021", std::nullopt},
                                         {"DJ Aug 31 Party", "Date-specific folder \u2014 likely stale", std::nullopt},
                                         {"Music Jan 23", "Date-specific \u2014 old backup", std::nullopt},
                                         {"Comedy Movies", std::nullopt, "Personal movies \u2014 not DJ content"},
                                         {"Desktop 3", std::nullopt, "Desktop dump"},
                                         {"Thunderbird 2022", "Content from 2022", "Email backup"},
                                         {"Karaoke", std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(c.name);
    const std::string lower = lower_text(c.name);
    EXPECT_EQ(stale_folder_reason(lower), c.stale);
    EXPECT_EQ(non_dj_folder_reason(lower), c.non_dj);
  }
}

// The misspelling is found in the lowered text and rewritten in the original name, keeping every
// other character, spacing included. "ViRuTaL" is mixed and starts upper, giving "Virtual".
// "vJSTREET_TEST" starts lower, so the correction's leading V is lowered. Each occurrence follows
// its own case, and a result equal to the input is no suggestion.
TEST(CleanupRules, TypoSuggestionsCorrectTheMisspellingInAnyCaseAndAlwaysChangeTheName) {
  struct Case {
    const char* name;
    std::optional<std::string> suggested;
  };
  for (const Case& c :
       std::vector<Case>{// All lower and all upper: the correction as written.
                         {"virutal dj", "virtual dj"},
                         {"My VIRUTAL Videos", "My virtual Videos"},
                         {"vjstreet_test old", "VJStreet_Test old"},
                         {"VJSTREET_TEST", "VJStreet_Test"},
                         // Mixed: the correction, its first letter in the case of the occurrence's.
                         {"Virutal  DJ Edits ", "Virtual  DJ Edits "},
                         {"vIRUTAL", "virtual"},
                         {"ViRuTaL", "Virtual"},
                         {"Vjstreet_test", "VJStreet_Test"},
                         {"vJSTREET_TEST", "vJStreet_Test"},
                         {"virutal Virutal VIRUTAL", "virtual Virtual virtual"},
                         {"virutalvirutal", "virtualvirtual"},
                         {"\u00c9t\u00e9 Virutal", "\u00c9t\u00e9 Virtual"},
                         // Letters whose lower case is longer: the bytes replaced are still the name's own.
                         {"\u023a\u023aVIRUTAL \u023a", "\u023a\u023avirtual \u023a"},
                         {"\u0130 Virutal \u0130", "\u0130 Virtual \u0130"},
                         // The first misspelling of the table wins; a name the correction leaves as it is is no typo.
                         {"VJStreet_Test virutal", "VJStreet_Test virtual"},
                         {"VJStreet_Test", std::nullopt},
                         {"My VJStreet_Test", std::nullopt},
                         {"Virtual DJ", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    // With the non-ASCII cases above the name and its lower_text form differ in byte length, so a
    // match position in one is not the same byte offset in the other.
    EXPECT_EQ(typo_suggestion(c.name, lower_text(c.name)), c.suggested);
  }
}

// Keywords come back in table order, not text order: "music" precedes "videos" in the name yet
// follows "video" in the result. "video" matches inside "videos", but "top 40" needs its space.
TEST(CleanupRules, SimilarKeywordsAreFoundInTableOrder) {
  EXPECT_EQ(similar_folder_keywords("karaoke music videos"),
            (std::vector<std::string_view>{"karaoke", "video", "music"}));
  EXPECT_EQ(similar_folder_keywords("top 40 vj"), (std::vector<std::string_view>{"top 40", "vj"}));
  EXPECT_TRUE(similar_folder_keywords("top40").empty());
}

}  // namespace
}  // namespace velmaris::organize
