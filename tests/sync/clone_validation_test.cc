/*
 * Checks how a source tree is compared with its clone, on real folders made under a fresh
 * temporary folder. The fixture's validate() always compares temp_/source with temp_/clone, so
 * each test first writes the files it needs there. A table of cases drives the figures: matching
 * count, missing and extra lists, rounded percentage and identity. Other tests call
 * compare_listings and list_relative_files directly, and cover the shortened lists, link handling
 * and the error for a missing root.
 */
#include "sync/clone_validation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::sync {
namespace {

using fs::path;
using testing::TempFolder;
using testing::write_test_file;
using Paths = std::vector<std::string>;

// Each file holds its own relative path as its bytes. The root is created even for an empty list,
// so an empty side still exists rather than failing as a missing path.
void write_files(const path& root, const Paths& files) {
  std::filesystem::create_directories(root);
  for (const std::string& relative : files) write_test_file(root / relative, relative);
}

// Gives prefix followed by 0 to count-1; numbered("s", 3) gives s0, s1, s2.
Paths numbered(const std::string& prefix, int count) {
  Paths paths;
  for (int i = 0; i < count; ++i) paths.push_back(prefix + std::to_string(i));
  return paths;
}

// Sorted copy, so a listing compares equal whatever order the walk produced.
Paths listed(const PathList& list) {
  Paths paths;
  for (std::size_t i = 0; i < list.size(); ++i) paths.emplace_back(list[i]);
  std::sort(paths.begin(), paths.end());
  return paths;
}

Paths plus(Paths paths, const Paths& more) {
  paths.insert(paths.end(), more.begin(), more.end());
  return paths;
}

class CloneValidationTest : public ::testing::Test {
 protected:
  Result<CloneValidation> validate() {
    return validate_clone(fs::PosixFileSystem::instance(), (temp_ / "source").string(), (temp_ / "clone").string());
  }
  TempFolder temp_;
};

TEST_F(CloneValidationTest, Figures) {
  struct Case {
    const char* name;
    Paths source;
    Paths clone;
    std::uint64_t matching;
    Paths missing;
    Paths extra;
    double percentage;
    bool identical;
  };
  // The expected percentages are matching over all distinct paths. "One differs each way" has 3 of
  // 3+1+1, which is 60.0. "Two of three" has 2 of 3, which is 66.67 at two decimals.
  const std::vector<Case> cases = {
      {"two empty trees", {}, {}, 0, {}, {}, 100.0, true},
      {"one differs each way",
       {"a.mp3", "b.mp3", "c.mp3", "d.mp3"},
       {"a.mp3", "b.mp3", "c.mp3", "e.mp3"},
       3,
       {"d.mp3"},
       {"e.mp3"},
       60.0,
       false},
      {"two of three", {"a", "Pop/b"}, {"a", "Pop/b", "c"}, 2, {}, {"c"}, 66.67, false},
      {"case counts", {"Song.mp3"}, {"song.mp3"}, 0, {"Song.mp3"}, {"song.mp3"}, 0.0, false},
      // 1 of 32: 312.5 rounds away from zero to 313.
      {"halves round away from zero", plus({"m"}, numbered("s", 15)), plus({"m"}, numbered("c", 16)), 1,
       numbered("s", 15), numbered("c", 16), 3.13, false},
      {"left-out names on one side only",
       {"._Song.mp3", ".DS_Store", "Thumbs.db", "._", "Sub/.fseventsd", "desktop.ini", ".VolumeIcon.icns"},
       {"desktop.ini", ".VolumeIcon.icns"},
       2,
       {},
       {},
       100.0,
       true},
      // What a killed copy leaves is ours, never the user's; a name that only
      // resembles it is the user's.
      {"our temporary leftovers on either side",
       {"a.mp3", "Pop/.b.mp3.velmaris-tmp-0123456789abcdef"},
       {"a.mp3", ".a.mp3.velmaris-tmp-fedcba9876543210", ".a.mp3.velmaris-tmp-XYZ"},
       1,
       {},
       {".a.mp3.velmaris-tmp-XYZ"},
       50.0,
       false},
      // A killed move's half-made folder is ours with everything in it; a
      // folder whose name only resembles it is the user's.
      {"our temporary folders on either side",
       {"Live/1.mp3", ".Live.velmaris-tmp-0123456789abcdef/1.mp3", ".Live.velmaris-tmp-0123456789abcdef/Deep/2.mp3"},
       {"Live/1.mp3", "Pop/.x.velmaris-tmp-fedcba9876543210/3.mp3", ".Live.velmaris-tmp-XYZ/1.mp3"},
       1,
       {},
       {".Live.velmaris-tmp-XYZ/1.mp3"},
       50.0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the whole temporary folder so no file from the previous case is counted; write_files
    // creates both roots again.
    std::filesystem::remove_all(temp_.path());
    write_files(temp_ / "source", c.source);
    write_files(temp_ / "clone", c.clone);
    auto result = validate();
    ASSERT_OK(result);
    EXPECT_EQ(result->matching_files, c.matching);
    // The lists are sorted on both sides, since only their contents are checked, not their order.
    Paths missing = result->missing_from_clone;
    Paths extra = result->extra_on_clone;
    std::sort(missing.begin(), missing.end());
    std::sort(extra.begin(), extra.end());
    Paths expected_missing = c.missing;
    Paths expected_extra = c.extra;
    std::sort(expected_missing.begin(), expected_missing.end());
    std::sort(expected_extra.begin(), expected_extra.end());
    EXPECT_EQ(missing, expected_missing);
    EXPECT_EQ(extra, expected_extra);
    EXPECT_DOUBLE_EQ(result->match_percentage, c.percentage);
    EXPECT_EQ(result->is_identical, c.identical);
  }
}

// 19,999 of 20,000 reads 100.0 once rounded, but is not identical.
TEST(CompareListings, OneExtraAmongTwentyThousandIsNotIdentical) {
  PathList source;
  PathList clone;
  for (const std::string& relative : numbered("Pop/f", 19999)) {
    source.add(relative);
    clone.add(relative);
  }
  clone.add("extra");
  CloneValidation result;
  compare_listings(std::move(source), std::move(clone), result);
  EXPECT_EQ(result.matching_files, 19999u);
  // Exact equality holds because 9999.5 hundredths rounds away from zero to 10000.
  EXPECT_EQ(result.match_percentage, 100.0);
  // Identity rests on the lists, not on the figure: the one extra path keeps it false.
  EXPECT_FALSE(result.is_identical);
  EXPECT_EQ(result.extra_on_clone, Paths{"extra"});
}

TEST_F(CloneValidationTest, ListsRegularFilesWithoutFollowingLinks) {
  const path root = temp_ / "tree";
  write_files(root, {"a.mp3", "Pop/b.mp3", ".Trashes/c.mp3", ".hidden/d.mp3"});
  std::filesystem::create_symlink("a.mp3", root / "link-to-file");
  std::filesystem::create_symlink("Pop", root / "link-to-folder");
  // A link back to the root would loop forever if links were followed.
  std::filesystem::create_symlink("..", root / "Pop" / "back");
  // A named pipe is neither a regular file nor a link; it must not appear in the listing.
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);
  // The name holds a byte that is not valid UTF-8. The listing gives it with that byte replaced by
  // EF BF BD, the UTF-8 form of U+FFFD.
  write_test_file(root / std::string("bad\xff.mp3"), "x");

  // Hidden folders such as .Trashes are listed here; the links to a file and to a folder, and the
  // pipe, are not.
  EXPECT_EQ(listed(list_relative_files(fs::PosixFileSystem::instance(), root)),
            (Paths{".Trashes/c.mp3", ".hidden/d.mp3", "Pop/b.mp3", "a.mp3", "bad\xEF\xBF\xBD.mp3"}));
  // A root that is itself a file gives one empty path; so does a link to one.
  std::filesystem::create_symlink(root / "a.mp3", temp_ / "link-root");
  EXPECT_EQ(listed(list_relative_files(fs::PosixFileSystem::instance(), root / "a.mp3")), Paths{""});
  EXPECT_EQ(listed(list_relative_files(fs::PosixFileSystem::instance(), temp_ / "link-root")), Paths{""});
}

TEST_F(CloneValidationTest, CountsCoverEveryPathWhileListsAreCut) {
  write_files(temp_ / "source", numbered("song", 300));
  write_files(temp_ / "clone", {});
  auto result = validate();
  ASSERT_OK(result);
  EXPECT_EQ(result->source_file_count, 300u);
  EXPECT_EQ(result->clone_file_count, 0u);
  // All 300 source files are missing, yet the list holds only 200 of them. With 0 of 300 matching,
  // the percentage is 0.0.
  EXPECT_EQ(result->missing_from_clone.size(), 200u);
  EXPECT_EQ(result->match_percentage, 0.0);
}

TEST_F(CloneValidationTest, MissingRootsAreNamedSourceFirst) {
  // With neither root present, the source is named first; once the source exists, the missing
  // clone is reported.
  EXPECT_ERR(validate(), "Source path does not exist");
  std::filesystem::create_directories(temp_ / "source");
  EXPECT_ERR(validate(), "Clone path does not exist");
}

}  // namespace
}  // namespace velmaris::sync
