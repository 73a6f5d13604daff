#include "drivehealth/mounted_drives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::drivehealth {
namespace {

using testing::DriveFixture;
using testing::FixtureDriveSystem;
using testing::line;

TEST(VolumeMountPointsTest, ReachableMountsBelowAVolumesRootOnceInByteOrder) {
  const std::vector<MountEntry> entries =
      parse_mount_info(line(1, 0, "/") + line(2, 1, "/media") + line(3, 2, "/media/dj/Zebra") +
                       line(4, 2, "/media/dj/DJ\\040Gigs") + line(5, 1, "/mnt") + line(6, 5, "/mnt/Backup") +
                       line(7, 6, "/mnt/Backup") + line(8, 1, "/run/media/dj/X") + line(9, 1, "/Volumes/Recovery") +
                       line(10, 1, "/Volumes/Macintosh\\040HD") + line(11, 1, "/Volumes/Macintosh\\040HD\\0402") +
                       line(12, 1, "/Volumes/Stick") + line(13, 1, "/home/dj/mnt/inner") + line(14, 1, "/media2/x") +
                       line(15, 1, "/opt/mnt/x") + line(16, 3, "/media/dj/Zebra/\xc3\xa9") + line(17, 1, "/mnt/old"));
  EXPECT_EQ(
      volume_mount_points(entries),
      (std::vector<std::string>{"/Volumes/Macintosh HD 2", "/Volumes/Stick", "/media/dj/DJ Gigs", "/media/dj/Zebra",
                                "/media/dj/Zebra/\xc3\xa9", "/mnt/Backup", "/run/media/dj/X"}));
}

TEST(ListMountedDrivesTest, EachVolumeWithItsFacts) {
  DriveFixture fixture;
  FixtureDriveSystem system(fixture.root());
  fixture.mount_info(line(1, 0, "/") + line(2, 1, "/mnt/Zulu") + line(3, 1, "/media/dj/Alpha") +
                     line(4, 1, "/media/dj/Gone"));
  for (const char* point : {"/mnt/Zulu", "/media/dj/Alpha"}) fixture.folder(point);
  system.set_space("/mnt/Zulu", {2000, 1000, false});
  system.set_space("/media/dj/Alpha", {1000, 10, true});

  Result<std::vector<DriveInfo>> drives = list_mounted_drives(system);
  ASSERT_OK(drives);
  ASSERT_EQ(drives->size(), 3u);
  EXPECT_EQ((*drives)[0].mount_point, "/media/dj/Alpha");
  EXPECT_EQ((*drives)[0].volume_name, "Alpha");
  EXPECT_EQ((*drives)[0].filesystem, "tmpfs");
  EXPECT_EQ((*drives)[0].used_percentage, 99.0);
  EXPECT_FALSE((*drives)[0].is_writable);
  EXPECT_EQ((*drives)[0].health_status, HealthStatus::kCritical);
  // Listed, but gone by the time its facts are read: the record of an
  // unknown path.
  EXPECT_EQ((*drives)[1].mount_point, "/media/dj/Gone");
  EXPECT_EQ((*drives)[1].volume_name, "/media/dj/Gone");
  EXPECT_EQ((*drives)[1].total_bytes, 0u);
  EXPECT_EQ((*drives)[2].mount_point, "/mnt/Zulu");
  EXPECT_EQ((*drives)[2].total_bytes, 2000u);

  std::filesystem::remove(fixture.host("/proc/self/mountinfo"));
  EXPECT_ERR(list_mounted_drives(system), "Failed to list /Volumes: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace velmaris::drivehealth
