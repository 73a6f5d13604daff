/*
 * Tests get_type_folder_breakdown. For one scan of a drive and one media type, it groups the
 * scan's non-corrupt files of that type by the first folder below the drive path. Each entry gives
 * the folder's name, path, file count and byte total. Each test stores rows through the
 * OrganizeTest fixture, calls the function and compares the entries it returns: the fullest entry
 * comes first, and entries that tie are compared after sorting by name. The last tests check that
 * unmatched types give an empty list and how database faults surface.
 */
#include "organize/analysis/type_folder_breakdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "organize/analysis/organize_test_fixture.h"

namespace velmaris::organize {
namespace {

class TypeFolderBreakdownTest : public OrganizeTest {
 protected:
  // The entries sorted by folder name, so that equal counts compare whatever
  // their order.
  static std::vector<TypeFolderEntry> by_name(std::vector<TypeFolderEntry> entries) {
    // The vector is taken by value, so the caller's result keeps the order the function returned.
    std::sort(entries.begin(), entries.end(),
              [](const TypeFolderEntry& a, const TypeFolderEntry& b) { return a.folder_name < b.folder_name; });
    return entries;
  }
};

void expect_entry(const TypeFolderEntry& entry, const std::string& name, const std::string& path, std::uint64_t files,
                  std::uint64_t bytes) {
  // The trace carries the expected folder name, so a failed field check shows which entry it came
  // from.
  SCOPED_TRACE(name);
  EXPECT_EQ(entry.folder_name, name);
  EXPECT_EQ(entry.folder_path, path);
  EXPECT_EQ(entry.file_count, files);
  EXPECT_EQ(entry.total_bytes, bytes);
}

// Karaoke holds a.zip (10) and c.zip (20), giving 2 files and 30 bytes. The corrupt bad.zip and
// its 1000 bytes are left out, and song.mp3 is audio. The other entries are root.zip as "(root)"
// with 3 bytes, Pop with 5 bytes, and /Elsewhere/x.zip, which gets an entry with an empty name and
// path "/Volumes/GIG/".
TEST_F(TypeFolderBreakdownTest, CountsNonCorruptFilesUnderEachTopLevelFolder) {
  StoredFile corrupt = file("/Volumes/GIG/Karaoke/C/bad.zip", "karaoke", 1000);
  corrupt.corrupt = true;
  store("/Volumes/GIG",
        {
            file("/Volumes/GIG/Karaoke/A/a.zip", "karaoke", 10), file("/Volumes/GIG/Pop/b.zip", "karaoke", 5),
            file("/Volumes/GIG/Karaoke/B/C/c.zip", "karaoke", 20), corrupt, file("/Volumes/GIG/root.zip", "karaoke", 3),
            file("/Volumes/GIG/Karaoke/song.mp3", "audio", 7),
            file("/Elsewhere/x.zip", "karaoke", 1),  // not below the drive path
        });
  Result<std::vector<TypeFolderEntry>> entries = get_type_folder_breakdown(kScan, kDrive, "karaoke");
  ASSERT_OK(entries);
  ASSERT_EQ(entries->size(), 4u);
  expect_entry((*entries)[0], "Karaoke", "/Volumes/GIG/Karaoke", 2, 30);  // the fullest first
  // The last three entries hold one file each, so their order is open and they are sorted first.
  // By bytes "" sorts before "(root)", which sorts before "Pop".
  const std::vector<TypeFolderEntry> rest = by_name({entries->begin() + 1, entries->end()});
  expect_entry(rest[0], "", "/Volumes/GIG/", 1, 1);
  expect_entry(rest[1], "(root)", "/Volumes/GIG", 1, 3);
  expect_entry(rest[2], "Pop", "/Volumes/GIG/Pop", 1, 5);
}

TEST_F(TypeFolderBreakdownTest, DrivePathWithTrailingSlash) {
  // With drive path "/", /b.mp3 is at the root, so it becomes "(root)" with path "/". Music's path
  // is the drive path, a slash and the name, with no trimming: "//Music".
  store("/", {file("/Music/a.mp3", "audio", 4), file("/b.mp3", "audio", 6)});
  Result<std::vector<TypeFolderEntry>> entries = get_type_folder_breakdown(kScan, kDrive, "audio");
  ASSERT_OK(entries);
  const std::vector<TypeFolderEntry> sorted = by_name(*entries);
  ASSERT_EQ(sorted.size(), 2u);
  expect_entry(sorted[0], "(root)", "/", 1, 6);
  expect_entry(sorted[1], "Music", "//Music", 1, 4);
}

TEST_F(TypeFolderBreakdownTest, UnknownTypesGiveNoEntries) {
  store("/Volumes/GIG", {file("/Volumes/GIG/Karaoke/a.zip", "karaoke")});
  // The type must match exactly. "Karaoke" differs only in case from the stored "karaoke", and
  // "video" and "" match no row. Each result succeeds but is empty.
  for (const char* type : {"Karaoke", "video", ""}) {
    SCOPED_TRACE(type);
    Result<std::vector<TypeFolderEntry>> entries = get_type_folder_breakdown(kScan, kDrive, type);
    ASSERT_OK(entries);
    EXPECT_TRUE(entries->empty());
  }
}

TEST_F(TypeFolderBreakdownTest, FailuresOfTheDatabase) {
  EXPECT_ERR(get_type_folder_breakdown("no-such-scan", kDrive, "audio"), "Scan not found: Query returned no rows");

  // A row with a bad column is passed over.
  store("/Volumes/GIG", {file("/Volumes/GIG/Music/a.mp3", "audio", 4)});
  // The size_bytes value 'big' is text in a numeric column, so this row is skipped and the count
  // stays at 1.
  exec_on(kDrive,
          "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
          " VALUES ('x', 'scan-1', 'b.mp3', '/Volumes/GIG/Music/b.mp3', 'mp3', 'big', 'audio')");
  Result<std::vector<TypeFolderEntry>> entries = get_type_folder_breakdown(kScan, kDrive, "audio");
  ASSERT_OK(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].file_count, 1u);

  // A failing step is an error, never a shortened list.
  break_file_rows(kDrive);
  // Once the file rows are broken, the whole call fails with a "Query error: " text rather than
  // returning the rows it could read.
  Result<std::vector<TypeFolderEntry>> broken = get_type_folder_breakdown(kScan, kDrive, "audio");
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().starts_with("Query error: ")) << broken.error();
}

}  // namespace
}  // namespace velmaris::organize
