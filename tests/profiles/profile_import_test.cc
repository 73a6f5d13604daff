/*
 * Checks import_drive_profile, which reads an exported JSON profile and stores it as drive "<name>
 * (imported)" in that drive's own profile database. Tests build documents from head(),
 * file_object() and kTail, write them into the output folder and run the import. They then compare
 * the reply, the stored rows, or imported_state() (a text snapshot of the imported database)
 * against a snapshot taken earlier. The cases cover round trips, re-imports replacing rows, the
 * accepted document shapes, exact parse and read errors, paths that are not regular files, values
 * the database cannot hold, and rollback after read or insert failures partway through.
 */
#include "profiles/profile_import.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/os_error.h"
#include "profile_exchange_fixture.h"
#include "profiles/profile_export.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "support/uuid_form.h"

namespace velmaris::profiles {
namespace {

using testing::write_test_file;

// The header of an export of drive "DJ", scan "s1", up to and including the
// key of `files`; `files` ends with kTail.
std::string head(std::string_view version = "1.0") {
  // The header's counts (2 files, 30 bytes) do not depend on the records the caller appends. The
  // import stores total_files from the header, while its reply counts the array's records: one
  // record gives "Imported 1 files" but a stored total_files of 2.
  return fmt::format(
      "{{\n  \"version\": \"{}\",\n  \"drive_name\": \"DJ\",\n  \"scan_id\": \"s1\",\n  \"total_files\": 2,\n"
      "  \"total_size_bytes\": 30,\n  \"karaoke_count\": 1,\n  \"music_video_count\": 0,\n  \"audio_count\": 1,\n"
      "  \"scanned_at\": \"2025-03-01 20:15:00\",\n  \"exported_at\": \"2025-03-14T09:30:05+00:00\",\n"
      "  \"files\": [",
      version);
}
// Closes the files array and then the top-level object, with no trailing newline.
constexpr const char* kTail = "]\n}";

// One file record on a single line, with a null title so that optional members are exercised as
// null. The size defaults to 10.
std::string file_object(std::string_view filename, std::uint64_t size = 10) {
  return fmt::format(
      R"({{"filename": "{}", "extension": "mp3", "size_bytes": {}, "media_type": "audio", "artist": "A", )"
      R"("title": null, "brand": "B"}})",
      filename, size);
}

class ProfileImportTest : public ProfileExchangeTest {
 protected:
  std::filesystem::path write_export(const std::string& text, const std::string& name = "profile.json") {
    const std::filesystem::path file = out_ / name;
    write_test_file(file, text);
    return file;
  }

  // Reads through the real POSIX file system. The fault tests call import_drive_profile directly
  // with their own file system.
  Result<std::string> run_import(const std::filesystem::path& file) {
    return import_drive_profile(file.string(), fs::PosixFileSystem::instance());
  }

  // Everything stored under the imported drive "DJ (imported)", as text.
  std::string imported_state() {
    // The drive "DJ (imported)" maps to this file name because the space and both parentheses each
    // become an underscore.
    const std::filesystem::path file = profiles() / "DJ__imported_.db";
    // Returns a sentinel so a failure that never created the database can be told apart from one
    // that left it empty.
    if (!std::filesystem::exists(file)) return "no database";
    db::Connection db = open_file(file);
    // The snapshot has one entry per scan (id|drive_name|drive_path|total_files|scanned_at|row
    // count), followed by each stored filename. The subquery counts every media_files row in the
    // database, not just that scan's rows.
    Result<db::Statement> scans = db.prepare(
        "SELECT id, drive_name, drive_path, total_files, scanned_at, (SELECT COUNT(*) FROM media_files) FROM scans");
    std::string state;
    EXPECT_TRUE(scans.has_value());
    // The has_value check keeps a failed prepare from being dereferenced; the EXPECT above records
    // that failure.
    while (scans && *scans->step()) {
      state += fmt::format("{}|{}|{}|{}|{}|{};", *scans->text(0), *scans->text(1), *scans->text(2), *scans->int64(3),
                           *scans->text(4), *scans->int64(5));
    }
    for (const StoredFile& file_row : stored_files("DJ (imported)", "s1")) state += std::get<0>(file_row) + ";";
    return state;
  }
};

TEST_F(ProfileImportTest, RoundTripKeepsTheExportedFieldsAndFillsTheRest) {
  const db::ScanFileRow tagged = tagged_file();
  const db::ScanFileRow plain = plain_file();
  store_scan("DJ", "s1", {tagged, plain}, 2);
  set_scanned_at("DJ", "s1", "2025-03-01 20:15:00");
  {
    db::Connection db = open_file(profiles() / "DJ.db");
    // These columns get nonzero values in the source scan, but the exported document does not
    // carry them, so the imported scan must hold zeros.
    exec(db,
         "UPDATE scans SET total_size_bytes = 73400320, karaoke_count = 1, visual_count = 4, other_count = 1, "
         "corrupt_count = 1, scan_duration_ms = 900");
  }
  const std::filesystem::path file = out_ / "dj.json";
  ASSERT_OK(export_drive_profile("s1", "DJ", file.string(), clock_, fs::PosixFileSystem::instance()));

  Result<std::string> imported = run_import(file);
  ASSERT_OK(imported);
  EXPECT_EQ(*imported, "Imported 2 files from DJ");

  db::Connection db = open_file(profiles() / "DJ__imported_.db");
  Result<db::Statement> scan = db.prepare(
      "SELECT id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, music_video_count, "
      "audio_count, visual_count, other_count, corrupt_count, scan_duration_ms, scanned_at FROM scans");
  ASSERT_OK(scan);
  ASSERT_OK(scan->step_to_row());
  EXPECT_EQ(*scan->text(0), "s1");
  EXPECT_EQ(*scan->text(1), "DJ (imported)");
  // An imported scan has no real drive path, so a fixed marker is stored instead.
  EXPECT_EQ(*scan->text(2), "imported");
  // Columns 3 to 11 hold total_files, total_size_bytes, the karaoke, music video, audio, visual,
  // other and corrupt counts, and the duration. Only the first five come from the export; visual
  // 4, other 1, corrupt 1 and duration 900 all arrive as 0.
  const std::int64_t counts[] = {2, 73400320, 1, 0, 0, 0, 0, 0, 0};
  for (int column = 3; column <= 11; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(*scan->int64(column), counts[column - 3]);
  }
  EXPECT_EQ(*scan->text(12), "2025-03-01 20:15:00");

  // Each stored path is empty because the export carries no paths.
  EXPECT_EQ(stored_files("DJ (imported)", "s1"),
            (std::vector<StoredFile>{
                {std::string(tagged.filename), "", "mp4", 73400320, "karaoke", "Queen", std::string(*tagged.title),
                 "SC", 0, std::nullopt},
                {"notes.txt", "", "txt", 0, "other", std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt},
            }));
  // Each file row gets a fresh UUID version 4 as its id. Two distinct ids show the ids are
  // generated per row and not taken from the document.
  Result<db::Statement> ids = db.prepare("SELECT id FROM media_files");
  ASSERT_OK(ids);
  std::vector<std::string> seen;
  while (*ids->step()) {
    seen.push_back(*ids->text(0));
    EXPECT_TRUE(velmaris::testing::is_uuid_v4_text(seen.back())) << seen.back();
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0], seen[1]);
}

TEST_F(ProfileImportTest, ImportingTheSameExportAgainReplacesItsRows) {
  const auto file = write_export(head() + file_object("a.mp3") + ", " + file_object("b.mp3") + kTail);
  ASSERT_OK(run_import(file));
  const std::string once = imported_state();
  EXPECT_EQ(once, "s1|DJ (imported)|imported|2|2025-03-01 20:15:00|2;a.mp3;b.mp3;");

  EXPECT_EQ(*run_import(file), "Imported 2 files from DJ");
  // A second import of the same document leaves the same snapshot, so rows are replaced instead of
  // added.
  EXPECT_EQ(imported_state(), once);

  // A newer export of the same scan with fewer files: only those remain,
  // however many there were (the earlier rows go in batches of 10,000).
  std::string rows;
  // 10,050 rows span two delete batches, one of 10,000 and one of 50. The next import must clear
  // both batches.
  for (int i = 0; i < 10050; ++i) rows += (i > 0 ? ",\n" : "") + file_object(fmt::format("f{:05}.mp3", i));
  EXPECT_EQ(*run_import(write_export(head() + rows + kTail)), "Imported 10050 files from DJ");
  ASSERT_OK(run_import(write_export(head() + file_object("c.mp3") + kTail)));
  // total_files stays at 2 because it comes from the header, while exactly one file row remains.
  EXPECT_EQ(imported_state(), "s1|DJ (imported)|imported|2|2025-03-01 20:15:00|1;c.mp3;");
}

TEST_F(ProfileImportTest, AcceptsEveryFormTheFormatAllows) {
  // The document may be read by name or by position. An array of the 11 header values in declared
  // order, with each file as an array of its 7 values, is accepted like the object form. Unknown
  // members are skipped at any depth, and the version is not checked.
  const struct {
    const char* name;
    std::string text;
    std::string reply;
    std::vector<StoredFile> files;
  } cases[] = {
      {"empty files", head() + kTail, "Imported 0 files from DJ", {}},
      {"other version, optional members missing, members reordered, other members ignored",
       head("2.0") +
           R"({"extra": {"deep": [1, {"filename": 5}]}, "media_type": "karaoke", "size_bytes": 7,)"
           R"( "extension": "cdg", "filename": "x.cdg", "extra": null})" +
           kTail,
       "Imported 1 files from DJ",
       {{"x.cdg", "", "cdg", 7, "karaoke", std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt}}},
      {"array forms",
       R"(["1.0", "DJ", "s1", 2, 30, 1, 0, 1, "2025-03-01 20:15:00", "t", [["y.mp3", "mp3", 3, "audio", "A", null, "B"]]])",
       "Imported 1 files from DJ",
       {{"y.mp3", "", "mp3", 3, "audio", "A", std::nullopt, "B", 0, std::nullopt}}},
      {"members of other names around the header, white space after the end",
       R"({"files": [], "zzz": [[[]]], "exported_at": "t", "version": "1.0", "drive_name": "DJ", "scan_id": "s1",)"
       R"( "total_files": 0, "total_size_bytes": 0, "karaoke_count": 0, "music_video_count": 0, "audio_count": 0,)"
       R"( "scanned_at": "2025-03-01 20:15:00", "more": {"a": 1}})"
       " \n\t\r\n",
       "Imported 0 files from DJ",
       {}},
  };
  // Every case imports into the same drive, so each import replaces the previous one. stored_files
  // therefore shows only the current case's rows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> imported = run_import(write_export(c.text));
    ASSERT_OK(imported);
    EXPECT_EQ(*imported, c.reply);
    EXPECT_EQ(stored_files("DJ (imported)", "s1"), c.files);
  }
}

// Every fault of the document fails the import before anything is written:
// the earlier import of the same scan stays exactly as it was.
TEST_F(ProfileImportTest, RejectsABadDocumentAndChangesNothing) {
  ASSERT_OK(run_import(write_export(head() + file_object("earlier.mp3") + kTail, "earlier.json")));
  const std::string before = imported_state();
  ASSERT_EQ(before, "s1|DJ (imported)|imported|2|2025-03-01 20:15:00|1;earlier.mp3;");

  std::string many_files;
  for (int i = 0; i < 2000; ++i) many_files += file_object(fmt::format("f{}.mp3", i)) + ",\n";
  std::string without_exported_at = head();
  // Cuts the whole exported_at line out of the header, so the missing member is the only fault in
  // the document.
  without_exported_at.erase(without_exported_at.find("  \"exported_at\""), 46);

  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"missing member", without_exported_at + kTail, "Parse error: missing field `exported_at` at line 12 column 1"},
      {"missing member of a file", head() + R"({"filename": "a", "extension": "b", "media_type": "c"})" + kTail,
       "Parse error: missing field `size_bytes` at line 12 column 66"},
      {"trailing text", head() + kTail + "\n{}",
       "Parse error: parse error at line 14, column 1: syntax error while parsing value - unexpected '{'; "
       "expected end of input"},
      {"repeated member", head() + "]" + ",\n  \"scan_id\": \"s2\"\n}",
       "Parse error: duplicate field `scan_id` at line 13 column 11"},
      {"repeated files member", head() + "],\n \"files\": [" + kTail,
       "Parse error: duplicate field `files` at line 13 column 8"},
      {"repeated member of a file", head() + R"({"filename": "a", "filename": "b"})" + kTail,
       "Parse error: duplicate field `filename` at line 12 column 46"},
      {"count as text", head().replace(head().find("2,"), 1, "\"2\"") + kTail,
       "Parse error: invalid type: string \"2\", expected u64 at line 5 column 20"},
      {"negative count", head().replace(head().find("30,"), 2, "-30") + kTail,
       "Parse error: invalid value: integer `-30`, expected u64 at line 6 column 25"},
      {"fractional count", head().replace(head().find("30,"), 2, "3.5") + kTail,
       "Parse error: invalid type: floating point `3.5`, expected u64 at line 6 column 25"},
      {"text member as an array", head().replace(head().find("\"DJ\""), 4, "[\"DJ\"]") + kTail,
       "Parse error: invalid type: sequence, expected a string at line 3 column 17"},
      {"files as an object", head().substr(0, head().size() - 1) + "{}}",
       "Parse error: invalid type: map, expected a sequence at line 12 column 12"},
      {"files as null", head().substr(0, head().size() - 1) + "null}",
       "Parse error: invalid type: null, expected a sequence at line 12 column 15"},
      {"a file as text", head() + "\"a.mp3\"" + kTail,
       "Parse error: invalid type: string \"a.mp3\", expected struct ExportedFile at line 12 column 19"},
      {"a bad file late in the file",
       head() + many_files + file_object("late.mp3", 0).replace(file_object("late.mp3", 0).find("0,"), 1, "-1") + kTail,
       "Parse error: invalid value: integer `-1`, expected u64 at line 2012 column 129"},
      {"not an object", "[1, 2]", "Parse error: invalid type: integer `1`, expected a string at line 1 column 2"},
      {"too short an array", R"(["1.0", "DJ"])",
       "Parse error: invalid length 2, expected struct ExportedProfile with 11 elements at line 1 column 13"},
      {"too long an array", R"(["1.0", "DJ", "s1", 0, 0, 0, 0, 0, "x", "t", [], {"more": []}])",
       "Parse error: invalid length 12, expected fewer elements in array at line 1 column 62"},
      {"a number", "42", "Parse error: invalid type: integer `42`, expected struct ExportedProfile at line 1 column 2"},
      {"cut short", head() + file_object("a.mp3"),
       "Parse error: parse error at line 12, column 139: syntax error while parsing array - unexpected end of input; "
       "expected ']'"},
      {"empty", "",
       "Parse error: parse error at line 1, column 1: syntax error while parsing value - unexpected end "
       "of input; expected '[', '{', or a literal"},
      {"too deep", head() + "{\"x\": " + std::string(200, '[') + std::string(200, ']') + "}" + kTail,
       "Parse error: recursion limit exceeded"},
  };
  // Each bad document must leave the earlier import's snapshot unchanged, so the document is
  // rejected before anything is written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ERR(run_import(write_export(c.text)), c.error);
    EXPECT_EQ(imported_state(), before);
  }
}

// Invalid UTF-8 is reported as a read error even when a syntax error comes first in the text. In
// the second case the bad byte lies 200,000 spaces past that syntax error, and no database is
// created in any case.
TEST_F(ProfileImportTest, AFileThatCannotBeReadWinsOverAnyFaultOfTheDocument) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"not UTF-8 in a text", head() + file_object("caf\xE9.mp3") + kTail},
      {"not UTF-8 after a syntax error", head() + "}{" + std::string(200000, ' ') + "\xFF"},
      {"cut inside a character", head() + kTail + " \xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ERR(run_import(write_export(c.text)), "Read error: stream did not contain valid UTF-8");
    EXPECT_EQ(imported_state(), "no database");
  }
  // A missing file fails while reading, with the OS error text and number.
  EXPECT_ERR(run_import(out_ / "missing.json"), "Read error: No such file or directory (os error 2)");
  write_export(head() + kTail, "a.json");
  // A NUL byte in the path fails with EINVAL, and the earlier check shows no database is made.
  EXPECT_ERR(import_drive_profile((out_ / "a.json").string() + std::string("\0", 1), fs::PosixFileSystem::instance()),
             "Read error: Invalid argument (os error 22)");
  EXPECT_EQ(imported_state(), "no database");
}

// What is not a regular file is refused at once: a FIFO with no writer would
// otherwise hold the import until something wrote to it.
TEST_F(ProfileImportTest, APathThatIsNotARegularFileIsRefusedAtOnce) {
  const std::filesystem::path fifo = out_ / "profile.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path folder = out_ / "folder.json";
  std::filesystem::create_directory(folder);
  // /dev/null is a character device, so it is refused like the FIFO and the folder with the same
  // "Not a regular file" text.
  for (const std::filesystem::path& path : {fifo, folder, std::filesystem::path("/dev/null")}) {
    SCOPED_TRACE(path.string());
    EXPECT_ERR(run_import(path), "Read error: Not a regular file: " + path.string());
  }
  EXPECT_EQ(imported_state(), "no database");
}

// A size the database cannot hold leaves that file out, while the reply
// counts the export's records; a count it cannot hold fails the whole import.
TEST_F(ProfileImportTest, ValuesTheDatabaseCannotHold) {
  // This value is one more than the largest signed 64-bit integer.
  const std::string too_large = "9223372036854775808";
  // huge.mp3's size does not fit, so that row is skipped. The reply still says 2 because it counts
  // the export's records, not the stored rows.
  ASSERT_EQ(*run_import(write_export(head() + file_object("a.mp3") + ", " +
                                     R"({"filename": "huge.mp3", "extension": "mp3", "size_bytes": )" + too_large +
                                     R"(, "media_type": "audio"})" + kTail)),
            "Imported 2 files from DJ");
  EXPECT_EQ(imported_state(), "s1|DJ (imported)|imported|2|2025-03-01 20:15:00|1;a.mp3;");

  const std::string before = imported_state();
  std::string text = head() + file_object("b.mp3") + kTail;
  // The header's total_size_bytes of 30 is replaced with the oversized value. A scan count the
  // database cannot hold fails the whole import as an insert error.
  text.replace(text.find("30,"), 2, too_large);
  EXPECT_ERR(run_import(write_export(text)), "Insert error: Integer 9223372036854775808 is too large to store");
  EXPECT_EQ(imported_state(), before);
}

// Failures after some rows went in: a read error in the second read and a
// refused row both roll the whole import back.
TEST_F(ProfileImportTest, AFailureWhileStoringLeavesTheEarlierImport) {
  ASSERT_OK(run_import(write_export(head() + file_object("earlier.mp3") + kTail, "earlier.json")));
  const std::string before = imported_state();

  std::string rows;
  for (int i = 0; i < 3000; ++i) rows += (i > 0 ? ",\n" : "") + file_object(fmt::format("f{:04}.mp3", i));
  const auto file = write_export(head() + rows + kTail);

  // A fault-free pass counts the reads. The import reads the file twice, so half of the reads make
  // up one pass.
  fs::FaultInjectingFileSystem counting;
  ASSERT_OK(import_drive_profile(file.string(), counting));
  const int reads_per_pass = counting.count(fs::FsOp::kRead) / 2;
  // Needing at least 4 reads per pass keeps read reads_per_pass + 3 inside the second pass, after
  // some rows have been stored.
  ASSERT_GE(reads_per_pass, 4);
  EXPECT_EQ(stored_files("DJ (imported)", "s1").size(), 3000u);
  // Re-importing the earlier document restores the snapshot that the failure runs are compared
  // against.
  ASSERT_OK(run_import(out_ / "earlier.json"));
  ASSERT_EQ(imported_state(), before);

  fs::FaultInjectingFileSystem failing;
  failing.fail_nth(fs::FsOp::kRead, reads_per_pass + 3, EIO);
  EXPECT_ERR(import_drive_profile(file.string(), failing), "Read error: " + os_error_text(EIO));
  EXPECT_EQ(imported_state(), before);

  {
    db::Connection db = open_file(profiles() / "DJ__imported_.db");
    // The trigger aborts the insert of f2500.mp3, the 2501st row, so 2500 rows go in before the
    // failure and must all be rolled back.
    exec(db,
         "CREATE TRIGGER refuse BEFORE INSERT ON media_files WHEN NEW.filename = 'f2500.mp3' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  EXPECT_ERR(run_import(file), "Insert error: refused");
  EXPECT_EQ(imported_state(), before);
}

}  // namespace
}  // namespace velmaris::profiles
