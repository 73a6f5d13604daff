/*
 * Checks export_drive_profile end to end. Each test stores a scan in a drive's profile database
 * through the fixture, exports it with run_export into the temporary out_ folder, and then
 * compares three things: the returned path, the exact JSON text, and what is left in the folder.
 * The cases cover the byte-for-byte layout, the empty-array form, error texts for bad scans and
 * bad paths, and the default desktop path. A fault-injecting file system shows that a failure at
 * any open, write, sync or rename leaves an earlier export at the path untouched and no temporary
 * file behind.
 */
#include "profiles/profile_export.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/os_error.h"
#include "profile_exchange_fixture.h"
#include "profiles/exported_profile.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::profiles {
namespace {

using testing::read_test_file;
using testing::write_test_file;

// Sends every export through the real POSIX file system and the fixture's clock. Only the
// fault-injection test calls export_drive_profile itself, so that it can pass its own file system.
class ProfileExportTest : public ProfileExchangeTest {
 protected:
  Result<std::string> run_export(const std::string& scan_id, const std::string& drive_name, const std::string& output) {
    return export_drive_profile(scan_id, drive_name, output, clock_, fs::PosixFileSystem::instance());
  }
};

TEST_F(ProfileExportTest, WritesTheExactLayout) {
  const db::ScanFileRow tagged = tagged_file();
  const db::ScanFileRow plain = plain_file();
  // This row's size is forced to -5 in the database below. The expected text has no broken.mp3, so
  // a file row that fails to read is left out of the array instead of failing the export.
  db::ScanFileRow negative{.filename = "broken.mp3",
                           .path = "/media/DJ/broken.mp3",
                           .extension = "mp3",
                           .size_bytes = 5,
                           .media_type = "audio"};
  // The stored count of 3 is what the export writes as total_files, even though only two rows
  // reach the array. The header count is therefore the scan's stored value, not a recount of the
  // rows written.
  store_scan("DJ", "s1", {tagged, negative, plain}, 3);
  set_scanned_at("DJ", "s1", "2025-03-01 20:15:00");
  {
    db::Connection db = open_file(profiles() / "DJ.db");
    // The stored drive_name is changed, yet the output still says "DJ", the name the export was
    // asked for. visual_count and other_count are set but never appear, because the document
    // carries only the karaoke, music video and audio counts.
    exec(db,
         "UPDATE scans SET drive_name = 'Stored Name', total_size_bytes = 73400325, karaoke_count = 1, "
         "music_video_count = 0, audio_count = 1, "
         "visual_count = 9, other_count = 1; UPDATE media_files SET size_bytes = -5 WHERE filename = 'broken.mp3'");
  }

  const std::string output = (out_ / "dj.json").string();
  Result<std::string> written = run_export("s1", "DJ", output);
  ASSERT_OK(written);
  EXPECT_EQ(*written, output);
  EXPECT_EQ(read_test_file(output),
            "{\n"
            "  \"version\": \"1.0\",\n"
            "  \"drive_name\": \"DJ\",\n"
            "  \"scan_id\": \"s1\",\n"
            "  \"total_files\": 3,\n"
            "  \"total_size_bytes\": 73400325,\n"
            "  \"karaoke_count\": 1,\n"
            "  \"music_video_count\": 0,\n"
            "  \"audio_count\": 1,\n"
            "  \"scanned_at\": \"2025-03-01 20:15:00\",\n"
            "  \"exported_at\": \"2025-03-14T09:30:05.500+00:00\",\n"
            "  \"files\": [\n"
            "    {\n"
            "      \"filename\": \"SC8125-01 - Queen - Bohemian \\\"Rhapsody\\\".mp4\",\n"
            "      \"extension\": \"mp4\",\n"
            "      \"size_bytes\": 73400320,\n"
            "      \"media_type\": \"karaoke\",\n"
            "      \"artist\": \"Queen\",\n"
            "      \"title\": \"Bohemian \\\"Rhapsody\\\"\\\\ caf\xC3\xA9\\u0001\",\n"
            "      \"brand\": \"SC\"\n"
            "    },\n"
            "    {\n"
            "      \"filename\": \"notes.txt\",\n"
            "      \"extension\": \"txt\",\n"
            "      \"size_bytes\": 0,\n"
            "      \"media_type\": \"other\",\n"
            "      \"artist\": null,\n"
            "      \"title\": null,\n"
            "      \"brand\": null\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(folder_names(out_.path()), std::vector<std::string>{"dj.json"});  // no temporary file left
}

// With no rows, the files member is written as "[]" on its own member line instead of as an opened
// array with an empty body.
TEST_F(ProfileExportTest, AScanWithoutFilesHasAnEmptyArrayOnTheMemberLine) {
  store_scan("DJ", "s1", {}, 0);
  set_scanned_at("DJ", "s1", "2025-03-01 20:15:00");
  // Moving the clock back 500 ms lands on a whole second. exported_at then has no fractional part
  // at all, unlike the ".500" form in the layout test.
  clock_.set(export_time() - std::chrono::milliseconds(500));
  const std::string output = (out_ / "empty.json").string();
  ASSERT_OK(run_export("s1", "DJ", output));
  EXPECT_EQ(read_test_file(output),
            "{\n  \"version\": \"1.0\",\n  \"drive_name\": \"DJ\",\n  \"scan_id\": \"s1\",\n  \"total_files\": 0,\n"
            "  \"total_size_bytes\": 0,\n  \"karaoke_count\": 0,\n  \"music_video_count\": 0,\n  \"audio_count\": 0,\n"
            "  \"scanned_at\": \"2025-03-01 20:15:00\",\n  \"exported_at\": \"2025-03-14T09:30:05+00:00\",\n"
            "  \"files\": []\n}");
}

// Each case must leave the folder exactly as it was set up: only the pre-made folder and the
// dangling link, with nothing inside the folder. This shows that no partial or temporary file
// survives a failed export.
TEST_F(ProfileExportTest, FailuresWriteNothing) {
  store_scan("DJ", "s1", {}, 0);
  std::filesystem::create_directory(out_ / "folder");
  // The link's target is never created. The export refuses the path as not a regular file instead
  // of writing through the link.
  std::filesystem::create_symlink(out_ / "elsewhere.json", out_ / "link.json");
  // The expected errors are the full strings. A failed scan lookup carries the database message
  // after "Scan not found:", and OS failures carry the errno text and number. A NUL byte inside
  // the path fails with EINVAL (os error 22).
  const struct {
    const char* name;
    std::string scan_id;
    std::string drive_name;
    std::string output;
    std::string error;
  } cases[] = {
      {"unknown scan", "nope", "DJ", (out_ / "a.json").string(), "Scan not found: Query returned no rows"},
      {"missing folder", "s1", "DJ", (out_ / "missing" / "a.json").string(),
       "Write error: No such file or directory (os error 2)"},
      {"a folder at the path", "s1", "DJ", (out_ / "folder").string(),
       "Write error: Not a regular file: " + (out_ / "folder").string()},
      {"a symlink at the path", "s1", "DJ", (out_ / "link.json").string(),
       "Write error: Not a regular file: " + (out_ / "link.json").string()},
      {"a NUL in the path", "s1", "DJ", (out_ / "a.json").string() + std::string("\0.json", 6),
       "Write error: Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ERR(run_export(c.scan_id, c.drive_name, c.output), c.error);
    EXPECT_EQ(folder_names(out_.path()), (std::vector<std::string>{"folder", "link.json"}));
    EXPECT_TRUE(std::filesystem::is_empty(out_ / "folder"));
  }
}

// The test expects a database named from the drive, with the space turned into an underscore, that
// holds no scans. The lookup then fails and nothing is written to the output folder.
TEST_F(ProfileExportTest, AnUnknownDriveLeavesAnEmptyDatabaseAndFindsNoScan) {
  EXPECT_ERR(run_export("s1", "Never Scanned", (out_ / "a.json").string()), "Scan not found: Query returned no rows");
  db::Connection db = open_file(profiles() / "Never_Scanned.db");
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM scans"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(out_.path()));
}

// A count below zero cannot be read into the scan's count type. The failure surfaces as "Scan not
// found" with the row reader's message and column index, not as a write error.
TEST_F(ProfileExportTest, ANegativeCountIsAScanThatCannotBeRead) {
  store_scan("DJ", "s1", {}, 0);
  db::Connection db = open_file(profiles() / "DJ.db");
  exec(db, "UPDATE scans SET audio_count = -1");
  EXPECT_ERR(run_export("s1", "DJ", (out_ / "a.json").string()),
             "Scan not found: Integer -1 is out of range at index 4");
}

// An empty output path selects the default: a file in home_/Desktop whose name default_export_name
// builds from the drive name and the export date. The Desktop folder is made only after the scan
// has been found.
TEST_F(ProfileExportTest, TheDefaultPathIsInTheDesktopFolderWhichIsCreatedWhenMissing) {
  store_scan("KELV BACKUP", "s1", {}, 0);
  const std::filesystem::path desktop = home_ / "Desktop";
  // A failed export makes no desktop; a given path's folder is never made.
  EXPECT_ERR(run_export("no-such-scan", "KELV BACKUP", ""), "Scan not found: Query returned no rows");
  EXPECT_ERR(run_export("s1", "KELV BACKUP", (home_ / "gone" / "p.json").string()),
             "Write error: No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(desktop));
  EXPECT_FALSE(std::filesystem::exists(home_ / "gone"));

  // A regular file where the Desktop folder should be makes the export fail with ENOTDIR. The
  // file's text stays unchanged, so the export never replaces it with a folder.
  write_test_file(desktop, "not a folder");
  EXPECT_ERR(run_export("s1", "KELV BACKUP", ""), "Write error: Not a directory (os error 20)");
  EXPECT_EQ(read_test_file(desktop), "not a folder");

  std::filesystem::remove(desktop);
  Result<std::string> written = run_export("s1", "KELV BACKUP", "");
  ASSERT_OK(written);
  // "KELV BACKUP" becomes "KELV_BACKUP": the space in the drive name turns into an underscore in
  // the default file name.
  EXPECT_EQ(*written, (desktop / "VELMARIS_Profile_KELV_BACKUP_20250314.json").string());
  EXPECT_TRUE(std::filesystem::is_regular_file(*written));
  // Both the slash and the space become underscores, so "a/b c" yields a single file name with no
  // folder part.
  EXPECT_EQ(default_export_name("a/b c", export_time()), "VELMARIS_Profile_a_b_c_20250314.json");
}

// A scan big enough to be written in several pieces. A write that fails at any
// piece, or a failed fsync or rename, leaves the earlier export at the path
// exactly as it was and no temporary file behind.
TEST_F(ProfileExportTest, AFailedWriteKeepsTheEarlierFile) {
  std::vector<std::string> names;
  // 3000 long names make the document large enough that the export writes it in several pieces.
  // The assertions below check this rather than assume it.
  for (int i = 0; i < 3000; ++i) names.push_back(fmt::format("Artist {:04} - Title of the song {:04}.mp3", i, i));
  std::vector<db::ScanFileRow> files;  // views into `names`
  for (const std::string& name : names) {
    files.push_back(db::ScanFileRow{.filename = name,
                                    .path = name,
                                    .extension = "mp3",
                                    .size_bytes = 1,
                                    .media_type = "audio",
                                    .artist = "Artist",
                                    .title = "Title",
                                    .brand = "XX"});
  }
  // Passing files.size() as the count keeps the header's total_files equal to the number of rows.
  store_scan("DJ", "s1", files, files.size());
  const std::filesystem::path output = out_ / "dj.json";
  write_test_file(output, "earlier export");

  // With no fault set, this file system only counts calls. That gives how many opens, writes,
  // syncs and renames one successful export makes, and the loop below fails each of those calls in
  // turn.
  fs::FaultInjectingFileSystem counting;
  ASSERT_OK(export_drive_profile("s1", "DJ", output.string(), clock_, counting));
  ASSERT_GE(counting.count(fs::FsOp::kWrite), 3);
  const std::string complete = read_test_file(output);

  for (const fs::FsOp op : {fs::FsOp::kOpen, fs::FsOp::kWrite, fs::FsOp::kSync, fs::FsOp::kRename}) {
    for (int nth = 1; nth <= counting.count(op); ++nth) {
      SCOPED_TRACE(fmt::format("{} #{}", fs::fs_op_name(op), nth));
      // The earlier text is restored before every run, so each check compares against it and not
      // against the previous run's result.
      write_test_file(output, "earlier export");
      fs::FaultInjectingFileSystem file_system;
      // Only the nth call of that operation fails, with ENOSPC, and the reply must carry exactly
      // that errno's text.
      file_system.fail_nth(op, nth, ENOSPC);
      EXPECT_ERR(export_drive_profile("s1", "DJ", output.string(), clock_, file_system),
                 "Write error: " + os_error_text(ENOSPC));
      EXPECT_EQ(read_test_file(output), "earlier export");
      EXPECT_EQ(folder_names(out_.path()), std::vector<std::string>{"dj.json"});
    }
  }
  // The output exceeds 600,000 bytes, so it could not have fit in a single small write.
  EXPECT_GT(complete.size(), 3000u * 200u);
}

}  // namespace
}  // namespace velmaris::profiles
