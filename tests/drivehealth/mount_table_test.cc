/*
 * Tests helpers over text in the mountinfo format. decode_mount_escapes undoes octal escapes, and
 * parse_mount_info turns lines into MountEntry records, dropping malformed ones. reachable_mounts
 * keeps the mounts a path lookup can still reach, and mount_holding picks the deepest reachable
 * mount containing a path. Tables are built with the fixture's line(id, parent, point) helper.
 */
#include "drivehealth/mount_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive_fixture.h"

namespace velmaris::drivehealth {
namespace {

using testing::line;

// An escape is a backslash and exactly three octal digits no greater than 0377. \040 is a space,
// \011 a tab, \012 a newline and \134 a backslash. Bytes of UTF-8 pass through as they are.
TEST(MountTableTest, EscapesAreDecoded) {
  struct Case {
    const char* field;
    std::string decoded;
  };
  const Case cases[] = {
      {R"(/media/dj/DJ\040Gigs)", "/media/dj/DJ Gigs"},
      {R"(/mnt/a\011b\012c\134d)", "/mnt/a\tb\nc\\d"},
      {R"(/mnt/\303\251t\303\251)", "/mnt/\xc3\xa9t\xc3\xa9"},
      // Not an escape: fewer than three octal digits, a digit 8, above 0377.
      {R"(/mnt/a\04)", R"(/mnt/a\04)"},
      {R"(/mnt/a\048)", R"(/mnt/a\048)"},
      {R"(/mnt/a\400)", R"(/mnt/a\400)"},
      {R"(\)", R"(\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(decode_mount_escapes(c.field), c.decoded);
  }
}

// Dropped lines: a relative mount point, a line without the "-" separator, a non-numeric id, a
// device without its colon, and a blank line. Optional fields such as "shared:5 master:1" are
// skipped. A line ending in \r\n and a last line without a newline are both kept.
TEST(MountTableTest, LinesAreReadWithTheirOptionalFieldsAndBadLinesSkipped) {
  const std::vector<MountEntry> entries = parse_mount_info(
      "36 25 8:17 / /media/dj/DJ\\040Gigs rw,nosuid shared:5 master:1 - exfat /dev/sdb1 rw,uid=1000\n"
      "37 25 0:45 /@home /home rw,relatime - btrfs /dev/mapper/luks\\040x rw\r\n"
      "38 25 8:1 / relative rw - ext4 /dev/sda1 rw\n"
      "39 25 8:1 / /no/separator rw shared:1 ext4 /dev/sda1 rw\n"
      "x 25 8:1 / /bad/id rw - ext4 /dev/sda1 rw\n"
      "40 25 81 / /bad/device rw - ext4 /dev/sda1 rw\n"
      "\n"
      "41 25 0:50 / /mnt/ram rw - tmpfs tmpfs rw");
  // Eight lines in, three entries out.
  ASSERT_EQ(entries.size(), 3u);
  // Fields in order: id, parent id, decoded mount point, device major and minor, file system type
  // and decoded source. The root field ("/@home") is not kept.
  EXPECT_EQ(entries[0], (MountEntry{36, 25, "/media/dj/DJ Gigs", 8, 17, "exfat", "/dev/sdb1"}));
  EXPECT_EQ(entries[1], (MountEntry{37, 25, "/home", 0, 45, "btrfs", "/dev/mapper/luks x"}));
  EXPECT_EQ(entries[2], (MountEntry{41, 25, "/mnt/ram", 0, 50, "tmpfs", "tmpfs"}));
}

// Reduces entries to their mount points, so failures print readable paths.
std::vector<std::string> points(const std::vector<const MountEntry*>& entries) {
  std::vector<std::string> result;
  for (const MountEntry* entry : entries) result.push_back(entry->mount_point);
  return result;
}

// Reachable mounts come back in table order. Of two mounts stacked on one point, only the later
// one is kept. A parent is matched by whole path components, so /mnt/a does not cover /mnt/ab.
TEST(MountTableTest, OnlyMountsAPathCanReachCount) {
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::string> reachable;
  };
  const Case cases[] = {
      {"children listed before their parent, as in a container",
       line(21, 27, "/proc") + line(27, 1, "/") + line(28, 27, "/mnt/a"),
       {"/proc", "/", "/mnt/a"}},
      {"a mount over /mnt hides what was mounted below /mnt before",
       line(1, 0, "/") + line(2, 1, "/mnt/sandbox/tool") + line(3, 1, "/mnt") + line(4, 3, "/mnt/stick"),
       {"/", "/mnt", "/mnt/stick"}},
      {"what is mounted inside a hidden mount is hidden too",
       line(1, 0, "/") + line(2, 1, "/mnt/a") + line(3, 2, "/mnt/a/b") + line(4, 1, "/mnt"),
       {"/", "/mnt"}},
      {"two mounts stacked on one point: the upper one",
       line(1, 0, "/") + line(2, 1, "/mnt/x") + line(3, 2, "/mnt/x") + line(4, 3, "/mnt/x/in"),
       {"/", "/mnt/x", "/mnt/x/in"}},
      {"a sibling on a mere name prefix hides nothing",
       line(1, 0, "/") + line(2, 1, "/mnt/ab") + line(3, 1, "/mnt/a"),
       {"/", "/mnt/ab", "/mnt/a"}},
      {"a loop of parents reaches nothing", line(5, 6, "/x") + line(6, 5, "/y"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<MountEntry> entries = parse_mount_info(c.table);
    EXPECT_EQ(points(reachable_mounts(entries)), c.reachable);
  }
}

// /old/x (id 4) is hidden by /old (id 5), mounted after it, so paths there resolve to 5. /mnt/abc
// falls to / because /mnt/ab is only a name prefix. Below the stacked /mnt/a/b the upper mount, 7,
// wins.
TEST(MountTableTest, APathIsHeldByTheDeepestReachableMount) {
  const std::vector<MountEntry> entries =
      parse_mount_info(line(1, 0, "/") + line(2, 1, "/mnt/a") + line(3, 1, "/mnt/ab") + line(4, 1, "/old/x") +
                       line(5, 1, "/old") + line(6, 2, "/mnt/a/b") + line(7, 6, "/mnt/a/b"));
  struct Case {
    const char* path;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"/", 1},       {"/etc", 1},     {"/mnt/a", 2}, {"/mnt/a/file", 2},
      {"/mnt/ab", 3}, {"/mnt/abc", 1}, {"/old/x", 5}, {"/mnt/a/b/c", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const MountEntry* holding = mount_holding(entries, c.path);
    ASSERT_NE(holding, nullptr);
    EXPECT_EQ(holding->id, c.id);
  }
  // A relative path or an empty table finds no mount.
  EXPECT_EQ(mount_holding(entries, "relative/path"), nullptr);
  EXPECT_EQ(mount_holding({}, "/"), nullptr);
}

}  // namespace
}  // namespace velmaris::drivehealth
