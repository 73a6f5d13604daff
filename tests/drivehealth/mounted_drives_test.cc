/*
 * Tests volume_mount_points, which picks from a parsed mount table the mount points shown as
 * volumes, and list_mounted_drives, which builds a DriveInfo for each drive. list_mounted_drives
 * reads mountinfo, devices and space through a FixtureDriveSystem rooted in a DriveFixture folder.
 * The fixture stands in for /proc, /dev and /sys, so the test sees none of the host's mounts.
 */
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

// The result is sorted by bytes, so /Volumes comes before /media. /mnt/Backup, with two mounts
// stacked on it, appears once. Escapes are decoded, as in "DJ Gigs" and "Macintosh HD 2". /,
// /media and /mnt themselves are left out, as are paths where "mnt" or "media" is not the first
// component, such as /home/dj/mnt/inner, /opt/mnt/x and /media2/x.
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

// Drives only: file systems on block devices, network shares and pools of
// disks, never a tmpfs or another file system without a device.
TEST(ListMountedDrivesTest, EachDriveWithItsFacts) {
  DriveFixture fixture;
  // The drive system reads every host path under the fixture's root.
  FixtureDriveSystem system(fixture.root());
  // Kept: block devices, nfs4, sshfs, mergerfs, zfs and a fuseblk on /dev/sdd1. Left out: tmpfs
  // and overlay, which have no device, and a btrfs whose /dev/mapper source has no file in the
  // fixture.
  fixture.mount_info(line(1, 0, "/") +
                     "2 1 8:1 / /mnt/Zulu rw - ext4 /dev/sda1 rw\n"
                     "3 1 8:17 / /media/dj/Alpha ro - vfat /dev/sdb1 ro\n"
                     "4 1 8:33 / /media/dj/Gone rw - ext4 /dev/sdc1 rw\n"
                     "5 1 0:45 / /media/dj/Vault rw - btrfs /dev/mapper/luks-vault rw\n"
                     "6 1 0:46 / /media/dj/Nothing rw - btrfs /dev/mapper/gone rw\n"
                     "7 1 0:52 / /mnt/share rw - nfs4 nas:/music rw\n"
                     "8 1 0:53 / /mnt/laptop rw - fuse.sshfs dj@laptop:/music rw\n"
                     "9 1 0:40 / /mnt/ram rw - tmpfs tmpfs rw,size=4k\n"
                     "10 1 0:60 / /mnt/over rw - overlay overlay rw\n"
                     "11 1 0:61 / /media/dj/USB rw - fuseblk /dev/sdd1 rw\n"
                     "12 1 0:62 / /mnt/tank rw - zfs tank/media rw\n"
                     "13 1 0:63 / /mnt/pool rw - fuse.mergerfs /mnt/disk1:/mnt/disk2 rw\n");
  // The mapper name for Vault is a link to dm-0, which has a sysfs entry; /dev/mapper/gone has
  // neither.
  fixture.file("/dev/dm-0", "");
  fixture.link("/dev/mapper/luks-vault", "/dev/dm-0");
  fixture.folder("/sys/devices/virtual/block/dm-0");
  fixture.link("/sys/class/block/dm-0", "/sys/devices/virtual/block/dm-0");
  fixture.file("/dev/sdd1", "");
  fixture.folder("/sys/devices/pci0000:00/block/sdd/sdd1");
  fixture.link("/sys/class/block/sdd1", "/sys/devices/pci0000:00/block/sdd/sdd1");
  // Every point but Gone gets a folder and a full 4096-byte space, and Gone has no folder at all.
  for (const char* point : {"/mnt/Zulu", "/media/dj/Alpha", "/media/dj/Vault", "/media/dj/Nothing", "/mnt/share",
                            "/mnt/laptop", "/mnt/ram", "/mnt/over", "/media/dj/USB", "/mnt/tank", "/mnt/pool"}) {
    fixture.folder(point);
    system.set_space(point, {.total_bytes = 4096, .used_bytes = 4096, .free_bytes = 0});
  }
  // Zulu is half used. Alpha is 990 of 1000 used and read-only, which gives 99.0% and kCritical.
  system.set_space("/mnt/Zulu", {.total_bytes = 2000, .used_bytes = 1000, .free_bytes = 1000});
  system.set_space("/media/dj/Alpha", {.total_bytes = 1000, .used_bytes = 990, .free_bytes = 10, .read_only = true});

  Result<std::vector<DriveInfo>> drives = list_mounted_drives(system);
  ASSERT_OK(drives);
  std::vector<std::string> points;
  for (const DriveInfo& drive : *drives) points.push_back(drive.mount_point);
  // The output is sorted by mount point, not by table order: Zulu is id 2 but lands after every
  // /media path.
  EXPECT_EQ(points, (std::vector<std::string>{"/media/dj/Alpha", "/media/dj/Gone", "/media/dj/USB", "/media/dj/Vault",
                                              "/mnt/Zulu", "/mnt/laptop", "/mnt/pool", "/mnt/share", "/mnt/tank"}));
  ASSERT_EQ(drives->size(), 9u);
  EXPECT_EQ((*drives)[0].volume_name, "Alpha");
  EXPECT_EQ((*drives)[0].filesystem, "vfat");
  EXPECT_EQ((*drives)[0].used_percentage, 99.0);
  EXPECT_FALSE((*drives)[0].is_writable);
  EXPECT_EQ((*drives)[0].health_status, HealthStatus::kCritical);
  // Listed, but gone by the time its facts are read: the record of an
  // unknown path.
  EXPECT_EQ((*drives)[1].volume_name, "/media/dj/Gone");
  EXPECT_EQ((*drives)[1].total_bytes, 0u);
  // Index 4 is /mnt/Zulu, with the 2000 bytes set above.
  EXPECT_EQ((*drives)[4].total_bytes, 2000u);
  EXPECT_EQ((*drives)[7].filesystem, "nfs4");
  EXPECT_EQ((*drives)[8].filesystem, "zfs");

  // Without mountinfo the listing fails, and the error is the one for listing /Volumes.
  std::filesystem::remove(fixture.host("/proc/self/mountinfo"));
  EXPECT_ERR(list_mounted_drives(system), "Failed to list /Volumes: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace velmaris::drivehealth
