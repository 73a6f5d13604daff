/*
 * Tests the checks that keep organize operations within a drive. lies_below is a purely textual
 * comparison after lexical normalisation, and check_plain_name accepts exactly one path component.
 * DriveBounds, built from a file system and a drive path, judges a path by where it leads on disk
 * through check, check_any_spelling and check_contents. The fixture builds, inside a temp folder,
 * a drive holding a folder, a link to that folder and a link leading out, with a sibling whose
 * name begins with the drive's, so cases resolve through real links. FaultInjectingFileSystem
 * supplies failing realpath calls, and every error is compared by its full text.
 */
#include "organize/drive_bounds.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::organize {
namespace {

namespace stdfs = std::filesystem;
using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

// The base itself is never below itself, so "/Volumes/DJ/a/.." and "/Volumes/DJ/." normalise to
// the base and give false. "DJ2" shares the base's text but not its component. A relative
// candidate is not below an absolute base, and "../DJ/a" keeps its leading ".." above "DJ".
TEST(LiesBelow, ComparesWholeComponentsAfterLexicalNormalisation) {
  struct Case {
    const char* base;
    const char* candidate;
    bool below;
  };
  for (const Case& c : std::vector<Case>{{"/Volumes/DJ", "/Volumes/DJ/a", true},
                                         {"/Volumes/DJ/", "/Volumes/DJ//a/b", true},
                                         {"/Volumes/DJ", "/Volumes/DJ/./a", true},
                                         {"/Volumes/DJ", "/Volumes/DJ/a/../b", true},
                                         {"/Volumes/DJ", "/Volumes/DJ", false},
                                         {"/Volumes/DJ", "/Volumes/DJ/.", false},
                                         {"/Volumes/DJ", "/Volumes/DJ/a/..", false},
                                         {"/Volumes/DJ", "/Volumes/DJ2/a", false},
                                         {"/Volumes/DJ", "/Volumes/DJ/../x", false},
                                         {"/Volumes/DJ", "/Volumes/x", false},
                                         {"/Volumes/DJ", "Volumes/DJ/a", false},
                                         {"DJ", "../DJ/a", false}}) {
    // The trace joins base and candidate, so a failing row can be found among the dozen.
    SCOPED_TRACE(std::string(c.base) + " / " + c.candidate);
    EXPECT_EQ(lies_below(c.base, c.candidate), c.below);
  }
}

TEST(CheckPlainName, AcceptsOnlyOneComponent) {
  // Dots are allowed inside a single component: "...", ".hidden" and "a..b" each name one entry.
  for (const std::string& name : std::vector<std::string>{"Audio", "Music Videos", "...", ".hidden", "a..b"}) {
    SCOPED_TRACE(name);
    EXPECT_OK(check_plain_name(name));
  }
  for (const std::string& name :
       std::vector<std::string>{"", ".", "..", "a/b", "/", "../../OUT", "/Volumes/x", std::string("a\0b", 3)}) {
    SCOPED_TRACE(name);
    EXPECT_ERR(check_plain_name(name), "Not a plain name: " + name);
  }
}

// A drive with a folder inside, a link to it, a link leading out, and a
// folder beside the drive whose name begins with the drive's.
class DriveBoundsTest : public ::testing::Test {
 protected:
  // "DJ Drive2" sits beside "DJ Drive" and begins with its name, so a bare text-prefix test would
  // wrongly accept it.
  void SetUp() override {
    write_test_file(drive_ / "Inner" / "a.mp3", "in");
    write_test_file(temp_ / "Outside" / "secret.mp3", "out");
    write_test_file(temp_ / "DJ Drive2" / "b.mp3", "beside");
    // Shortcut points at Inner inside the drive, while link_out points at Outside, a sibling of
    // the drive.
    stdfs::create_directory_symlink(drive_ / "Inner", drive_ / "Shortcut");
    stdfs::create_directory_symlink(temp_ / "Outside", drive_ / "link_out");
  }
  // The path is joined as text, not with the path operator, so ".", ".." and trailing slashes
  // reach the checks exactly as written.
  std::string at(const std::string& relative) const { return drive_.string() + "/" + relative; }

  TempFolder temp_;
  // Members are initialised in declaration order, so drive_ can be built from temp_ only because
  // it is declared after it.
  const stdfs::path drive_ = temp_ / "DJ Drive";
  fs::FaultInjectingFileSystem file_system_;
};

// "link_out" itself passes because the link is an entry inside the drive, but
// "link_out/secret.mp3" fails because it resolves outside. "New/Deeper/x.mp3" passes although
// nothing below New exists yet. "New/../link_out/x.mp3" fails because, once New is made, its ".."
// leads back through the link.
TEST_F(DriveBoundsTest, ItemsStrictlyBelowTheDriveOnDiskPass) {
  const DriveBounds bounds(file_system_, drive_.string());
  struct Case {
    std::string label;
    std::string item;
    bool inside;
  };
  for (const Case& c : std::vector<Case>{
           {"a file inside", at("Inner/a.mp3"), true},
           {"a destination not made yet", at("New/Deeper/x.mp3"), true},
           {"through a link to a folder inside", at("Shortcut/a.mp3"), true},
           {"a link leading out, itself", at("link_out"), true},
           {"a dot component inside", at("./Inner/a.mp3"), true},
           {"the drive itself", drive_.string(), false},
           {"the drive with a trailing slash", drive_.string() + "/", false},
           {"the drive through a dot", at("."), false},
           {"climbing back to the drive", at("Inner/.."), false},
           {"../ out of the drive", at("../Outside/secret.mp3"), false},
           {"an absolute path outside", (temp_ / "Outside" / "secret.mp3").string(), false},
           {"a sibling sharing the drive's name", (temp_ / "DJ Drive2" / "b.mp3").string(), false},
           {"through a link leading out", at("link_out/secret.mp3"), false},
           {"not made yet, through a link leading out", at("link_out/New Folder/x"), false},
           {"through a link, then up and out", at("link_out/../Outside/secret.mp3"), false},
           // Once "New" is made, its ".." leads to the drive and on through
           // the link: the text says the drive, the disk says elsewhere.
           {"up from a folder not made yet, then through a link", at("New/../link_out/x.mp3"), false},
           {"up from a folder not made yet, staying inside", at("New/../Inner/x.mp3"), false},
           {"a relative path", "DJ Drive/Inner/a.mp3", false},
       }) {
    SCOPED_TRACE(c.label + ": " + c.item);
    if (c.inside) {
      // Every case expects one of two outcomes: success, or the error "Outside the drive: "
      // followed by the item.
      EXPECT_OK(bounds.check(c.item));
    } else {
      EXPECT_ERR(bounds.check(c.item), "Outside the drive: " + c.item);
    }
  }
}

// A path spelt through another way to the drive (a link to it, the drive's
// own path when a link was given) is judged by where it leads; one spelt
// through the path given is judged as check() judges it.
TEST_F(DriveBoundsTest, AnySpellingOfTheDriveIsJudgedByWhereItLeads) {
  const stdfs::path alias = temp_ / "Alias";
  // Alias is a second spelling of the drive: a directory link to it from the temp folder.
  stdfs::create_directory_symlink(drive_, alias);
  stdfs::create_directories(temp_ / "x");
  // One bounds object is given the alias and the other the real path, so each case tests a
  // spelling the bounds were not built from.
  const DriveBounds through_alias(file_system_, alias.string());
  const DriveBounds through_path(file_system_, drive_.string());
  struct Case {
    const DriveBounds& bounds;
    std::string item;
    bool inside;
  };
  for (const Case& c : std::vector<Case>{
           {through_alias, at("Inner/a.mp3"), true},
           {through_alias, at("New/Deeper/x.mp3"), true},
           {through_alias, at("Shortcut/a.mp3"), true},
           {through_path, (alias / "Inner" / "a.mp3").string(), true},
           {through_path, (temp_ / "x" / ".." / "DJ Drive" / "a.mp3").string(), true},
           {through_alias, drive_.string(), false},
           {through_alias, drive_.string() + "/", false},
           {through_path, alias.string(), false},
           {through_path, (alias / "link_out" / "secret.mp3").string(), false},
           {through_path, (alias / ".." / "Outside" / "secret.mp3").string(), false},
           {through_path, (alias / "New" / ".." / "link_out" / "x.mp3").string(), false},
           {through_path, (temp_ / "DJ Drive2" / "b.mp3").string(), false},
           {through_alias, "DJ Drive/Inner/a.mp3", false},
       }) {
    SCOPED_TRACE(c.item);
    if (c.inside) {
      EXPECT_OK(c.bounds.check_any_spelling(c.item));
    } else {
      EXPECT_ERR(c.bounds.check_any_spelling(c.item), "Outside the drive: " + c.item);
    }
  }
  // An item ending in ".." is refused by its name even when check_any_spelling would resolve it to
  // a folder inside.
  EXPECT_ERR(through_path.check_any_spelling((alias / "Inner" / "..").string()),
             "Not a plain name: " + (alias / "Inner" / "..").string());
}

// An item ending in "." or ".." is the folder above it (or the one above
// that): through a link, the drive itself or what holds it. Whatever it
// leads to, it is refused by its name, and a path too long to be resolved
// is told apart from one leading out.
TEST_F(DriveBoundsTest, ItemsEndingInDotsOrTooLongAreRefusedByTheirOwnText) {
  stdfs::create_directories(drive_ / "sub");
  // toDrive is a link back to the drive, so "sub/toDrive/." names the drive itself and
  // "sub/toDrive/.." names what holds it.
  stdfs::create_directory_symlink(drive_, drive_ / "sub" / "toDrive");
  std::string deep = at("Inner");
  while (deep.size() < PATH_MAX) deep += "/" + std::string(250, 'n');
  // This is a single component one byte longer than NAME_MAX.
  const std::string overlong(NAME_MAX + 1, 'o');
  const DriveBounds bounds(file_system_, drive_.string());
  struct Case {
    std::string label;
    std::string item;
    std::string error;  // empty: inside
  };
  for (const Case& c : std::vector<Case>{
           {"a dot inside the path", at("Inner/./a.mp3"), ""},
           {"a folder inside, then /.", at("Inner/."), "Not a plain name: " + at("Inner/.")},
           {"a folder inside, then /./", at("Inner/./"), "Not a plain name: " + at("Inner/./")},
           {"a link to the drive, then /.", at("sub/toDrive/."), "Not a plain name: " + at("sub/toDrive/.")},
           {"a link to the drive, then /..", at("sub/toDrive/.."), "Not a plain name: " + at("sub/toDrive/..")},
           {"a folder not made yet, then /..", at("New/sub/.."), "Not a plain name: " + at("New/sub/..")},
           {"PATH_MAX bytes and more", deep, "Path too long: " + deep},
           {"below a name longer than NAME_MAX", at(overlong + "/a.mp3"), "Path too long: " + at(overlong + "/a.mp3")},
           {"too long and outside by its text", at("../Outside/" + overlong),
            "Outside the drive: " + at("../Outside/" + overlong)},
       }) {
    SCOPED_TRACE(c.label);
    // An empty expected error means the item is inside; only the first case has one.
    if (c.error.empty()) {
      EXPECT_OK(bounds.check(c.item));
    } else {
      EXPECT_ERR(bounds.check(c.item), c.error);
      // check_contents gives the same refusal and text as check for each of these items.
      EXPECT_ERR(bounds.check_contents(c.item), c.error);
      // is_outside_error returns true for every error text here: "Not a plain name: ", "Path too
      // long: " and "Outside the drive: ".
      EXPECT_TRUE(DriveBounds::is_outside_error(c.error));
    }
  }
}

TEST_F(DriveBoundsTest, ContentsAreJudgedWhereTheFolderLeads) {
  const DriveBounds bounds(file_system_, drive_.string());
  // Shortcut's contents pass because the link leads to Inner. link_out's contents lead outside,
  // and the drive's own contents are refused by check_contents.
  EXPECT_OK(bounds.check_contents(at("Inner")));
  EXPECT_OK(bounds.check_contents(at("Shortcut")));
  EXPECT_ERR(bounds.check_contents(at("link_out")), "Outside the drive: " + at("link_out"));
  EXPECT_ERR(bounds.check_contents(drive_.string()), "Outside the drive: " + drive_.string());
}

TEST_F(DriveBoundsTest, ADriveThatCannotBeResolvedBoundsNothing) {
  // "Unplugged" does not exist. A drive that cannot be resolved accepts nothing, even a path spelt
  // directly below it.
  const DriveBounds unplugged(file_system_, (temp_ / "Unplugged").string());
  EXPECT_ERR(unplugged.check((temp_ / "Unplugged" / "a.mp3").string()),
             "Outside the drive: " + (temp_ / "Unplugged" / "a.mp3").string());

  // Resolving Inner now fails with EACCES. A file below Inner is refused, while Inner itself still
  // passes check.
  file_system_.fail_path(fs::FsOp::kRealPath, drive_ / "Inner", EACCES);
  const DriveBounds bounds(file_system_, drive_.string());
  // A folder that cannot be resolved is not known to be inside.
  EXPECT_ERR(bounds.check(at("Inner/a.mp3")), "Outside the drive: " + at("Inner/a.mp3"));
  EXPECT_OK(bounds.check(at("Inner")));
}

}  // namespace
}  // namespace velmaris::organize
