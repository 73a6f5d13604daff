#pragma once

// Setups for tests that run the real rsync in conditions a user's machine
// has: a locale that writes numbers with a decimal comma, a user that cannot
// read every folder of the source, and a drive that is read-only or full.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/process/detached_process.h"
#include "core/process/posix_process_runner.h"
#include "support/temp_folder.h"

namespace velmaris::sync {

// The name of the locale build_decimal_comma_locale makes.
inline constexpr std::string_view kDecimalCommaLocale = "decimal_comma";

// Builds, with localedef, a locale that writes numbers as German does
// ("1.200" files, "1,20M" bytes) into `folder` (to be the LOCPATH), from a
// source of its own, so that only localedef is needed. Returns false when
// localedef is not installed; any other failure fails the test.
inline bool build_decimal_comma_locale(const std::filesystem::path& folder) {
  if (!process::program_on_path("localedef")) return false;
  const std::filesystem::path source = folder / "decimal_comma.src";
  testing::write_test_file(source,
                           "comment_char %\n"
                           "escape_char /\n"
                           "LC_NUMERIC\n"
                           "decimal_point \",\"\n"
                           "thousands_sep \".\"\n"
                           "grouping 3\n"
                           "END LC_NUMERIC\n");
  // -c: the categories left out (all but the numbers) are only warned about.
  Result<process::ProcessOutput> built = process::PosixProcessRunner::instance().run(
      {"localedef", "-c", "-i", source.string(), (folder / kDecimalCommaLocale).string()});
  EXPECT_TRUE(built.has_value()) << built.error();
  EXPECT_TRUE(std::filesystem::exists(folder / kDecimalCommaLocale / "LC_NUMERIC"))
      << (built ? built->standard_error : std::string());
  return true;
}

// The full path of `program` on PATH, or "" when it is not there.
inline std::string path_of(std::string_view program) {
  const char* search = std::getenv("PATH");
  std::string_view folders = search == nullptr ? "/bin:/usr/bin" : search;
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / program;
    if (!folders.substr(0, colon).empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (colon == std::string_view::npos) return "";
    folders.remove_prefix(colon + 1);
  }
}

// How a test makes a folder that rsync cannot read. Run as a plain user, a
// folder without permissions does it. Run as root (root reads every folder),
// `rsync` on PATH becomes, in `bin`, a script that runs the real rsync as
// the unprivileged user 65534 (nobody) through setpriv; the test's folders
// must then be open to that user. Returns "" when it is set up, or why it
// cannot be (the test then skips).
inline std::string run_rsync_as_a_user_that_cannot_read(const std::filesystem::path& bin) {
  if (::geteuid() != 0) return "";
  const std::string setpriv = path_of("setpriv");
  const std::string rsync = path_of("rsync");
  if (setpriv.empty() || rsync.empty()) {
    return "the tests run as root, which reads every folder, and setpriv is missing to run rsync as another user";
  }
  testing::write_test_file(bin / "rsync", "#!/bin/sh\nexec " + setpriv +
                                              " --reuid=65534 --regid=65534 --clear-groups " + rsync + " \"$@\"\n");
  EXPECT_EQ(::chmod((bin / "rsync").c_str(), 0755), 0);
  return "";
}

// A tmpfs mounted on `folder` (made if missing) for the life of the object,
// with `flags` (MS_RDONLY for a read-only drive) and `options` ("size=1m"
// for a small one). Where mounting is refused (no privilege, as in most
// containers), refused() says why and the test skips.
class ScopedTmpfs {
 public:
  ScopedTmpfs(std::filesystem::path folder, unsigned long flags, const std::string& options)
      : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    if (::mount("velmaris-test", folder_.c_str(), "tmpfs", flags, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      refused_ = std::string("mounting a tmpfs is refused here: ") + std::strerror(errno);
    }
  }
  ~ScopedTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  const std::string& refused() const { return refused_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string refused_;
};

}  // namespace velmaris::sync
