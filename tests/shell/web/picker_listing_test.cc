/*
 * Tests the folder picker: listing a folder, finding the places to start from, making a new
 * folder, and the JSON for each. Everything runs against a FaultInjectingFileSystem, which can
 * fail a chosen operation on a path and counts the operations made. SetUp builds a folder of
 * mixed-case names, dot entries, a name that is not valid UTF-8, a symlink to a folder and a
 * dangling symlink. A listing puts folders first, then everything else, each group in byte order.
 */
#include "shell/web/picker_listing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::shell::web {
namespace {

using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

// "name/" for a folder, "name" for anything else, "!" appended when unusable.
std::vector<std::string> shown(const PickerListing& listing) {
  std::vector<std::string> names;
  for (const PickerEntry& entry : listing.entries) {
    names.push_back(entry.name + (entry.folder ? "/" : "") + (entry.usable ? "" : "!"));
  }
  return names;
}

class PickerListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ / "Zebra");
    std::filesystem::create_directories(root_ / "alpha");
    std::filesystem::create_directories(root_ / ".trash");
    std::filesystem::create_directories(root_ / "Émile");
    write_test_file(root_ / "b.mp3", "");
    write_test_file(root_ / "B.cdg", "");
    write_test_file(root_ / ".hidden.txt", "");
    // The literal is split after "\xff" because a hex escape would otherwise run on into the hex
    // letters of "bad".
    write_test_file(root_ /
                        "\xff"
                        "bad.mp3",
                    "");
    // The link to a folder is listed as a folder; the dangling link is listed as a plain entry.
    std::filesystem::create_directory_symlink(root_ / "alpha", root_ / "link to alpha");
    std::filesystem::create_symlink(root_ / "gone", root_ / "dangling");
  }

  TempFolder root_;
  fs::FaultInjectingFileSystem file_system_;
};

// Byte order puts uppercase before lowercase and the multi-byte "Émile" after the ASCII names. Dot
// entries appear only when hidden is true. The name with the bad byte is shown with that byte
// replaced and marked unusable with "!".
TEST_F(PickerListingTest, FoldersComeFirstAndNamesInByteOrder) {
  const struct {
    bool hidden;
    std::vector<std::string> names;
  } cases[] = {
      {false,
       {"Zebra/", "alpha/", "link to alpha/", "Émile/", "B.cdg", "b.mp3", "dangling",
        "\xEF\xBF\xBD"
        "bad.mp3!"}},
      {true,
       {".trash/", "Zebra/", "alpha/", "link to alpha/", "Émile/", ".hidden.txt", "B.cdg", "b.mp3", "dangling",
        "\xEF\xBF\xBD"
        "bad.mp3!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hidden);
    Result<PickerListing> listing = list_picker_folder(file_system_, root_.path().string(), c.hidden);
    ASSERT_OK(listing);
    EXPECT_EQ(listing->path, root_.path().string());
    EXPECT_EQ(shown(*listing), c.names);
  }
}

TEST_F(PickerListingTest, ThePathIsMadeLexicallyNormal) {
  const std::string root = root_.path().string();
  // A "..", a doubled slash, a trailing "." and a trailing slash are all removed lexically, giving
  // root/Zebra, which is empty.
  for (const std::string& asked : {root + "/alpha/../Zebra/", root + "//Zebra/.", root + "/Zebra"}) {
    SCOPED_TRACE(asked);
    Result<PickerListing> listing = list_picker_folder(file_system_, asked, false);
    ASSERT_OK(listing);
    EXPECT_EQ(listing->path, root + "/Zebra");
    EXPECT_TRUE(listing->entries.empty());
  }
  // A ".." above the root stays at "/".
  Result<PickerListing> top = list_picker_folder(file_system_, "/..", false);
  ASSERT_OK(top);
  EXPECT_EQ(top->path, "/");
}

TEST_F(PickerListingTest, FailuresReadAsTheSystemDescribesThem) {
  // Only listing alpha fails, with EACCES, although the folder really exists.
  file_system_.fail_path(fs::FsOp::kListFolder, root_ / "alpha", EACCES);
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {(root_ / "b.mp3").string(), "Not a directory"},
      {(root_ / "missing").string(), "No such file or directory"},
      {(root_ / "alpha").string(), "Permission denied"},
      {"Music", "Not an absolute path"},
      {"", "Not an absolute path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Result<PickerListing> listing = list_picker_folder(file_system_, c.path, false);
    ASSERT_FALSE(listing);
    EXPECT_EQ(listing.error(), c.error);
  }
}

TEST_F(PickerListingTest, PlacesAreHomeAndTheVolumeRootsThatExist) {
  // HOME is set for this process, so it is restored right after the call, or unset if it had no
  // value, to keep other tests unaffected.
  const char* saved = std::getenv("HOME");
  const std::string saved_home = saved == nullptr ? "" : saved;
  ::setenv("HOME", root_.path().c_str(), 1);
  const PickerPlaces places = picker_places(file_system_);
  if (saved == nullptr)
    ::unsetenv("HOME");
  else
    ::setenv("HOME", saved_home.c_str(), 1);

  EXPECT_EQ(places.home, root_.path().string());
  std::vector<std::string> expected;
  // The expected volumes are those of these candidate roots that exist on the machine running the
  // test, in this order.
  for (const char* root : {"/Volumes", "/media", "/run/media", "/mnt"}) {
    if (std::filesystem::is_directory(root)) expected.emplace_back(root);
  }
  EXPECT_EQ(places.volumes, expected);
  EXPECT_EQ(picker_places_json({"/home/dj", {"/media"}}), R"({"home":"/home/dj","volumes":["/media"]})");
}

TEST_F(PickerListingTest, NewFolderIsMadeInTheFolderShownAndNothingIsReplaced) {
  const std::string root = root_.path().string();
  // The parent is normalized before the name is joined to it, just as listing paths are.
  Result<std::string> made = make_picker_folder(file_system_, root + "/alpha/../Zebra/", "New Backups");
  ASSERT_OK(made);
  EXPECT_EQ(*made, root + "/Zebra/New Backups");
  EXPECT_TRUE(std::filesystem::is_directory(*made));
  // Exactly one create operation was made.
  EXPECT_EQ(file_system_.count(fs::FsOp::kCreateFolder), 1);

  // Names kept exactly: spaces and text of any script are one component.
  ASSERT_OK(make_picker_folder(file_system_, root, " Émile  2 "));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / " Émile  2 "));
}

TEST_F(PickerListingTest, NewFolderRefusesABadNameOrATakenOneAndSaysWhy) {
  // Only creating Zebra/Locked fails, with EACCES.
  file_system_.fail_path(fs::FsOp::kCreateFolder, root_ / "Zebra" / "Locked", EACCES);
  const std::string root = root_.path().string();
  const struct {
    std::string parent;
    std::string name;
    std::string error;
  } cases[] = {
      {root, "", "Enter a name for the new folder"},
      {root, ".", "\".\" cannot be a folder name"},
      {root, "..", "\"..\" cannot be a folder name"},
      {root, "a/b", "A folder name cannot contain \"/\""},
      {root, "/", "A folder name cannot contain \"/\""},
      {root, std::string("a\0b", 3), "A folder name cannot contain a NUL character"},
      {root, "bad\xff", "A folder name must be valid text"},
      {"Music", "New", "Not an absolute path"},
      {root, "alpha", "A file or folder named \"alpha\" already exists"},
      {root, "b.mp3", "A file or folder named \"b.mp3\" already exists"},
      {root, "dangling", "A file or folder named \"dangling\" already exists"},
      {root + "/missing", "New", "No such file or directory"},
      {root + "/b.mp3", "New", "Not a directory"},
      {root + "/Zebra", "Locked", "Permission denied"},
  };
  // Name checks and the absolute-path check come first. Names that are taken, missing or
  // unwritable parents, and the injected failure are only reported once the file system is asked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parent + " | " + c.name);
    Result<std::string> made = make_picker_folder(file_system_, c.parent, c.name);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), c.error);
  }
  // A refused name never reached the file system; what was there is as it was.
  EXPECT_EQ(file_system_.count(fs::FsOp::kCreateFolder), 6);
  EXPECT_TRUE(std::filesystem::is_regular_file(root_ / "b.mp3"));
  EXPECT_TRUE(std::filesystem::is_symlink(root_ / "dangling"));
  // Refusing the name "dangling" did not create the link's target either.
  EXPECT_FALSE(std::filesystem::exists(root_ / "gone"));
  EXPECT_EQ(picker_folder_json("/media/DJ/New"), R"({"path":"/media/DJ/New"})");
}

TEST(PickerListingJsonTest, WritesEachEntryWithItsKind) {
  // Each entry is given as name, then folder, then usable.
  const PickerListing listing{"/media/DJ",
                              {{"Karaoke", true, true}, {"a.mp3", false, true}, {"\xEF\xBF\xBD", false, false}}};
  EXPECT_EQ(picker_listing_json(listing),
            R"({"path":"/media/DJ","entries":[{"name":"Karaoke","folder":true,"usable":true},)"
            R"({"name":"a.mp3","folder":false,"usable":true},{"name":"�","folder":false,"usable":false}]})");
}

}  // namespace
}  // namespace velmaris::shell::web
