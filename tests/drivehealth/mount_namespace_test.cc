// The probe and the list against the kernel: a child process enters new user
// and mount namespaces (seen by nothing outside it), mounts a tmpfs over /mnt
// and two small ones below it, one with a space in its name and one
// read-only, binds a folder of the test's below it as a drive, and reports
// what the probe, the list and statvfs saw. Where user namespaces are refused
// (most containers), the test is skipped.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/json/codec.h"
#include "drivehealth/diskutil_info.h"
#include "drivehealth/mounted_drives.h"
#include "support/assert_ok.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace velmaris::drivehealth {
namespace {

constexpr int kSkipped = 77;

bool write_file(const char* file, const std::string& text) {
  const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// The child's work. Writes its report to `out`, one item per line: the
// record of each mount, the list, and statvfs of each mount ("total free").
// Returns the child's exit status.
int child(int out, const std::string& stick) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    testing::write_all_to(out, fmt::format("unshare: {}", std::strerror(errno)));
    return kSkipped;
  }
  if (!write_file("/proc/self/setgroups", "deny") || !write_file("/proc/self/uid_map", fmt::format("0 {} 1", uid)) ||
      !write_file("/proc/self/gid_map", fmt::format("0 {} 1", gid))) {
    testing::write_all_to(out, fmt::format("id maps: {}", std::strerror(errno)));
    return kSkipped;
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("velmaris-test", "/mnt", "tmpfs", 0, "size=4m") != 0) {
    testing::write_all_to(out, fmt::format("mount: {}", std::strerror(errno)));
    return kSkipped;
  }
  if (::mkdir("/mnt/DJ Gigs", 0755) != 0 || ::mkdir("/mnt/Locked", 0755) != 0 ||
      ::mount("velmaris-gigs", "/mnt/DJ Gigs", "tmpfs", 0, "size=1m") != 0 ||
      ::mount("velmaris-locked", "/mnt/Locked", "tmpfs", MS_RDONLY, "size=2m") != 0 ||
      ::mkdir("/mnt/DJ Gigs/Karaoke", 0755) != 0 || ::mkdir("/mnt/Stick", 0755) != 0 ||
      ::mount(stick.c_str(), "/mnt/Stick", nullptr, MS_BIND, nullptr) != 0) {
    testing::write_all_to(out, fmt::format("mounts below /mnt: {}", std::strerror(errno)));
    return 1;
  }

  std::string report;
  for (const char* path : {"/mnt/DJ Gigs/Karaoke", "/mnt/Locked"}) {
    Result<DriveInfo> info = read_diskutil_info(path, host_drive_system());
    report += info ? json::write_compact(*info) : "error: " + info.error();
    report += "\n";
  }
  Result<std::vector<DriveInfo>> drives = list_mounted_drives(host_drive_system());
  report += drives ? json::write_compact(*drives) : "error: " + drives.error();
  report += "\n";
  for (const char* path : {"/mnt/DJ Gigs", "/mnt/Locked"}) {
    struct statvfs info {};
    if (::statvfs(path, &info) != 0) return 1;
    report += fmt::format("{} {}\n", info.f_blocks * info.f_frsize, info.f_bavail * info.f_frsize);
  }
  testing::write_all_to(out, report);
  return 0;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(MountNamespaceTest, TheProbeAndTheListAgreeWithTheKernel) {
  // A folder of the test's, bound as a drive: it is one when the file system
  // it lies on has a block device (a tmpfs has none).
  const testing::TempFolder stick;
  struct stat stick_status {};
  ASSERT_EQ(::stat(stick.path().c_str(), &stick_status), 0);
  const bool stick_on_a_disk = major(stick_status.st_dev) != 0;
  const testing::ChildOutcome outcome =
      testing::run_in_child([&](int out) { return child(out, stick.path().string()); });
  const int status = outcome.status;
  const std::string& report = outcome.output;
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "no user and mount namespaces here: " << report;
  ASSERT_EQ(WEXITSTATUS(status), 0) << report;

  const std::vector<std::string> lines = lines_of(report);
  ASSERT_EQ(lines.size(), 5u) << report;
  Result<DriveInfo> gigs = json::read_text<DriveInfo>(lines[0]);
  Result<DriveInfo> locked = json::read_text<DriveInfo>(lines[1]);
  Result<std::vector<DriveInfo>> drives = json::read_text<std::vector<DriveInfo>>(lines[2]);
  ASSERT_OK(gigs);
  ASSERT_OK(locked);
  ASSERT_OK(drives);

  EXPECT_EQ(gigs->mount_point, "/mnt/DJ Gigs/Karaoke");
  EXPECT_EQ(gigs->volume_name, "DJ Gigs");
  EXPECT_EQ(gigs->filesystem, "tmpfs");
  EXPECT_EQ(fmt::format("{} {}", gigs->total_bytes, gigs->free_bytes), lines[3]);
  EXPECT_EQ(gigs->total_bytes, 1048576u);
  EXPECT_EQ(gigs->protocol, "");
  EXPECT_EQ(gigs->device_model, "");
  EXPECT_EQ(gigs->disk_type, "HDD");
  EXPECT_TRUE(gigs->is_writable);

  EXPECT_EQ(locked->volume_name, "Locked");
  EXPECT_EQ(fmt::format("{} {}", locked->total_bytes, locked->free_bytes), lines[4]);
  EXPECT_FALSE(locked->is_writable);
  EXPECT_EQ(locked->health_status, HealthStatus::kCritical);

  // The mounts below /mnt made before ours (if any) are hidden by our /mnt;
  // of ours, the memory file systems are no drives.
  std::vector<std::string> below_mnt;
  for (const DriveInfo& drive : *drives) {
    if (drive.mount_point.starts_with("/mnt/")) below_mnt.push_back(drive.mount_point + " " + drive.volume_name);
  }
  EXPECT_EQ(below_mnt, stick_on_a_disk ? std::vector<std::string>{"/mnt/Stick Stick"} : std::vector<std::string>{});
}

}  // namespace
}  // namespace velmaris::drivehealth
