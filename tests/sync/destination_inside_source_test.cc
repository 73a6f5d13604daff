/*
 * Tests check_destination_outside_source and check_no_overlap. The first test runs a table of
 * source and destination pairs over a real temporary tree that holds links, and each pair is
 * either refused with a message naming the destination as passed or accepted. It then checks
 * relative paths against a chosen working folder. The second test runs check_no_overlap through a
 * recording file system, checks the refusal in each direction and confirms that only stat and
 * realpath calls were made.
 */
#include "sync/destination_inside_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/fs/fault_injecting_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

TEST(DestinationInsideSourceTest, RefusesTheSourceAndWhatLiesBelowItWhateverLinksLeadThere) {
  testing::TempFolder temp;
  const std::filesystem::path small = temp / "small";
  testing::write_test_file(small / "a.mp3", "song");
  std::filesystem::create_directories(small / "Karaoke");
  std::filesystem::create_directories(temp / "small-backup");
  // "link to small" resolves to small itself and "link into small" resolves to a folder inside it,
  // so both count as inside. "link out" sits inside small by name but resolves outside it, and its
  // row below is accepted: the check goes by where a path really leads.
  std::filesystem::create_directory_symlink(small, temp / "link to small");
  std::filesystem::create_directory_symlink(small / "Karaoke", temp / "link into small");
  std::filesystem::create_directory_symlink(temp / "small-backup", small / "link out");
  // Builds absolute path strings under the temporary folder, so each row stays readable.
  const auto at = [&temp](const char* relative) { return (temp / relative).string(); };

  const struct {
    std::string source;
    std::string destination;
    bool refused;
  } cases[] = {
      {at("small"), at("small"), true},
      {at("small"), at("small/"), true},
      {at("small/"), at("small/backup"), true},
      {at("small"), at("small/backup/more/Music"), true},
      {at("small"), at("small/Karaoke"), true},
      {at("small"), at("link to small"), true},
      {at("small"), at("link into small/backup"), true},
      {at("link to small"), at("small/backup"), true},
      {at("small"), at("small/./backup"), true},
      {at("small"), at("small/new/../backup"), true},
      // Not inside.
      {at("small"), at("small-backup"), false},
      {at("small"), at("small-backup/small"), false},
      {at("small"), at("small/link out/backup"), false},
      {at("small"), at("small/../elsewhere"), false},
      {at("small"), temp.path().string(), false},
      {at("small/Karaoke"), at("small"), false},
      // A file or a missing source contains nothing; rsync says what is wrong with it.
      {at("small/a.mp3"), at("small/a.mp3/backup"), false},
      {at("missing"), at("missing/backup"), false},
      {at("small"), "", false},
      {"", at("small"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.destination);
    const Status checked = check_destination_outside_source(fs::PosixFileSystem::instance(), c.source, c.destination);
    if (c.refused) {
      // The message repeats the destination exactly as given, with any trailing slash or dot
      // segment, not its resolved form.
      EXPECT_ERR(checked, "The destination lies inside the source: " + c.destination);
    } else {
      EXPECT_OK(checked);
    }
  }

  // With the working folder at temp, "small/backup" resolves inside small, while "backup" resolves
  // beside it and is accepted.
  ScopedWorkingFolder here(temp.path());
  EXPECT_ERR(check_destination_outside_source(fs::PosixFileSystem::instance(), "small", "small/backup"),
             "The destination lies inside the source: small/backup");
  EXPECT_OK(check_destination_outside_source(fs::PosixFileSystem::instance(), "small", "backup"));
}

TEST(DestinationInsideSourceTest, OnlyLooksAtThePaths) {
  testing::TempFolder temp;
  std::filesystem::create_directories(temp / "small" / "Music");
  // Used only to record calls, with no faults set.
  fs::FaultInjectingFileSystem file_system;
  EXPECT_ERR(check_no_overlap(file_system, (temp / "small").string(), (temp / "small/x").string()),
             "The destination lies inside the source: " + (temp / "small/x").string());
  // With the arguments swapped, the refusal names the source instead.
  EXPECT_ERR(check_no_overlap(file_system, (temp / "small/Music").string(), (temp / "small").string()),
             "The source lies inside the destination: " + (temp / "small/Music").string());
  EXPECT_OK(check_no_overlap(file_system, (temp / "small/Music").string(), (temp / "other").string()));
  // Every recorded call must be a stat or a realpath, so the check never creates or writes
  // anything.
  for (const fs::FsCall& call : file_system.calls()) {
    EXPECT_TRUE(call.op == fs::FsOp::kStat || call.op == fs::FsOp::kRealPath) << fs::fs_op_name(call.op);
  }
}

}  // namespace
}  // namespace velmaris::sync
