/*
 * drive_name_of names a drive by the last real component of its path. Trailing slashes and "."
 * components are ignored. An empty path, a root-only path, a path ending in "..", or a name that
 * is not valid UTF-8 gives "Unknown Drive". Spaces and names such as "..." or ".hidden" are kept
 * as they are. last_path_component returns raw bytes, and nullopt when there is no component.
 */
#include "scanner/walker/drive_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/file_names.h"

namespace velmaris::scanner {
namespace {

TEST(DriveNameTest, Cases) {
  // ".." is not resolved against its parent: "/Volumes/DJ/.." gives "Unknown Drive", not
  // "Volumes".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/Volumes/DJ", "DJ"},
      {"/Volumes/DJ/", "DJ"},
      {"/Volumes/DJ//", "DJ"},
      {"/Volumes/DJ/.", "DJ"},
      {"/Volumes/DJ/./", "DJ"},
      {"/", "Unknown Drive"},
      {"//", "Unknown Drive"},
      {"", "Unknown Drive"},
      {".", "Unknown Drive"},
      {"./", "Unknown Drive"},
      {"..", "Unknown Drive"},
      {"/Volumes/DJ/..", "Unknown Drive"},
      {"/Volumes/DJ/../", "Unknown Drive"},
      {"relative/Music", "Music"},
      {"Music", "Music"},
      {"/media/...", "..."},
      {"/media/.hidden", ".hidden"},
      {"/media/M\u00fasica-2024", "M\u00fasica-2024"},
      {"/media/bad\xff", "Unknown Drive"},
      {"/media/ Spaced ", " Spaced "},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(drive_name_of(path), name);
  }
}

TEST(DriveNameTest, LastComponentKeepsRawBytes) {
  // Invalid bytes survive here. Only drive_name_of turns "bad\xff" into "Unknown Drive".
  EXPECT_EQ(text::last_path_component("/media/bad\xff/"), "bad\xff");
  EXPECT_EQ(text::last_path_component("/"), std::nullopt);
}

}  // namespace
}  // namespace velmaris::scanner
