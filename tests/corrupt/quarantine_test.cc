/*
 * Tests Quarantine, which moves a file into the quarantine folder, appends one JSON line per move
 * to manifest.jsonl, lists what the manifest and the folder agree on, and restores files to their
 * original paths. A file keeps its name while that name is free; otherwise a suffix from the
 * fixture's source is added, with a new suffix drawn each time the result is taken. Moves and
 * restores use a no-replace rename and never copy, and a move whose manifest append fails is
 * undone. The list skips unusable lines and lets the newest line of a quarantine path win, and a
 * restore leaves the manifest unchanged.
 */
#include "corrupt/quarantine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <latch>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "corrupt/quarantine_manifest.h"
#include "corrupt/quarantine_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::corrupt {
namespace {

using fs::FsOp;
using testing::read_test_file;
using testing::tree_snapshot;
using testing::write_test_file;

// The fixture clock's time as the quarantine writes it into manifest lines.
constexpr const char* kStamp = "2025-03-01T14:05:09.123456+00:00";

// The suffix goes before the last extension: "archive.tar.gz" becomes "archive.tar_3f9a0c1e.gz". A
// leading dot does not start an extension, a trailing dot is dropped, and a missing name becomes
// "file".
TEST(SuffixedQuarantineNameTest, KeepsTheExtensionAfterTheDigitsWhenThereIsOne) {
  const struct {
    std::optional<std::string_view> name;
    const char* expected;
  } cases[] = {
      {"Track.mp3", "Track_3f9a0c1e.mp3"}, {"archive.tar.gz", "archive.tar_3f9a0c1e.gz"},
      {".hidden", ".hidden_3f9a0c1e"},     {"song.", "song_3f9a0c1e"},
      {"README", "README_3f9a0c1e"},       {".hidden.mp3", ".hidden_3f9a0c1e.mp3"},
      {std::nullopt, "file_3f9a0c1e"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name.value_or("(no name)"));
    EXPECT_EQ(suffixed_quarantine_name(test_case.name, "3f9a0c1e"), test_case.expected);
  }
}

// A newly drawn suffix is eight characters, all lower-case hex digits.
TEST(QuarantineSuffixTest, IsEightLowerCaseHexDigits) {
  const std::string suffix = new_quarantine_suffix();
  ASSERT_EQ(suffix.size(), 8u);
  EXPECT_EQ(suffix.find_first_not_of("0123456789abcdef"), std::string::npos) << suffix;
}

TEST_F(QuarantineTest, AFileGetsItsOwnNameWhileFreeElseANewSuffixUntilANameIsFree) {
  struct Case {
    const char* label;
    // A name starting with '@' stands for a dangling link made under the rest of the name.
    std::vector<std::string> taken;  // names already in the quarantine folder
    const char* source;              // under the library
    std::vector<std::string> suffixes;
    const char* expected;
  };
  const Case cases[] = {
      {"free name", {}, "Karaoke/Track.mp3", {"11111111"}, "Track.mp3"},
      {"taken name", {"Track.mp3"}, "Karaoke/Track.mp3", {"11111111"}, "Track_11111111.mp3"},
      {"suffixed name taken too",
       {"Track.mp3", "Track_11111111.mp3"},
       "Karaoke/Track.mp3",
       {"11111111", "22222222"},
       "Track_22222222.mp3"},
      {"a dangling link holds its name", {"@Track.mp3"}, "Karaoke/Track.mp3", {"11111111"}, "Track_11111111.mp3"},
      {"the manifest's name, before any manifest", {}, "manifest.jsonl", {"11111111"}, "manifest_11111111.jsonl"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.label);
    // The whole temporary folder is wiped, so each case starts without a manifest and with only
    // its own taken names.
    std::filesystem::remove_all(temp_.path());
    std::filesystem::create_directories(quarantine_folder_);
    for (const std::string& name : test_case.taken) {
      if (name.starts_with('@')) {
        std::filesystem::create_symlink("gone", quarantine_folder_ / name.substr(1));
      } else {
        write_test_file(quarantine_folder_ / name, "held");
      }
    }
    const auto held_before = tree_snapshot(quarantine_folder_);
    // One suffix is used per attempt: in "suffixed name taken too", 11111111 yields the taken
    // Track_11111111.mp3, so 22222222 is drawn next.
    queue_suffixes(test_case.suffixes);
    const std::string source = library_file(test_case.source, "audio");

    Result<FileActionResult> moved = quarantine().move_to_quarantine(source);
    ASSERT_OK(moved);
    const std::string target = in_quarantine(test_case.expected);
    EXPECT_EQ(*moved, (FileActionResult{true, "Moved to quarantine: " + target, target}));
    // symlink_status makes a link left at the source count as still there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(source)));
    auto held_after = tree_snapshot(quarantine_folder_);
    // Every entry that was already held keeps its content, so the move never replaced a taken
    // name.
    for (const auto& [name, content] : held_before) EXPECT_EQ(held_after[name], content) << name;
    // Exactly one manifest line is written, naming the target, the source and the clock's stamp.
    EXPECT_EQ(manifest_text(), manifest_line({target, source, kStamp}));
    std::vector<QuarantinedFile> listed = quarantine().list_quarantined();
    ASSERT_EQ(listed.size(), 1u);
    // The listed filename is the name in the quarantine folder, not the source's name.
    EXPECT_EQ(listed[0].filename, test_case.expected);
    EXPECT_EQ(listed[0].original_path, source);
  }
}

// A path that does not exist and a link that leads nowhere both get "File not found", and the link
// itself is not moved.
TEST_F(QuarantineTest, AMissingPathOrDanglingLinkMovesNothingAndWritesNoLine) {
  std::filesystem::create_directories(library_);
  std::filesystem::create_symlink("nowhere", library_ / "dangling.mp3");
  for (const std::string& path : {(library_ / "missing.mp3").string(), (library_ / "dangling.mp3").string()}) {
    SCOPED_TRACE(path);
    Result<FileActionResult> moved = quarantine().move_to_quarantine(path);
    ASSERT_OK(moved);
    EXPECT_EQ(*moved, (FileActionResult{false, "File not found: " + path, path}));
  }
  EXPECT_TRUE(std::filesystem::is_symlink(library_ / "dangling.mp3"));
  EXPECT_TRUE(tree_snapshot(quarantine_folder_).empty());
}

TEST_F(QuarantineTest, AManifestLineIsCompactAndItsPathsReadBackExactly) {
  const std::string source = library_file("Odd \"quoted\" \\ back\ttab/Señor/ünïcode.mp3");
  Result<FileActionResult> moved = quarantine().move_to_quarantine(source);
  ASSERT_OK(moved);
  const std::string target = in_quarantine("ünïcode.mp3");
  // Quotes, backslashes and tabs are JSON-escaped, while the non-ASCII letters stay raw UTF-8 on
  // the one line, which ends in a line feed.
  EXPECT_EQ(manifest_text(), R"({"quarantine_path":")" + target + R"(","original_path":")" + library_.string() +
                                 R"(/Odd \"quoted\" \\ back\ttab/Señor/ünïcode.mp3","quarantined_at":")" + kStamp +
                                 "\"}\n");

  std::vector<QuarantinedFile> listed = quarantine().list_quarantined();
  ASSERT_EQ(listed.size(), 1u);
  // The last field, 5, is the held file's size in bytes ("audio").
  EXPECT_EQ(listed[0], (QuarantinedFile{target, source, kStamp, "ünïcode.mp3", 5}));
  Result<FileActionResult> restored = quarantine().restore_quarantined_file(target);
  ASSERT_OK(restored);
  EXPECT_EQ(*restored, (FileActionResult{true, "Restored to: " + source, source}));
  EXPECT_EQ(read_test_file(source), "audio");
}

TEST_F(QuarantineTest, AFileOnAnotherFileSystemStaysWhereItIs) {
  const std::string source = library_file("Track.mp3");
  // The first no-replace rename fails with EXDEV, which is returned as an error rather than as a
  // refused result.
  file_system_.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);
  EXPECT_ERR(quarantine().move_to_quarantine(source),
             "Failed to quarantine file: Invalid cross-device link (os error 18)");
  EXPECT_EQ(read_test_file(source), "audio");
  EXPECT_TRUE(tree_snapshot(quarantine_folder_).empty());
  // The move never falls back to copying.
  EXPECT_EQ(file_system_.count(FsOp::kOpen), 0);
}

// Each case fails one step of the manifest append and expects the file back at its source and the
// manifest byte for byte as before.
TEST_F(QuarantineTest, AFailedManifestAppendPutsTheFileBackAndLeavesTheManifestAsItWas) {
  struct Case {
    const char* label;
    FsOp op;
    int nth;
    int error;
    std::size_t max_write;  // 0: whole writes
    const char* text;
  };
  const Case cases[] = {
      {"manifest cannot be opened", FsOp::kOpen, 1, EACCES, 0, "Permission denied (os error 13)"},
      {"write refused", FsOp::kWrite, 1, ENOSPC, 0, "No space left on device (os error 28)"},
      {"partial write", FsOp::kWrite, 2, ENOSPC, 10, "No space left on device (os error 28)"},
      {"sync fails", FsOp::kSync, 1, EIO, 0, "Input/output error (os error 5)"},
  };
  const std::string earlier = manifest_line({in_quarantine("old.mp3"), "/media/DJ/old.mp3", kStamp});
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.label);
    write_test_file(manifest_path(), earlier);
    const std::string source = library_file("Track.mp3");
    file_system_.clear_failures();
    file_system_.set_max_write_size(test_case.max_write);
    // Counts run on across cases, so the failure is set relative to the current count; with
    // max_write 10 the line is written in pieces, and the second piece fails after the first has
    // reached the file.
    file_system_.fail_nth(test_case.op, file_system_.count(test_case.op) + test_case.nth, test_case.error);

    EXPECT_ERR(quarantine().move_to_quarantine(source), std::string("Failed to quarantine file: ") + test_case.text);
    EXPECT_EQ(read_test_file(source), "audio");
    EXPECT_FALSE(std::filesystem::exists(quarantine_folder_ / "Track.mp3"));
    // Even the bytes of a partial write are gone from the manifest.
    EXPECT_EQ(manifest_text(), earlier);
  }
}

// A manifest whose last line lacks its line feed gets one before the new line, so both lines
// parse.
TEST_F(QuarantineTest, AnUnterminatedLastLineIsEndedBeforeTheNewOne) {
  const std::string earlier = manifest_line({in_quarantine("old.mp3"), "/media/DJ/old.mp3", kStamp});
  write_test_file(manifest_path(), earlier.substr(0, earlier.size() - 1));
  write_test_file(quarantine_folder_ / "old.mp3", "old");
  const std::string source = library_file("Track.mp3");
  ASSERT_OK(quarantine().move_to_quarantine(source));
  EXPECT_EQ(manifest_text(), earlier + manifest_line({in_quarantine("Track.mp3"), source, kStamp}));
  EXPECT_EQ(quarantine().list_quarantined().size(), 2u);
}

// Of a's lines, the newer one (t7) wins. Lines that are blank, malformed, not UTF-8, outside the
// folder, for a missing file or for the manifest itself are dropped. The unterminated last line is
// b's newest, and b is listed with an empty original path and time.
TEST_F(QuarantineTest, TheListSkipsWhatItCannotUseAndTakesTheNewestLineOfAPath) {
  write_test_file(quarantine_folder_ / "a.mp3", "aaa");
  write_test_file(quarantine_folder_ / "b.mp3", "bb");
  write_test_file(temp_ / "outside.mp3", "x");
  const std::string a = in_quarantine("a.mp3");
  const std::string b = in_quarantine("b.mp3");
  std::string manifest;
  manifest += manifest_line({a, "/media/DJ/first/a.mp3", "t1"});
  manifest += "\n";                                                                 // blank
  manifest += "{not json\n";                                                        // malformed
  manifest += "{\"quarantine_path\":\"" + b + "\",\"original_path\":\"/\xFF\"}\n";  // not UTF-8
  manifest += manifest_line({b, "/media/DJ/b.mp3", "t2"});
  // Puts a carriage return before the final line feed of b's line, making it end in CRLF.
  manifest.insert(manifest.size() - 1, "\r");  // CRLF
  manifest += manifest_line({(temp_ / "outside.mp3").string(), "/media/DJ/outside.mp3", "t3"});
  manifest += manifest_line({(quarantine_folder_ / "x" / ".." / "a.mp3").string(), "/media/DJ/dots.mp3", "t4"});
  manifest += manifest_line({in_quarantine("gone.mp3"), "/media/DJ/gone.mp3", "t5"});
  manifest += manifest_line({manifest_path().string(), "/media/DJ/manifest", "t6"});
  manifest += manifest_line({a, "/media/DJ/second/a.mp3", "t7"});
  manifest += "{\"quarantine_path\":\"" + b + "\",\"original_path\":5}";  // no final line feed
  write_test_file(manifest_path(), manifest);

  EXPECT_EQ(quarantine().list_quarantined(), (std::vector<QuarantinedFile>{
                                                 {a, "/media/DJ/second/a.mp3", "t7", "a.mp3", 3},
                                                 {b, "", "", "b.mp3", 2},
                                             }));
}

TEST_F(QuarantineTest, NoManifestListsNothing) { EXPECT_TRUE(quarantine().list_quarantined().empty()); }

// The restore recreates the removed folder. The manifest keeps its line, yet nothing is listed,
// because the held file is gone.
TEST_F(QuarantineTest, ARestorePutsTheFileBackRecreatingItsFolderAndKeepsTheLine) {
  const std::string source = library_file("Gone Folder/Track.mp3");
  ASSERT_OK(quarantine().move_to_quarantine(source));
  std::filesystem::remove_all(library_ / "Gone Folder");
  const std::string manifest = manifest_text();

  Result<FileActionResult> restored = quarantine().restore_quarantined_file(in_quarantine("Track.mp3"));
  ASSERT_OK(restored);
  EXPECT_EQ(*restored, (FileActionResult{true, "Restored to: " + source, source}));
  EXPECT_EQ(read_test_file(source), "audio");
  EXPECT_TRUE(quarantine().list_quarantined().empty());
  EXPECT_EQ(manifest_text(), manifest);
}

// A library file that is a relative link (which a scan reports as a tiny
// corrupt file) leads nowhere once it lies in the quarantine folder; it is
// listed all the same and comes back as it left, leading to its file again.
TEST_F(QuarantineTest, AQuarantinedRelativeLinkIsListedAndRestored) {
  // A link that leads to a file is moved as a link; in the quarantine folder its relative target
  // no longer resolves.
  library_file("Karaoke/Track.cdg", "graphics");
  const std::filesystem::path link = library_ / "Karaoke" / "Track link.cdg";
  std::filesystem::create_symlink("Track.cdg", link);

  Result<FileActionResult> moved = quarantine().move_to_quarantine(link.string());
  ASSERT_OK(moved);
  ASSERT_TRUE(moved->success) << moved->message;
  const std::string held = in_quarantine("Track link.cdg");
  EXPECT_TRUE(std::filesystem::is_symlink(held));
  EXPECT_FALSE(std::filesystem::exists(held));  // dangles in the quarantine folder

  // The held link is listed with size 0.
  EXPECT_EQ(quarantine().list_quarantined(),
            (std::vector<QuarantinedFile>{{held, link.string(), kStamp, "Track link.cdg", 0}}));

  Result<FileActionResult> restored = quarantine().restore_quarantined_file(held);
  ASSERT_OK(restored);
  EXPECT_EQ(*restored, (FileActionResult{true, "Restored to: " + link.string(), link.string()}));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "Track.cdg");
  EXPECT_EQ(read_test_file(link), "graphics");
  EXPECT_TRUE(quarantine().list_quarantined().empty());
}

// Restores with no usable line, with a line pointing outside the folder, with an empty original
// path, or whose held file is missing all fail as results and move nothing anywhere under the
// temporary folder.
TEST_F(QuarantineTest, ARestoreThatCannotFindItsLineOrFileMovesNothing) {
  write_test_file(temp_ / "elsewhere" / "victim.mp3", "keep");
  std::string manifest = manifest_line({in_quarantine("gone.mp3"), "/media/DJ/gone.mp3", "t1"});
  // A line naming a file outside the folder is never followed.
  manifest += manifest_line({(temp_ / "elsewhere" / "victim.mp3").string(), (temp_ / "moved.mp3").string(), "t2"});
  manifest += manifest_line({in_quarantine("blank.mp3"), "", "t3"});
  write_test_file(manifest_path(), manifest);
  write_test_file(quarantine_folder_ / "blank.mp3", "b");
  const auto before = tree_snapshot(temp_.path());

  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {in_quarantine("never.mp3"), "Original path not found in manifest"},
      {(temp_ / "elsewhere" / "victim.mp3").string(), "Original path not found in manifest"},
      {in_quarantine("blank.mp3"), "Original path not found in manifest"},
      {in_quarantine("gone.mp3"), "Quarantined file not found: " + in_quarantine("gone.mp3")},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.path);
    Result<FileActionResult> restored = quarantine().restore_quarantined_file(test_case.path);
    ASSERT_OK(restored);
    EXPECT_EQ(*restored, (FileActionResult{false, test_case.message, test_case.path}));
  }
  EXPECT_EQ(tree_snapshot(temp_.path()), before);
}

// The restore rename does not replace: with a new file at the source it fails with EEXIST, both
// files keep their content, and the entry stays listed.
TEST_F(QuarantineTest, ARestoreNeverReplacesAFileNowAtTheOriginalPath) {
  const std::string source = library_file("Track.mp3", "quarantined");
  ASSERT_OK(quarantine().move_to_quarantine(source));
  write_test_file(source, "new file");

  EXPECT_ERR(quarantine().restore_quarantined_file(in_quarantine("Track.mp3")),
             "Failed to restore file: File exists (os error 17)");
  EXPECT_EQ(read_test_file(source), "new file");
  EXPECT_EQ(read_test_file(in_quarantine("Track.mp3")), "quarantined");
  EXPECT_EQ(quarantine().list_quarantined().size(), 1u);
}

// An EXDEV on the restore rename is an error, and the file stays in the quarantine folder.
TEST_F(QuarantineTest, ARestoreAcrossFileSystemsFailsAndKeepsTheFileQuarantined) {
  const std::string source = library_file("Track.mp3");
  ASSERT_OK(quarantine().move_to_quarantine(source));
  file_system_.fail_nth(FsOp::kRenameNoReplace, file_system_.count(FsOp::kRenameNoReplace) + 1, EXDEV);
  EXPECT_ERR(quarantine().restore_quarantined_file(in_quarantine("Track.mp3")),
             "Failed to restore file: Invalid cross-device link (os error 18)");
  EXPECT_EQ(read_test_file(in_quarantine("Track.mp3")), "audio");
}

// After the first restore, Track.mp3 is free again, so the second move takes it without a suffix.
// The manifest then holds two lines for that path, and the newer one decides both the list and the
// restore.
TEST_F(QuarantineTest, TheNameOfARestoredFileServesTheNextAndTheNewestLineCounts) {
  const std::string first = library_file("one/Track.mp3", "first");
  const std::string second = library_file("two/Track.mp3", "second");
  ASSERT_OK(quarantine().move_to_quarantine(first));
  ASSERT_OK(quarantine().restore_quarantined_file(in_quarantine("Track.mp3")));
  ASSERT_OK(quarantine().move_to_quarantine(second));

  std::vector<QuarantinedFile> listed = quarantine().list_quarantined();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].original_path, second);
  Result<FileActionResult> restored = quarantine().restore_quarantined_file(in_quarantine("Track.mp3"));
  ASSERT_OK(restored);
  EXPECT_EQ(restored->path, second);
  EXPECT_EQ(read_test_file(second), "second");
  EXPECT_EQ(read_test_file(first), "first");
}

TEST_F(QuarantineTest, ABatchReportsEachPathInOrderAndGoesOnAfterAFailure) {
  // An empty batch gives an empty result.
  EXPECT_TRUE(quarantine().quarantine_files({}).empty());
  const std::string missing = (library_ / "missing.mp3").string();
  const std::string movable = library_file("a/Track.mp3");
  const std::string unmovable = library_file("b/Track.mp3");
  // Only this path's rename fails; the other paths in the batch are unaffected.
  file_system_.fail_path(FsOp::kRenameNoReplace, unmovable, EXDEV);

  EXPECT_EQ(quarantine().quarantine_files({missing, movable, unmovable}),
            (std::vector<FileActionResult>{
                {false, "File not found: " + missing, missing},
                {true, "Moved to quarantine: " + in_quarantine("Track.mp3"), in_quarantine("Track.mp3")},
                {false, "Failed to quarantine file: Invalid cross-device link (os error 18)", unmovable},
            }));
}

// Twenty threads, each with its own Quarantine and real random suffixes, all try to quarantine
// files named Track.mp3 at once.
TEST_F(QuarantineTest, ConcurrentQuarantinesOfOneNameKeepEveryFileAndLine) {
  constexpr int kFiles = 20;
  std::vector<std::string> sources;
  for (int i = 0; i < kFiles; ++i) sources.push_back(library_file(std::to_string(i) + "/Track.mp3", std::to_string(i)));
  const std::filesystem::path folder = quarantine_folder_;
  // Each slot starts as an error, so a thread that never ran fails ASSERT_OK.
  std::vector<Result<FileActionResult>> results(kFiles, Err("not run"));
  std::latch start(kFiles);
  {
    // The jthreads join as this block ends, before any result is read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kFiles; ++i) {
      threads.emplace_back([&, i] {
        Quarantine own(file_system_, folder, clock_);  // real random suffixes
        // The latch releases all threads together so that their moves overlap.
        start.arrive_and_wait();
        results[i] = own.move_to_quarantine(sources[i]);
      });
    }
  }
  std::set<std::string> targets;
  for (int i = 0; i < kFiles; ++i) {
    ASSERT_OK(results[i]);
    EXPECT_TRUE(results[i]->success) << results[i]->message;
    targets.insert(results[i]->path);
  }
  // Twenty distinct targets and twenty parsed manifest lines show that no file was overwritten and
  // no line was lost or broken by the concurrent appends.
  EXPECT_EQ(targets.size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(parse_manifest(manifest_text()).size(), static_cast<std::size_t>(kFiles));
  ASSERT_EQ(quarantine().list_quarantined().size(), static_cast<std::size_t>(kFiles));

  // Restoring every target puts each source back with its own content.
  for (const std::string& target : targets) ASSERT_OK(quarantine().restore_quarantined_file(target));
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(read_test_file(sources[i]), std::to_string(i));
  EXPECT_TRUE(quarantine().list_quarantined().empty());
}

}  // namespace
}  // namespace velmaris::corrupt
