/*
 * Tests probe_drive_facts and read_diskutil_info against a fake /proc and /sys tree built by
 * DriveFixture, with statvfs answers from FixtureDriveSystem. probe_drive_facts writes
 * diskutil-style "Key: value" lines from the mount table, sysfs attributes and the space answers.
 * read_diskutil_info runs that text through the parser into a DriveInfo. SetUp builds one machine
 * with mounts of many kinds, each tied to its disk by device-number and block-name links. The
 * cases check which lines each kind yields, in which order, and the failure when the mount table
 * is gone.
 */
#include "drivehealth/drive_facts_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "drive_fixture.h"
#include "drivehealth/diskutil_info.h"
#include "support/assert_ok.h"

namespace velmaris::drivehealth {
namespace {

using testing::DriveFixture;
using testing::FixtureDriveSystem;

// Every disk folder below lies under this root, on the path its bus would give it. Only the paths
// differ between the USB, SATA, SD and NVMe disks, yet each expects a different Protocol line.
const std::string kPci = "/sys/devices/pci0000:00";

// One machine with a drive of every kind, mounted as a desktop mounts them.
class DriveFactsProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mount points are escaped as the kernel writes them (\040 for a space). /mnt/stack is mounted
    // twice, and the expected facts follow the later ext4 entry (id 38, parent 37). The last line
    // is not a mount and must not fail the probe.
    fixture_.mount_info(
        "1 0 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
        "20 1 0:20 / /proc rw,nosuid - proc proc rw\n"
        "30 1 8:17 / /media/dj/STICK rw,nosuid,nodev shared:2 - vfat /dev/sdb1 rw,uid=1000\n"
        "31 1 8:33 / /media/dj/DJ\\040Gigs rw shared:3 - exfat /dev/sdc1 rw\n"
        "32 1 8:1 / /mnt/Archive rw - ext4 /dev/sda1 rw\n"
        "33 1 179:1 / /media/dj/SD64 rw - vfat /dev/mmcblk0p1 rw\n"
        "34 1 7:0 / /mnt/image ro - squashfs /dev/loop0 ro\n"
        "35 1 0:45 / /media/dj/Vault rw - btrfs /dev/mapper/luks-vault rw,subvol=/\n"
        "36 1 0:50 / /mnt/ram rw - tmpfs tmpfs rw\n"
        "37 1 0:51 / /mnt/stack rw - tmpfs first rw\n"
        "38 37 8:49 / /mnt/stack rw - ext4 /dev/sdd1 rw\n"
        "39 1 8:81 / /mnt/Reader rw - vfat /dev/sdf1 rw\n"
        "this line is not a mount\n");

    // The internal NVMe disk holding "/".
    disk(kPci + "/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "nvme0n1p2", "259:2", "0", "0");
    // The newline is stripped, and the model alone becomes the Device / Media Name.
    fixture_.file(kPci + "/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/device/model", "Samsung SSD 980 PRO 1TB\n");
    // A USB 2.0 stick.
    usb_disk("/usb1/1-2", "480", "sdb", "8:17", "1", "1", "SanDisk ", "Cruzer Blade    ");
    // A USB 3 SSD (10 Gbit/s).
    usb_disk("/usb2/2-1", "10000", "sdc", "8:33", "0", "0", "Samsung", "PSSD T7");
    // A SATA disk.
    const std::string sata = kPci + "/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    // Removable 0 and rotational 1 give "Removable Media: Fixed" and "Solid State: No". The padded
    // vendor "ATA" is trimmed and joined to the model with one space.
    disk(sata, "sda1", "8:1", "0", "1");
    fixture_.file(sata + "/device/vendor", "ATA     \n");
    fixture_.file(sata + "/device/model", "ST2000DM008-2FR1\n");
    // An SD card in the laptop's reader.
    const std::string sd = kPci + "/0000:00:14.5/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0";
    // The SD card's name comes from device/name. Removable 0 still gives Fixed here, and Protocol
    // is SD.
    disk(sd, "mmcblk0p1", "179:1", "0", "0");
    fixture_.file(sd + "/device/name", "SD64G\n");
    // A disk image.
    disk("/sys/devices/virtual/block/loop0", "", "7:0", "0", "1");
    // btrfs (no device number) on LUKS on a USB 3.0 disk.
    usb_disk("/usb2/2-4", "5000", "sde", "8:65", "0", "1", "WD", "Elements 25A2");
    // btrfs reports device 0:45, which has no /sys/dev/block link. The disk is reached from
    // /dev/mapper/luks-vault through /dev/dm-0 to /sys/class/block/dm-0 and its slave sde1. The
    // Vault facts therefore name the WD USB 3.0 disk.
    fixture_.file("/sys/devices/virtual/block/dm-0/removable", "0\n");
    fixture_.folder("/sys/devices/virtual/block/dm-0/slaves/sde1");
    fixture_.link("/sys/class/block/dm-0", "/sys/devices/virtual/block/dm-0");
    // An empty file is enough for the mapper link to resolve to an existing /dev/dm-0.
    fixture_.file("/dev/dm-0", "");
    fixture_.link("/dev/mapper/luks-vault", "/dev/dm-0");
    // Stacked on a tmpfs: a USB 3.2 disk.
    usb_disk("/usb3/3-1", "20000", "sdd", "8:49", "0", "0", "SanDisk", "Extreme Pro");
    // A card reader on a full-speed port.
    usb_disk("/usb1/1-4", "12", "sdf", "8:81", "1", "0", "Generic", "Card Reader");

    // Every mount point gets a folder and the same default space. Of the 1000 bytes, 500 are used
    // and 400 free, so 100 are kept for root.
    for (const char* point : {"/", "/media/dj/STICK", "/media/dj/DJ Gigs", "/mnt/Archive", "/media/dj/SD64",
                              "/mnt/image", "/media/dj/Vault", "/mnt/ram", "/mnt/stack", "/mnt/Reader"}) {
      fixture_.folder(point);
      system_.set_space(point, {.total_bytes = 1000, .used_bytes = 500, .free_bytes = 400});
    }
    system_.set_space("/", {.total_bytes = 512110190592, .used_bytes = 386000000000, .free_bytes = 100000000000});
    // read_only gives "Read-Only Volume: Yes"; free 0 appears as Container Free Space 0.
    system_.set_space("/mnt/image", {.total_bytes = 4096, .used_bytes = 4096, .free_bytes = 0, .read_only = true});
    // A subfolder and a link are probed below to show they resolve to the drive holding them.
    fixture_.folder("/media/dj/STICK/Music/Karaoke");
    fixture_.link("/home/dj/gigs", "/media/dj/DJ Gigs");
  }

  // A disk folder with a partition `partition` (none when empty) whose device
  // number is `dev`.
  void disk(const std::string& folder, const std::string& partition, const std::string& dev,
            const std::string& removable, const std::string& rotational) {
    // Values end in a newline as sysfs writes them; the probe must trim it.
    fixture_.file(folder + "/removable", removable + "\n");
    fixture_.file(folder + "/queue/rotational", rotational + "\n");
    fixture_.folder(folder + "/slaves");
    // With no partition the block device is the disk folder itself, as for loop0.
    const std::string device = partition.empty() ? folder : folder + "/" + partition;
    // The partition file marks the folder as a partition, apart from its parent disk.
    if (!partition.empty()) fixture_.file(device + "/partition", "1\n");
    // Links the major:minor number from the mount table to the device folder, so the mount can be
    // traced to its disk.
    fixture_.link("/sys/dev/block/" + dev, device);
    // Also links the last folder name, e.g. sdb1, under /sys/class/block, the path used when only
    // a device name is known.
    fixture_.link("/sys/class/block/" + device.substr(device.rfind('/') + 1), device);
  }

  // A SCSI disk `name` behind the USB device `usb_device` (below the xHCI
  // controller) at `speed`, with partition {name}1.
  void usb_disk(const std::string& usb_device, const std::string& speed, const std::string& name,
                const std::string& dev, const std::string& removable, const std::string& rotational,
                const std::string& vendor, const std::string& model) {
    // 0000:00:14.0 is the USB controller; the speed file sits on the USB device folder above the
    // SCSI host.
    const std::string device = kPci + "/0000:00:14.0" + usb_device;
    fixture_.file(device + "/speed", speed + "\n");
    // The last component, e.g. 1-2, also names the interface folder 1-2:1.0 below it.
    const std::string port = device.substr(device.rfind('/') + 1);
    const std::string folder = device + "/" + port + ":1.0/host6/target6:0:0/6:0:0:0/block/" + name;
    // The partition is always the disk name plus 1, e.g. sdb1 for the mount's /dev/sdb1.
    disk(folder, name + "1", dev, removable, rotational);
    fixture_.file(folder + "/device/vendor", vendor + "\n");
    fixture_.file(folder + "/device/model", model + "\n");
  }

  // The tree lives in a temporary folder, one per test.
  DriveFixture fixture_;
  // Rooted at the fixture tree, so path resolution and space answers come from it and not from the
  // real machine.
  FixtureDriveSystem system_{fixture_.root()};
};

// Speeds 480, 10000, 5000, 20000 and 12 give USB 2.0, 3.1, 3.0, 3.2 and plain USB. Lines always
// come in the order Volume Name, Type, the three spaces, Read-Only, then Removable Media, Solid
// State, Device / Media Name and Protocol when a disk is found. "/" has no Volume Name line. tmpfs
// mounts stop after Read-Only.
TEST_F(DriveFactsProbeTest, EachKindOfDriveGivesItsFacts) {
  struct Case {
    const char* path;
    const char* facts;
  };
  const Case cases[] = {
      {"/media/dj/STICK",
       "Volume Name: STICK\nType (Bundle): vfat\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\nRemovable Media: "
       "Removable\nSolid State: No\n"
       "Device / Media Name: SanDisk Cruzer Blade\nProtocol: USB 2.0\n"},
      {"/media/dj/DJ Gigs",
       "Volume Name: DJ Gigs\nType (Bundle): exfat\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\nRemovable Media: "
       "Fixed\nSolid State: Yes\n"
       "Device / Media Name: Samsung PSSD T7\nProtocol: USB 3.1\n"},
      {"/",
       "Type (Bundle): ext4\nContainer Total Space: (512110190592 Bytes)\n"
       "Container Free Space: (100000000000 Bytes)\nVolume Used Space: (386000000000 Bytes)\nRead-Only Volume: "
       "No\nRemovable Media: Fixed\nSolid State: Yes\n"
       "Device / Media Name: Samsung SSD 980 PRO 1TB\nProtocol: PCI-Express\n"},
      {"/mnt/Archive",
       "Volume Name: Archive\nType (Bundle): ext4\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\nRemovable Media: "
       "Fixed\nSolid State: No\n"
       "Device / Media Name: ATA ST2000DM008-2FR1\nProtocol: SATA\n"},
      {"/media/dj/SD64",
       "Volume Name: SD64\nType (Bundle): vfat\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\nRemovable Media: "
       "Fixed\nSolid State: Yes\n"
       "Device / Media Name: SD64G\nProtocol: SD\n"},
      {"/mnt/image",
       "Volume Name: image\nType (Bundle): squashfs\nContainer Total Space: (4096 Bytes)\n"
       "Container Free Space: (0 Bytes)\nVolume Used Space: (4096 Bytes)\nRead-Only Volume: Yes\nRemovable Media: "
       "Fixed\nSolid State: No\n"
       "Protocol: Disk Image\n"},
      {"/media/dj/Vault",
       "Volume Name: Vault\nType (Bundle): btrfs\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\nRemovable Media: "
       "Fixed\nSolid State: No\n"
       "Device / Media Name: WD Elements 25A2\nProtocol: USB 3.0\n"},
      {"/mnt/ram",
       "Volume Name: ram\nType (Bundle): tmpfs\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\n"},
      {"/mnt/stack",
       "Volume Name: stack\nType (Bundle): ext4\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\nRemovable Media: "
       "Fixed\nSolid State: Yes\n"
       "Device / Media Name: SanDisk Extreme Pro\nProtocol: USB 3.2\n"},
      {"/mnt/Reader",
       "Volume Name: Reader\nType (Bundle): vfat\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\nRemovable Media: "
       "Removable\nSolid State: Yes\n"
       "Device / Media Name: Generic Card Reader\nProtocol: USB\n"},
      // A folder on a drive, and a link to a drive, give the drive's facts.
      {"/media/dj/STICK/Music/Karaoke",
       "Volume Name: STICK\nType (Bundle): vfat\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\nRemovable Media: "
       "Removable\nSolid State: No\n"
       "Device / Media Name: SanDisk Cruzer Blade\nProtocol: USB 2.0\n"},
      {"/home/dj/gigs",
       "Volume Name: DJ Gigs\nType (Bundle): exfat\nContainer Total Space: (1000 Bytes)\n"
       "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\nRemovable Media: "
       "Fixed\nSolid State: Yes\n"
       "Device / Media Name: Samsung PSSD T7\nProtocol: USB 3.1\n"},
      // Nothing there: no facts at all.
      {"/media/dj/GONE", ""},
      {"", ""},
  };
  // An unknown or empty path is still a success with empty facts, never an error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Result<std::string> facts = probe_drive_facts(system_, c.path);
    ASSERT_OK(facts);
    EXPECT_EQ(*facts, c.facts);
  }
}

TEST_F(DriveFactsProbeTest, TheRecordOfAUsbStickAndOfAnUnknownPath) {
  // Reading a subfolder keeps the given path as mount_point; the volume name comes from the drive.
  Result<DriveInfo> stick = read_diskutil_info("/media/dj/STICK/Music", system_);
  ASSERT_OK(stick);
  EXPECT_EQ(stick->mount_point, "/media/dj/STICK/Music");
  EXPECT_EQ(stick->volume_name, "STICK");
  EXPECT_EQ(stick->filesystem, "vfat");
  // As df gives them: 500 used, 400 available, 100 kept for root.
  EXPECT_EQ(stick->total_bytes, 1000u);
  EXPECT_EQ(stick->free_bytes, 400u);
  EXPECT_EQ(stick->used_bytes, 500u);
  // 500 used of 500 + 400 is 55.55…, rounded up to 55.6; the 100 root bytes count as neither.
  EXPECT_EQ(stick->used_percentage, 55.6);
  EXPECT_EQ(stick->disk_type, "External");
  EXPECT_EQ(stick->protocol, "USB 2.0");
  EXPECT_TRUE(stick->is_removable);
  EXPECT_TRUE(stick->is_writable);
  // 400 bytes free of 1000.
  EXPECT_EQ(stick->warnings, std::vector<std::string>{"Only 0.0 GB free space remaining"});
  EXPECT_EQ(stick->health_status, HealthStatus::kWarning);

  // A path with no mount still succeeds, with the defaults of empty output.
  Result<DriveInfo> gone = read_diskutil_info("/media/dj/GONE", system_);
  ASSERT_OK(gone);
  EXPECT_EQ(gone->volume_name, "/media/dj/GONE");
  EXPECT_EQ(gone->total_bytes, 0u);
  EXPECT_EQ(gone->disk_type, "HDD");
  EXPECT_TRUE(gone->is_writable);
  EXPECT_TRUE(gone->warnings.empty());
  EXPECT_EQ(gone->health_status, HealthStatus::kHealthy);
}

// The kernel writes a line feed in a mount point as \012.
TEST_F(DriveFactsProbeTest, AMountPointWithALineFeedStaysOneValue) {
  // Replaces the whole mount table, so only these two mounts exist for this test.
  fixture_.mount_info("1 0 0:50 / / rw - tmpfs tmpfs rw\n2 1 0:51 / /mnt/A\\012Protocol:\\040USB rw - tmpfs t rw\n");
  fixture_.folder("/mnt/A\nProtocol: USB");
  system_.set_space("/mnt/A\nProtocol: USB", {.total_bytes = 1000, .used_bytes = 500, .free_bytes = 400});
  Result<std::string> facts = probe_drive_facts(system_, "/mnt/A\nProtocol: USB");
  ASSERT_OK(facts);
  // The line feed becomes a space inside Volume Name, so the text after it cannot form its own
  // Protocol line. Device 0:51 has no sysfs link, so the output stops after Read-Only.
  EXPECT_EQ(*facts,
            "Volume Name: A Protocol: USB\nType (Bundle): tmpfs\nContainer Total Space: (1000 Bytes)\n"
            "Container Free Space: (400 Bytes)\nVolume Used Space: (500 Bytes)\nRead-Only Volume: No\n");
}

// Without the mount table the probe fails. The error carries the "Failed to run diskutil:" prefix
// and the missing-file text.
TEST_F(DriveFactsProbeTest, AnUnreadableMountTableFailsTheProbe) {
  std::filesystem::remove(fixture_.host("/proc/self/mountinfo"));
  EXPECT_ERR(read_diskutil_info("/media/dj/STICK", system_),
             "Failed to run diskutil: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace velmaris::drivehealth
