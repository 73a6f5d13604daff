/*
 * Tests the text side of drive health. diskutil_value picks one key's value from diskutil-style
 * "Key: value" output, and parse_byte_count reads a byte count from such a value. used_share gives
 * a df-style use percentage, and drive_info_from_output combines these into a DriveInfo with disk
 * type, warnings and health status. Every case feeds literal output text, so each fallback rule
 * and threshold is fixed by the expected values below.
 */
#include "drivehealth/diskutil_info.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/json/codec.h"

namespace velmaris::drivehealth {
namespace {

// Matching is case-sensitive and must start the line after leading whitespace, so "Device
// Protocol:" and "protocol:" miss. CR of CRLF endings and the spaces around the value are dropped.
TEST(DiskutilValueTest, TheFirstLineBeginningWithTheKeyGivesItsTrimmedRest) {
  struct Case {
    const char* output;
    const char* key;
    std::optional<std::string> value;
  };
  // A repeated key keeps its first value, even an empty one, as the fifth case shows.
  const Case cases[] = {
      {"   Protocol:     USB   \n", "Protocol:", "USB"},
      {"Protocol: USB\r\nSolid State: Yes\r\n", "Protocol:", "USB"},
      {"Protocol: USB\r\nSolid State: Yes", "Solid State:", "Yes"},
      {"Protocol: SATA\nProtocol: USB\n", "Protocol:", "SATA"},
      {"Protocol:\nProtocol: USB\n", "Protocol:", ""},
      {"\xc2\xa0\xe3\x80\x80Volume Name:\xc2\xa0 DJ Gigs \xe2\x80\x83\n", "Volume Name:", "DJ Gigs"},
      {"Device Protocol: USB\n", "Protocol:", std::nullopt},
      {"protocol: USB\n", "Protocol:", std::nullopt},
      {"Protocol USB\n", "Protocol:", std::nullopt},
      {"", "Protocol:", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(diskutil_value(c.output, c.key), c.value);
  }
}

// A value holding "(" followed by a number and "Bytes" gives that number with commas removed.
// Otherwise the whole trimmed value must be digits with at most one leading +. Anything else,
// including a value above the uint64 maximum, gives 0.
TEST(ParseByteCountTest, TheCountInParenthesesOrTheWholeValue) {
  struct Case {
    const char* value;
    std::uint64_t count;
  };
  const Case cases[] = {
      {"500.1 GB (500107862016 Bytes) (exactly 976773168 512-Byte-Units)", 500107862016},
      {"1.2 KB (1,234 Bytes)", 1234},
      {"123456", 123456},
      {" +42 ", 42},
      {"( 7 Bytes)", 7},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", 0},
      {"12.5 GB", 0},
      {"-5", 0},
      {"+", 0},
      {"++5", 0},
      {"", 0},
      {"(Bytes)", 0},
      // "Bytes" before the "(" does not count: the whole value is read.
      {"Bytes (12", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(parse_byte_count(c.value), c.count);
  }
}

// The record of an output as the page receives it.
std::string record_of(const std::string& output) {
  // Compact JSON of the parsed record, so tests can search for a run of fields or compare the
  // whole record.
  return json::write_compact(drive_info_from_output("/Volumes/X", output));
}

// df's Use%: used ÷ (used + available), rounded up.
TEST(UsedShareTest, UsedOverUsedAndAvailableRoundedUp) {
  // The share has one decimal, rounded up: 1 of 3 is 33.33… and becomes 33.4, and 9501 of 10000
  // gives 95.01 and becomes 95.1. 0 used of 0 gives 0.0 with no division.
  struct Case {
    std::uint64_t used;
    std::uint64_t free;
    double share;
  };
  // The uint64 maximum. kMax + kMax does not fit in uint64, yet the expected share is exactly
  // 50.0.
  constexpr std::uint64_t kMax = 18446744073709551615u;
  const Case cases[] = {
      {0, 0, 0.0},
      {0, 5, 0.0},
      {1, 2, 33.4},
      {2, 1, 66.7},
      {950, 50, 95.0},
      {850, 150, 85.0},
      {9501, 499, 95.1},
      {1, 999999, 0.1},
      {5, 0, 100.0},
      // A 500 GB ext4 root: 5 % kept for root, 100 GB in use, 375 GB free.
      {100000000000, 375000000000, 21.1},
      {kMax, kMax, 50.0},
      {1, kMax, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.used) + " used, " + std::to_string(c.free) + " free");
    EXPECT_EQ(used_share(c.used, c.free), c.share);
  }
}

// Type (Bundle) is preferred over File System Personality, Container Total Space over Disk Size,
// and Container Free Space over Volume Free Space. A preferred key that is present but empty or
// unparsable gives 0 or "" instead of falling back. More free than total gives 0 used. Volume Used
// Space of 400 with 550 free gives 400 / 950 = 42.1…, shown as 42.2. An unparsable used space
// gives 0 used rather than total minus free.
TEST(DriveInfoFromOutputTest, FallbackKeysCountOnlyWhenThePreferredKeyIsAbsent) {
  struct Case {
    const char* name;
    std::string output;
    std::string fields;  // filesystem to used_percentage
  };
  const Case cases[] = {
      {"preferred keys",
       "Type (Bundle): apfs\nFile System Personality: APFS\nContainer Total Space: (100 Bytes)\n"
       "Disk Size: (200 Bytes)\nContainer Free Space: (50 Bytes)\nVolume Free Space: (10 Bytes)\n",
       R"("filesystem":"apfs","total_bytes":100,"free_bytes":50,"used_bytes":50,"used_percentage":50.0)"},
      {"fallback keys", "File System Personality: ExFAT\nDisk Size: (200 Bytes)\nVolume Free Space: (10 Bytes)\n",
       R"("filesystem":"ExFAT","total_bytes":200,"free_bytes":10,"used_bytes":190,"used_percentage":95.0)"},
      {"a preferred key that is not a number",
       "Container Total Space: 12.5 GB\nDisk Size: (200 Bytes)\nContainer Free Space:\nVolume Free Space: (10 Bytes)\n",
       R"("filesystem":"","total_bytes":0,"free_bytes":0,"used_bytes":0,"used_percentage":0.0)"},
      {"an empty preferred type", "Type (Bundle):\nFile System Personality: HFS+\n",
       R"("filesystem":"","total_bytes":0,"free_bytes":0,"used_bytes":0,"used_percentage":0.0)"},
      {"more free than total", "Container Total Space: (100 Bytes)\nContainer Free Space: (150 Bytes)\n",
       R"("filesystem":"","total_bytes":100,"free_bytes":150,"used_bytes":0,"used_percentage":0.0)"},
      {"a third used, rounded up", "Container Total Space: (3 Bytes)\nContainer Free Space: (2 Bytes)\n",
       R"("filesystem":"","total_bytes":3,"free_bytes":2,"used_bytes":1,"used_percentage":33.4)"},
      {"two thirds used", "Container Total Space: (3 Bytes)\nContainer Free Space: (1 Bytes)\n",
       R"("filesystem":"","total_bytes":3,"free_bytes":1,"used_bytes":2,"used_percentage":66.7)"},
      // Blocks kept for root count neither as used nor as free.
      {"the used space given",
       "Container Total Space: (1000 Bytes)\nContainer Free Space: (550 Bytes)\nVolume Used Space: (400 Bytes)\n",
       R"("filesystem":"","total_bytes":1000,"free_bytes":550,"used_bytes":400,"used_percentage":42.2)"},
      {"a used space that is not a number",
       "Container Total Space: (1000 Bytes)\nContainer Free Space: (550 Bytes)\nVolume Used Space: many\n",
       R"("filesystem":"","total_bytes":1000,"free_bytes":550,"used_bytes":0,"used_percentage":0.0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A substring search, so only the listed fields are checked. The full record is printed when
    // the check fails.
    EXPECT_NE(record_of(c.output).find(c.fields), std::string::npos) << record_of(c.output);
  }
}

// More than 85.0 % used warns and more than 95.0 % is critical. Free space below 5 GiB (5368709120
// bytes) adds an "Only … GB" line, in units of 2^30: 3000000000 bytes gives 2.8 and 5368709119
// gives 5.0. A read-only volume is critical at any usage. A total of 0 brings no free-space
// warning.
TEST(DriveInfoFromOutputTest, WarningsAndHealthFollowUsageFreeSpaceAndWritability) {
  // 10^13 bytes, so each 10^11 of free space is 1 %. 1.5 × 10^12 free is exactly 85.0 % used, and
  // 1.49 × 10^12 is 85.1 %.
  const std::string total = "Container Total Space: (10000000000000 Bytes)\n";
  struct Case {
    const char* name;
    std::string output;
    std::vector<std::string> warnings;
    HealthStatus status;
  };
  const Case cases[] = {
      {"85.0% used", total + "Container Free Space: (1500000000000 Bytes)\n", {}, HealthStatus::kHealthy},
      {"85.1% used",
       total + "Container Free Space: (1490000000000 Bytes)\n",
       {"Drive is 85.1% full \u2014 consider freeing space"},
       HealthStatus::kWarning},
      {"95.0% used",
       total + "Container Free Space: (500000000000 Bytes)\n",
       {"Drive is 95.0% full \u2014 consider freeing space"},
       HealthStatus::kWarning},
      {"95.1% used",
       total + "Container Free Space: (490000000000 Bytes)\n",
       {"Drive is 95.1% full \u2014 critically low space!"},
       HealthStatus::kCritical},
      {"5 GiB free",
       "Container Total Space: (1000000000000 Bytes)\nContainer Free Space: (5368709120 Bytes)\n",
       {"Drive is 99.5% full \u2014 critically low space!"},
       HealthStatus::kCritical},
      {"one byte less than 5 GiB free",
       "Container Total Space: (1000000000000 Bytes)\nContainer Free Space: (5368709119 Bytes)\n",
       {"Drive is 99.5% full \u2014 critically low space!", "Only 5.0 GB free space remaining"},
       HealthStatus::kCritical},
      {"little free on a small drive",
       "Container Total Space: (8000000000 Bytes)\nVolume Free Space: (3000000000 Bytes)\n",
       {"Only 2.8 GB free space remaining"},
       HealthStatus::kWarning},
      {"total 0 with nothing free",
       "Container Total Space: (0 Bytes)\nContainer Free Space: (0 Bytes)\n",
       {},
       HealthStatus::kHealthy},
      {"read-only and nearly empty",
       total + "Container Free Space: (9000000000000 Bytes)\nRead-Only Volume: Yes\n",
       {"Drive is read-only \u2014 cannot sync or modify files"},
       HealthStatus::kCritical},
      {"read-only answered otherwise",
       total + "Container Free Space: (9000000000000 Bytes)\nRead-Only Volume: No\n",
       {},
       HealthStatus::kHealthy},
      {"nothing known", "", {}, HealthStatus::kHealthy},
      // 85.5 % of the size is taken or kept for root, 84.8 % of what the
      // user can use is in use.
      {"blocks kept for root are not used space",
       total + "Container Free Space: (1450000000000 Bytes)\nVolume Used Space: (8050000000000 Bytes)\n",
       {},
       HealthStatus::kHealthy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DriveInfo info = drive_info_from_output("/Volumes/X", c.output);
    EXPECT_EQ(info.warnings, c.warnings);
    EXPECT_EQ(info.health_status, c.status);
  }
}

// Solid State: Yes gives SSD even when removable. A USB protocol or the removable SD card gives
// External. Lowercase "usb" and empty output fall back to HDD. is_removable is true only for
// Removable Media: Removable.
TEST(DriveInfoFromOutputTest, DiskTypeBySolidStateRemovableAndProtocol) {
  struct Case {
    const char* output;
    const char* disk_type;
    bool removable;
  };
  const Case cases[] = {
      {"Protocol: USB\nRemovable Media: Fixed\nSolid State: No\n", "External", false},
      {"Protocol: USB 3.1\nSolid State: Yes\n", "SSD", false},
      {"Protocol: SATA\nRemovable Media: Fixed\nSolid State: No\n", "HDD", false},
      {"Protocol: SD\nRemovable Media: Removable\n", "External", true},
      {"Protocol: PCI-Express\nSolid State: Yes\nRemovable Media: Removable\n", "SSD", true},
      {"Protocol: usb\n", "HDD", false},
      {"", "HDD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const DriveInfo info = drive_info_from_output("/Volumes/X", c.output);
    EXPECT_EQ(info.disk_type, c.disk_type);
    EXPECT_EQ(info.is_removable, c.removable);
  }
}

// The 1000 bytes free are far below 5 GiB, so health is Warning with "Only 0.0 GB". The byte that
// is not valid UTF-8 in the volume name is written as the three-byte sequence in the expected
// text.
TEST(DriveInfoFromOutputTest, TheWholeRecordOfAnOutputAndOfNoOutput) {
  EXPECT_EQ(record_of("Volume Name: DJ \xff Gigs\nType (Bundle): exfat\nProtocol: USB 3.0\n"
                      "Device / Media Name: Samsung PSSD T7\nRemovable Media: Fixed\nSolid State: Yes\n"
                      "Container Total Space: (2000 Bytes)\nContainer Free Space: (1000 Bytes)\n"
                      "Read-Only Volume: No\n"),
            R"({"mount_point":"/Volumes/X","volume_name":"DJ )"
            "\xef\xbf\xbd"
            R"( Gigs","filesystem":"exfat","total_bytes":2000,"free_bytes":1000,"used_bytes":1000,)"
            R"("used_percentage":50.0,"disk_type":"SSD","protocol":"USB 3.0","device_model":"Samsung PSSD T7",)"
            R"("is_removable":false,"is_writable":true,"health_status":"Warning",)"
            R"("warnings":["Only 0.0 GB free space remaining"]})");
  // With no output, the volume name falls back to the mount point. The volume counts as writable,
  // and the record is HDD, Healthy and without warnings.
  EXPECT_EQ(record_of(""),
            R"({"mount_point":"/Volumes/X","volume_name":"/Volumes/X","filesystem":"","total_bytes":0,"free_bytes":0,)"
            R"("used_bytes":0,"used_percentage":0.0,"disk_type":"HDD","protocol":"","device_model":"",)"
            R"("is_removable":false,"is_writable":true,"health_status":"Healthy","warnings":[]})");
}

}  // namespace
}  // namespace velmaris::drivehealth
