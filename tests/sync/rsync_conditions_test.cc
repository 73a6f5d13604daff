// The dry run and the sync with the real rsync in conditions of a user's
// machine: a locale that writes numbers with a decimal comma, a source with a
// folder rsync cannot read, a read-only or full drive, and a folder in the
// way of a file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "core/process/posix_process_runner.h"
#include "support/assert_ok.h"
#include "sync/rsync_test_setups.h"
#include "sync/sync_dry_run.h"
#include "sync/sync_progress.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

using RsyncConditionsTest = SyncTest;

// Under LC_ALL=de_DE.UTF-8 rsync writes "Number of regular files
// transferred: 1.200" and "Total file size: 1,20M", which read as 0 files
// and 120,000,000 bytes.
TEST_F(RsyncConditionsTest, ADecimalCommaLocaleChangesNeitherTheDryRunsFiguresNorTheSync) {
  // The locale is built into a private folder; without localedef the test cannot run.
  const std::filesystem::path locales = temp_.path() / "locales";
  std::filesystem::create_directories(locales);
  if (!build_decimal_comma_locale(locales)) GTEST_SKIP() << "localedef is not installed";
  const std::filesystem::path source = temp_.path() / "Library";
  // 1200 files of 1000 bytes each: 1,200,000 bytes, which the locale writes with a grouping dot
  // and a decimal comma.
  for (int i = 0; i < 1200; ++i) {
    testing::write_test_file(source / ("Song " + std::to_string(i) + ".mp3"), std::string(1000, 'x'));
  }
  const std::filesystem::path destination = temp_.path() / "Backup";
  // LOCPATH and LC_ALL are set in this process's environment, which child processes inherit.
  ScopedVariable locale_path("LOCPATH", locales.string());
  ScopedVariable locale("LC_ALL", std::string(kDecimalCommaLocale));

  // The locale is in force for a child that keeps the application's.
  Result<process::ProcessOutput> plain = process::PosixProcessRunner::instance().run(
      {"rsync", "-avhn", "--stats", "--", source.string() + "/", destination.string()});
  // Proves the locale reaches a child run directly, so the correct figures below come from the dry
  // run's own handling and not from a missing locale.
  ASSERT_OK(plain);
  ASSERT_NE(plain->standard_output.find("Number of regular files transferred: 1.200"), std::string::npos)
      << plain->standard_output;

  Result<SyncDryRun> dry_run = sync_dry_run(fs::PosixFileSystem::instance(), process::PosixProcessRunner::instance(),
                                            source.string(), destination.string());
  ASSERT_OK(dry_run);
  // 1200 files, not 0, and 1,200,000 bytes, not 120,000,000.
  EXPECT_EQ(dry_run->files_to_transfer, 1200u);
  EXPECT_EQ(dry_run->total_size_bytes, 1200000u);  // "1.20M"
  // 1,200,000 / 1,048,576 ≈ 1.14, shown with one decimal as "1.1 MB".
  EXPECT_EQ(dry_run->total_size_display, "1.1 MB");
  EXPECT_EQ(dry_run->error_line_count, 0u);

  const SyncOperation started = sync_to_end(source.string(), destination.string());
  EXPECT_EQ(last_exit_.exit_code, 0);
  // The one start received exactly one override, LC_ALL set to C.UTF-8, in place of the inherited
  // German locale.
  EXPECT_EQ(started_environments(), (std::vector<process::EnvironmentOverrides>{{{"LC_ALL", "C.UTF-8"}}}));
  const std::string log = testing::read_test_file(started.log_path);
  // The log's "1.20M" with a decimal dot shows the override reached rsync.
  EXPECT_NE(log.find("total size is 1.20M"), std::string::npos) << log;
  const SyncProgress done = progress();
  EXPECT_EQ(done.status, SyncStatus::kCompleted);
  // 1201 is the 1200 files plus the one "created directory" line.
  EXPECT_EQ(done.files_transferred, 1201u);  // with rsync's "created directory" line
  EXPECT_EQ(done.current_file_percent, 100u);
  // The destination's tree matches the source's, contents included.
  EXPECT_EQ(testing::tree_snapshot(destination), testing::tree_snapshot(source));
  // The application's own locale stays.
  EXPECT_EQ(std::string(std::getenv("LC_ALL")), kDecimalCommaLocale);
}

// Restores a folder's permissions when the test ends, so that its temporary
// folder can be removed.
class PermissionsBack {
 public:
  // Keeps the folder and the mode to restore; copying is deleted so the restore cannot run twice.
  PermissionsBack(std::filesystem::path folder, mode_t mode) : folder_(std::move(folder)), mode_(mode) {}
  // The chmod's result is ignored; the destructor runs even when an ASSERT returns from the test
  // body early.
  ~PermissionsBack() { ::chmod(folder_.c_str(), mode_); }
  PermissionsBack(const PermissionsBack&) = delete;
  PermissionsBack& operator=(const PermissionsBack&) = delete;

 private:
  std::filesystem::path folder_;
  mode_t mode_;
};

TEST_F(RsyncConditionsTest, AnUnreadableFolderLeavesTheDryRunsFiguresAndFailsTheSyncWithRsyncsLines) {
  const std::filesystem::path bin = temp_.path() / "bin";
  std::filesystem::create_directories(bin);
  // A non-empty reason means rsync cannot be run as a user who lacks read access, and the test is
  // skipped.
  if (const std::string why = run_rsync_as_a_user_that_cannot_read(bin); !why.empty()) GTEST_SKIP() << why;
  // `bin` comes first on PATH, so "rsync" is looked up there before anywhere else.
  ScopedVariable path("PATH", bin.string() + ":" + std::getenv("PATH"));
  // Open to the user rsync runs as, except the locked folder.
  ASSERT_EQ(::chmod(temp_.path().c_str(), 0755), 0);
  const std::filesystem::path source = temp_.path() / "Library";
  testing::write_test_file(source / "c.mp3", "third");
  testing::write_test_file(source / "Pop" / "a.mp3", "first");
  testing::write_test_file(source / "Locked" / "b.mp3", "second");
  const std::filesystem::path drive = temp_.path() / "Drive";
  std::filesystem::create_directories(drive);
  // Open to every user, so rsync running as another user can create Backup inside.
  ASSERT_EQ(::chmod(drive.c_str(), 0777), 0);
  // Mode 0 locks the folder to every user but root; `unlock` gives it 0755 back at the end so the
  // temporary folder can be removed.
  ASSERT_EQ(::chmod((source / "Locked").c_str(), 0), 0);
  PermissionsBack unlock(source / "Locked", 0755);
  const std::filesystem::path destination = drive / "Backup";

  Result<SyncDryRun> dry_run = sync_dry_run(fs::PosixFileSystem::instance(), process::PosixProcessRunner::instance(),
                                            source.string(), destination.string());
  ASSERT_OK(dry_run);
  // Only the two readable files count; b.mp3 cannot be listed.
  EXPECT_EQ(dry_run->files_to_transfer, 2u);
  EXPECT_EQ(dry_run->error_line_count, 1u);
  ASSERT_EQ(dry_run->error_lines.size(), 1u);
  EXPECT_TRUE(dry_run->error_lines[0].starts_with("rsync: ")) << dry_run->error_lines[0];
  EXPECT_NE(dry_run->error_lines[0].find((source / "Locked").string()), std::string::npos);
  EXPECT_NE(dry_run->error_lines[0].find("Permission denied"), std::string::npos);
  // The dry run creates nothing, not even the destination.
  EXPECT_FALSE(std::filesystem::exists(destination));

  // The sync copies everything else and ends with 23: failed, with rsync's
  // lines about what it left out.
  sync_to_end(source.string(), destination.string());
  EXPECT_EQ(last_exit_.exit_code, 23);
  EXPECT_EQ(testing::read_test_file(destination / "Pop" / "a.mp3"), "first");
  EXPECT_EQ(testing::read_test_file(destination / "c.mp3"), "third");
  const SyncProgress failed = progress();
  EXPECT_EQ(failed.status, SyncStatus::kFailed);
  ASSERT_EQ(failed.error_lines.size(), 2u);
  // The first line is the same permission line the dry run found; the second is rsync's closing
  // summary.
  EXPECT_EQ(failed.error_lines[0], dry_run->error_lines[0]);
  EXPECT_TRUE(failed.error_lines[1].starts_with("rsync error: some files/attrs were not transferred"))
      << failed.error_lines[1];
  EXPECT_EQ(failed.error_line_count, 2u);
}

// Whether some line of `lines` holds each of `parts`.
bool some_line_holds(const std::vector<std::string>& lines, std::initializer_list<std::string> parts) {
  // True when any single line holds every part; an empty `parts` matches any line, and no lines
  // give false.
  return std::any_of(lines.begin(), lines.end(), [&parts](const std::string& line) {
    return std::all_of(parts.begin(), parts.end(),
                       [&line](const std::string& part) { return line.find(part) != std::string::npos; });
  });
}

// Used only to show all lines in a failure message.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// rsync names the destination's files as its working folder reads, links
// resolved.
std::string as_rsync_names(const std::filesystem::path& folder) { return std::filesystem::canonical(folder).string(); }

TEST_F(RsyncConditionsTest, AReadOnlyDriveFailsTheSyncWithLinesThatNameTheFilesAsTheyAre) {
  const std::filesystem::path source = temp_.path() / "Library";
  // Non-ASCII names check that error lines carry names as they are.
  testing::write_test_file(source / "Beyonc\u00e9 - Caf\u00e9.mp3", "first");
  testing::write_test_file(source / "\u65e5\u672c \U0001f3a4.mp3", "second");
  testing::write_test_file(source / "Karaoke" / "b.cdg", "graphics");
  const std::filesystem::path drive = temp_.path() / "Drive";
  // A 1 MB tmpfs mounted read-only over `drive`; a non-empty refusal skips the test.
  ScopedTmpfs read_only(drive, MS_RDONLY, "size=1m");
  if (!read_only.refused().empty()) GTEST_SKIP() << read_only.refused();
  // The drive's path with links resolved, as rsync prints it.
  const std::string names = as_rsync_names(drive);

  sync_to_end(source.string(), drive.string());
  EXPECT_EQ(last_exit_.exit_code, 23);
  const SyncProgress failed = progress();
  EXPECT_EQ(failed.status, SyncStatus::kFailed);
  // rsync listed both files, but put neither in place.
  EXPECT_EQ(failed.files_transferred, 0u);
  const std::string lines = joined(failed.error_lines);
  // rsync writes to a temporary ".name." file, followed by a suffix, so only that prefix is
  // matched.
  EXPECT_TRUE(some_line_holds(failed.error_lines, {"mkstemp \"" + names + "/.Beyonc\u00e9 - Caf\u00e9.mp3.",
                                                   "Read-only file system (30)"}))
      << lines;
  EXPECT_TRUE(some_line_holds(failed.error_lines,
                              {"mkstemp \"" + names + "/.\u65e5\u672c \U0001f3a4.mp3.", "Read-only file system (30)"}))
      << lines;
  EXPECT_TRUE(some_line_holds(failed.error_lines, {"mkdir \"" + names + "/Karaoke\" failed", "Read-only file system"}))
      << lines;
  EXPECT_TRUE(some_line_holds(failed.error_lines, {"*** Skipping any contents from this failed directory ***"}))
      << lines;
  // No backslash-hash escapes may appear, so the lines show the names unchanged.
  EXPECT_EQ(lines.find("\\#"), std::string::npos) << lines;
  // Every error line is kept: the count equals the lines held.
  EXPECT_EQ(failed.error_line_count, failed.error_lines.size());
}

TEST_F(RsyncConditionsTest, AFullDriveFailsTheSyncWithItsCauseAmongTheLines) {
  const std::filesystem::path source = temp_.path() / "Library";
  // 100 KiB fits the 1 MB tmpfs; 3 MiB cannot.
  testing::write_test_file(source / "A small.mp3", std::string(100 * 1024, 'a'));
  testing::write_test_file(source / "B big.mp4", std::string(3 * 1024 * 1024, 'b'));
  const std::filesystem::path drive = temp_.path() / "Drive";
  ScopedTmpfs small(drive, 0, "size=1m");
  if (!small.refused().empty()) GTEST_SKIP() << small.refused();
  const std::filesystem::path destination = drive / "Backup";

  sync_to_end(source.string(), destination.string());
  // Only a non-zero exit is required, not a particular code.
  EXPECT_NE(last_exit_.exit_code, 0);
  const SyncProgress failed = progress();
  EXPECT_EQ(failed.status, SyncStatus::kFailed);
  EXPECT_TRUE(some_line_holds(failed.error_lines, {"write failed on \"" + as_rsync_names(destination) + "/B big.mp4\"",
                                                   "No space left on device (28)"}))
      << joined(failed.error_lines);
  // The small file only (with rsync's "created directory" line).
  EXPECT_EQ(failed.files_transferred, 2u);
  // The file written before the drive filled up is complete.
  EXPECT_EQ(testing::read_test_file(destination / "A small.mp3"), std::string(100 * 1024, 'a'));
}

TEST_F(RsyncConditionsTest, AFolderInTheWayOfAFileIsWarnedOfByTheDryRunAndFailsTheSync) {
  const std::filesystem::path source = temp_.path() / "Library";
  testing::write_test_file(source / "a.mp3", "first");
  testing::write_test_file(source / "c.mp3", "third");
  testing::write_test_file(source / "Karaoke" / "b.mp3", "second");
  const std::filesystem::path destination = temp_.path() / "Backup";
  // Each folder named like a source file holds a file, so rsync cannot delete it to put the file
  // in its place.
  testing::write_test_file(destination / "a.mp3" / "kept.txt", "mine");
  testing::write_test_file(destination / "Karaoke" / "b.mp3" / "kept.txt", "mine too");
  // Two lines for each file a folder blocks.
  const std::vector<std::string> in_the_way = {
      "could not make way for new regular file: a.mp3", "cannot delete non-empty directory: a.mp3",
      "could not make way for new regular file: Karaoke/b.mp3", "cannot delete non-empty directory: Karaoke/b.mp3"};

  Result<SyncDryRun> dry_run = sync_dry_run(fs::PosixFileSystem::instance(), process::PosixProcessRunner::instance(),
                                            source.string(), destination.string());
  ASSERT_OK(dry_run);
  // Exactly these four lines, nothing else.
  EXPECT_EQ(dry_run->error_line_count, 4u);
  for (const std::string& line : in_the_way) {
    EXPECT_NE(std::find(dry_run->error_lines.begin(), dry_run->error_lines.end(), line), dry_run->error_lines.end())
        << line << "\n" << joined(dry_run->error_lines);
  }

  sync_to_end(source.string(), destination.string());
  EXPECT_EQ(last_exit_.exit_code, 23);
  const SyncProgress failed = progress();
  EXPECT_EQ(failed.status, SyncStatus::kFailed);
  // The destination already exists, so no "created directory" line adds to the count.
  EXPECT_EQ(failed.files_transferred, 1u);  // c.mp3
  EXPECT_EQ(failed.error_line_count, 5u);   // and rsync's closing line
  for (const std::string& line : in_the_way) {
    EXPECT_NE(std::find(failed.error_lines.begin(), failed.error_lines.end(), line), failed.error_lines.end())
        << line << "\n" << joined(failed.error_lines);
  }
  EXPECT_EQ(testing::read_test_file(destination / "c.mp3"), "third");
  // The user's file inside the blocking folder survives the sync.
  EXPECT_EQ(testing::read_test_file(destination / "a.mp3" / "kept.txt"), "mine");
}

}  // namespace
}  // namespace velmaris::sync
