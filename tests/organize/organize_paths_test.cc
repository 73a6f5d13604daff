/*
 * Tests pure string helpers on slash-separated paths: parent_folder, last_component,
 * component_count, top_level_folder, relative_folder and junk_root. Each test runs a table of
 * inputs and expected outputs, with a trace naming the input, and none touches the disk.
 */
#include "organize/organize_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace velmaris::organize {
namespace {

// A trailing slash is ignored, so "/Volumes/GIG/" has parent "/Volumes" and last component "GIG".
// A doubled slash is kept inside the parent. A path with no slash, or "/", has no parent, and "/"
// has an empty last component.
TEST(OrganizePathsTest, ParentFolderAndLastComponent) {
  const struct {
    std::string_view path;
    std::optional<std::string_view> parent;
    std::string_view last;
  } cases[] = {
      {"/Volumes/GIG/Karaoke/a.zip", "/Volumes/GIG/Karaoke", "a.zip"},
      {"/a.mp3", "/", "a.mp3"},
      {"/Volumes/GIG/", "/Volumes", "GIG"},
      {"/Volumes//GIG/a.mp3", "/Volumes//GIG", "a.mp3"},
      {"a.mp3", std::nullopt, "a.mp3"},
      {"/", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(parent_folder(c.path), c.parent);
    EXPECT_EQ(last_component(c.path), c.last);
  }
}

TEST(OrganizePathsTest, ComponentCountIgnoresRootAndTrailingSlash) {
  const struct {
    std::string_view path;
    std::int64_t count;
  } cases[] = {{"/", 0}, {"/Volumes/GIG", 2}, {"/Volumes/GIG/", 2}, {"/Volumes//GIG", 2}, {"imported", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(component_count(c.path), c.count);
  }
}

// top_level_folder works on text. "/Volumes/GIGA/..." under "/Volumes/GIG" gives "A", the rest of
// a plain prefix cut up to the next slash. A path outside the drive, "/Other/Pop/b.mp3", gives its
// own first component, and the drive path itself gives "".
TEST(OrganizePathsTest, TopLevelFolderBelowTheDrivePath) {
  const struct {
    std::string_view path;
    std::string_view drive;
    std::string_view folder;
  } cases[] = {
      {"/Volumes/GIG/Karaoke/A/b.zip", "/Volumes/GIG", "Karaoke"},
      {"/Volumes/GIG/clip.mp4", "/Volumes/GIG", "clip.mp4"},  // a file at the root names itself
      {"/Volumes/GIG/Karaoke/b.zip", "/Volumes/GIG/", "Karaoke"},
      {"/Volumes/GIGA/Pop/b.mp3", "/Volumes/GIG", "A"},  // a plain text prefix
      {"/Other/Pop/b.mp3", "/Volumes/GIG", "Other"},
      {"/Volumes/GIG", "/Volumes/GIG", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(top_level_folder(c.path, c.drive), c.folder);
  }
}

TEST(OrganizePathsTest, RelativeFolderComparesWholeComponents) {
  const struct {
    std::string_view folder;
    std::string_view base;
    std::optional<std::string_view> relative;
  } cases[] = {
      {"/Volumes/GIG/Edits/Clean", "/Volumes/GIG", "Edits/Clean"},
      {"/Volumes/GIG", "/Volumes/GIG", ""},
      {"/Volumes/GIG/Edits", "/Volumes/GIG/", "Edits"},
      {"/Edits", "/", "Edits"},
      {"/Volumes/GIGA/Edits", "/Volumes/GIG", std::nullopt},
      {"/Volumes", "/Volumes/GIG", std::nullopt},
      {"Volumes/GIG/x", "/Volumes/GIG", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(relative_folder(c.folder, c.base), c.relative);
  }
}

TEST(OrganizePathsTest, JunkRootEndsAtTheFolderHoldingThePattern) {
  const struct {
    std::string_view path;
    std::string_view pattern;
    std::string_view root;
  } cases[] = {
      {"/Volumes/GIG/$RECYCLE.BIN/S-1-5/a.mp3", "$RECYCLE.BIN", "/Volumes/GIG/$RECYCLE.BIN"},
      {"/Volumes/GIG/old.Trashes2/a.mp3", ".Trashes", "/Volumes/GIG/old.Trashes2"},
      {"/Volumes/GIG/x.fseventsd", ".fseventsd", "/Volumes/GIG/x.fseventsd"},
      {"/a/.Trashes/b/.Trashes/c", ".Trashes", "/a/.Trashes"},  // the first occurrence
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(junk_root(c.path, c.pattern), c.root);
  }
}

}  // namespace
}  // namespace velmaris::organize
