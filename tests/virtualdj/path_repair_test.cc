/*
 * Exercises fix_virtualdj_paths on a temporary drive. It reads database.xml and rewrites, in each
 * line, the first FilePath value through the first mapping whose old prefix begins its decoded
 * text. It saves the old bytes as the backup, writes the database again and reports counts. The
 * tests pin down the exact output bytes, Volumes-form handling on the drive, databases reached
 * through a link, and that failed reads or writes, injected through FaultInjectingFileSystem,
 * leave the database whole and no temporary file behind.
 */
#include "virtualdj/path_repair.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "virtualdj/virtualdj_drive_fixture.h"
#include "virtualdj/xml_reader.h"

namespace velmaris::virtualdj {
namespace {

using fs::FsOp;
using testing::read_test_file;
using testing::tree_snapshot;
using testing::write_test_file;

class PathRepairTest : public VirtualDjDriveTest {
 protected:
  // Takes any file system so failures can be injected; no user folder is searched.
  Result<PathFixResult> fix(const std::vector<PathMapping>& mappings, fs::FileSystem& file_system) {
    return fix_virtualdj_paths(file_system, drive_.string(), mappings, std::nullopt);
  }
  Result<PathFixResult> fix(const std::vector<PathMapping>& mappings) {
    return fix(mappings, fs::PosixFileSystem::instance());
  }
};

TEST_F(PathRepairTest, RewritesOnlyFilePathValuesOfADatabaseAsVirtualDjWritesIt) {
  const std::string exists = (temp_ / "exists.mp3").string();
  touch(exists);
  const std::string original =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<VirtualDJ_Database Version=\"8.2\">\r\n"
      " <Song FilePath=\"/Volumes/OLD/Karaoke/Tom &amp; Jerry - Duet.mp3\" FileSize=\"4033123\" Flag=\"1\">\r\n"
      "  <Tags Author=\"Tom &amp; Jerry\" Title=\"Duet &quot;Live&quot;\" "
      "Comment=\"FilePath=&quot;/Volumes/OLD/x.mp3&quot;\" />\r\n"
      "  <Infos SongLength=\"215.3\" FirstSeen=\"1580000000\" />\r\n"
      " </Song>\r\n"
      " <Song FilePath=\"/Volumes/OLDER/a.mp3\" FileSize=\"1\">\r\n </Song>\r\n"
      " <Song FilePath=\"/volumes/old/b.mp3\" FileSize=\"2\">\r\n </Song>\r\n"
      " <Song FilePath=\"" +
      exists +
      "\" FileSize=\"3\">\r\n </Song>\r\n"
      " <Song FilePath=\"/gone/c.mp3\" FileSize=\"3\">\r\n </Song>\r\n"
      " <Song FilePath=\"\" FileSize=\"0\">\r\n </Song>\r\n"
      "</VirtualDJ_Database>\r\n";
  write_database(original);

  // Mappings are tried in list order, and the first matches "Tom & Jerry" by its decoded text
  // although the file holds "&amp;". OLDER matches "/Volumes/OLD" as plain text, which makes 2
  // updates.
  Result<PathFixResult> fixed = fix({
      {"/Volumes/OLD/Karaoke/Tom & Jerry", "/Volumes/NEW/T&J \"Best\""},
      {"/Volumes/OLD", "/Volumes/NEW"},
      {"/Volumes/OLD/Karaoke", "/Volumes/X"},
  });
  ASSERT_OK(fixed);
  EXPECT_EQ(fixed->paths_updated, 2u);
  // paths_not_found counts values no mapping rewrote whose file cannot be found; the existing file
  // is in neither count.
  EXPECT_EQ(fixed->paths_not_found, 3u);  // b.mp3 (letter case), c.mp3, the empty value
  EXPECT_EQ(fixed->backup_path, backup().string());
  // The backup keeps the original bytes, CRLF endings included, while the repaired text below ends
  // every line with a lone LF.
  EXPECT_EQ(read_test_file(backup()), original);
  const std::string repaired = read_database();
  EXPECT_EQ(repaired,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<VirtualDJ_Database Version=\"8.2\">\n"
            " <Song FilePath=\"/Volumes/NEW/T&amp;J &quot;Best&quot; - Duet.mp3\" FileSize=\"4033123\" Flag=\"1\">\n"
            "  <Tags Author=\"Tom &amp; Jerry\" Title=\"Duet &quot;Live&quot;\" "
            "Comment=\"FilePath=&quot;/Volumes/OLD/x.mp3&quot;\" />\n"
            "  <Infos SongLength=\"215.3\" FirstSeen=\"1580000000\" />\n"
            " </Song>\n"
            " <Song FilePath=\"/Volumes/NEWER/a.mp3\" FileSize=\"1\">\n </Song>\n"
            " <Song FilePath=\"/volumes/old/b.mp3\" FileSize=\"2\">\n </Song>\n"
            " <Song FilePath=\"" +
                exists +
                "\" FileSize=\"3\">\n </Song>\n"
                " <Song FilePath=\"/gone/c.mp3\" FileSize=\"3\">\n </Song>\n"
                " <Song FilePath=\"\" FileSize=\"0\">\n </Song>\n"
                "</VirtualDJ_Database>\n");

  Result<std::vector<XmlElement>> elements = read_xml(repaired);
  ASSERT_OK(elements);
  // Index 1 because element 0 is the VirtualDJ_Database root; the new prefix's '&' and quotes read
  // back decoded.
  EXPECT_EQ((*elements)[1].attributes.at("FilePath"), "/Volumes/NEW/T&J \"Best\" - Duet.mp3");
  EXPECT_EQ((*elements)[2].attributes.at("Title"), "Duet \"Live\"");
}

TEST_F(PathRepairTest, RewritesALineByTheFirstMappingThatCoversItsDecodedValue) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<PathMapping> mappings;
    std::string rewritten;
    std::uint64_t updated;
  };
  // Each case is written as a one-line database and repaired on its own. Only the matched decoded
  // prefix is replaced, and the rest of the raw text keeps its references as written. An old
  // prefix may end through a reference, and the new prefix is encoded. Mappings whose new prefix
  // holds NUL or \x01 are skipped for the later /o mapping.
  const Case cases[] = {
      {"first mapping in list order",
       R"(<Song FilePath="/Volumes/OLD/Music/a.mp3"/>)",
       {{"/Volumes/OLD", "/Volumes/NEW"}, {"/Volumes/OLD/Music", "/Volumes/X"}},
       R"(<Song FilePath="/Volumes/NEW/Music/a.mp3"/>)",
       1},
      {"a text prefix, not a folder",
       R"(<Song FilePath="/Volumes/OLDER/a.mp3"/>)",
       {{"/Volumes/OLD", "/Volumes/NEW"}},
       R"(<Song FilePath="/Volumes/NEWER/a.mp3"/>)",
       1},
      {"letter case counts",
       R"(<Song FilePath="/Volumes/old/a.mp3"/>)",
       {{"/Volumes/OLD", "/Volumes/NEW"}},
       R"(<Song FilePath="/Volumes/old/a.mp3"/>)",
       0},
      {"the raw rest is kept",
       R"(<Song FilePath="/o/R&amp;B/a&#38;b&#x26;c&foo;.mp3"/>)",
       {{"/o/R&B/", "/n/"}},
       R"(<Song FilePath="/n/a&#38;b&#x26;c&foo;.mp3"/>)",
       1},
      {"a prefix through a reference",
       R"(<Song FilePath="/o/caf&#xE9;/a.mp3"/>)",
       {{"/o/caf\xC3\xA9", "/n/cafe"}},
       R"(<Song FilePath="/n/cafe/a.mp3"/>)",
       1},
      {"the raw form is not a prefix",
       R"(<Song FilePath="/o/R&amp;B/a.mp3"/>)",
       {{"/o/R&amp;", "/n/"}},
       R"(<Song FilePath="/o/R&amp;B/a.mp3"/>)",
       0},
      {"new prefix encoded",
       R"(<Song FilePath="/o/a.mp3"/>)",
       {{"/o/", "/n/<R&B> \"it's\"\t/"}},
       R"(<Song FilePath="/n/&lt;R&amp;B&gt; &quot;it&apos;s&quot;&#9;/a.mp3"/>)",
       1},
      {"a new prefix XML cannot carry applies to nothing",
       R"(<Song FilePath="/o/a.mp3"/>)",
       {{"/o/", std::string("/n\0/", 4)}, {"/o/", "/n\x01/"}, {"/o", "/p"}},
       R"(<Song FilePath="/p/a.mp3"/>)",
       1},
      {"every occurrence of the first value",
       R"(<a FilePath="/o/x"/><b FilePath="/o/x"/><c FilePath="/o/y"/>)",
       {{"/o/", "/n/"}},
       R"(<a FilePath="/n/x"/><b FilePath="/n/x"/><c FilePath="/o/y"/>)",
       1},
      {"indentation and trailing blanks stay",
       "\t  <Song FilePath=\"/o/a\" FileSize=\"1\" />  ",
       {{"/o/", "/n/"}},
       "\t  <Song FilePath=\"/n/a\" FileSize=\"1\" />  ",
       1},
      {"an empty value takes only an empty prefix",
       R"(<Song FilePath=""/>)",
       {{"/", "/x"}, {"", "/n/"}},
       R"(<Song FilePath="/n/"/>)",
       1},
      {"no closing quote", R"(<Song FilePath="/o/a.mp3)", {{"/o/", "/n/"}}, R"(<Song FilePath="/o/a.mp3)", 0},
      {"an escaped FilePath in another attribute",
       R"(<Tags Comment="FilePath=&quot;/o/a&quot;"/>)",
       {{"/o/", "/n/"}},
       R"(<Tags Comment="FilePath=&quot;/o/a&quot;"/>)",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_database(c.line + "\n");
    Result<PathFixResult> fixed = fix(c.mappings);
    ASSERT_OK(fixed);
    EXPECT_EQ(read_database(), c.rewritten + "\n");
    // paths_updated counts lines, not attributes: the line with two rewritten occurrences counts
    // 1.
    EXPECT_EQ(fixed->paths_updated, c.updated);
  }
}

TEST_F(PathRepairTest, KeepsTheDrivesOwnPathsInTheVolumesForm) {
  touch(drive_ / "Videos" / "v.mp4");
  write_database(database_of({
      "/Volumes/GIGS/Karaoke/a.mp3",
      (drive_ / "Karaoke" / "b.mp3").string(),
      "/Volumes/GIGS2/Karaoke/c.mp3",
      "/Volumes/GIGS/Videos/v.mp4",
      "/Volumes/GIGS/gone.mp3",
  }));

  // The drive is named GIGS, so a mapping between two drive paths also rewrites
  // /Volumes/GIGS/Karaoke values in their Volumes form. The Videos mapping leads off the drive, so
  // it applies only to values written with the drive's own path and leaves v.mp4's Volumes form
  // alone. GIGS2 is another drive and stays.
  Result<PathFixResult> fixed = fix({
      {(drive_ / "Karaoke").string(), (drive_ / "Songs").string()},
      {(drive_ / "Videos").string(), "/elsewhere/Videos"},  // leads off the drive: as written only
  });
  ASSERT_OK(fixed);
  EXPECT_EQ(fixed->paths_updated, 2u);
  EXPECT_EQ(fixed->paths_not_found, 2u);  // c.mp3 and gone.mp3; v.mp4 is on the drive
  EXPECT_EQ(read_database(), database_of({
                                 "/Volumes/GIGS/Songs/a.mp3",
                                 (drive_ / "Songs" / "b.mp3").string(),
                                 "/Volumes/GIGS2/Karaoke/c.mp3",
                                 "/Volumes/GIGS/Videos/v.mp4",
                                 "/Volumes/GIGS/gone.mp3",
                             }));
}

TEST_F(PathRepairTest, WritesTheBackupAndTheDatabaseEvenWhenNothingChanges) {
  const std::string first = database_of({"/o/a.mp3", "/o/b.mp3"});
  write_database(first);
  // A mode that differs from the default lets the test see that rewriting the database keeps the
  // file's permissions.
  ASSERT_EQ(::chmod(database().c_str(), 0640), 0);
  const std::string stale = "an old backup";
  write_test_file(backup(), stale);
  const auto inode = std::filesystem::status(database());

  // With no mappings at all, the stale backup is still replaced by the current database, and the
  // database is written back byte for byte.
  Result<PathFixResult> unchanged = fix({});
  ASSERT_OK(unchanged);
  EXPECT_EQ(unchanged->paths_updated, 0u);
  EXPECT_EQ(unchanged->paths_not_found, 2u);
  EXPECT_EQ(read_test_file(backup()), first);
  EXPECT_EQ(read_database(), first);
  EXPECT_EQ(std::filesystem::status(database()).permissions(), inode.permissions());

  ASSERT_OK(fix({{"/o/", "/n/"}}));
  ASSERT_OK(fix({{"/n/", "/m/"}}));
  // After two repairs the backup holds the state just before the second, so only one earlier
  // version is kept.
  EXPECT_EQ(read_test_file(backup()), database_of({"/n/a.mp3", "/n/b.mp3"}));
  EXPECT_EQ(read_database(), database_of({"/m/a.mp3", "/m/b.mp3"}));
  // Nothing but the database and its backup is left in the folder.
  EXPECT_EQ(tree_snapshot(drive_ / "VirtualDJ").size(), 2u);
}

TEST_F(PathRepairTest, KeepsTheLinkAndRepairsTheDatabaseItLeadsTo) {
  const auto real = temp_ / "library" / "vdj.xml";
  write_test_file(real, database_of({"/o/a.mp3"}));
  std::filesystem::create_directories(drive_ / "VirtualDJ");
  // A relative link; the repair has to write through it to the target rather than replace the link
  // with a file.
  std::filesystem::create_symlink("../../library/vdj.xml", database());

  Result<PathFixResult> fixed = fix({{"/o/", "/n/"}});
  ASSERT_OK(fixed);
  // Named through the link's folder, as the link's text leads there.
  EXPECT_TRUE(std::filesystem::equivalent(fixed->backup_path, temp_ / "library" / "vdj.xml.bak")) << fixed->backup_path;
  EXPECT_TRUE(std::filesystem::is_symlink(database()));
  EXPECT_EQ(std::filesystem::read_symlink(database()), "../../library/vdj.xml");
  EXPECT_EQ(read_test_file(real), database_of({"/n/a.mp3"}));
  EXPECT_EQ(read_test_file(temp_ / "library" / "vdj.xml.bak"), database_of({"/o/a.mp3"}));
}

// Each case plants an unreadable database, takes a snapshot of the drive, and requires the failed
// repair to leave the snapshot unchanged, with no backup created.
TEST_F(PathRepairTest, TouchesNothingWhenTheDatabaseCannotBeRead) {
  struct Case {
    const char* name;
    void (*plant)(const std::filesystem::path& database);
    std::string error;  // after "Failed to read database.xml: "
  };
  const Case cases[] = {
      {"FIFO", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "Not a regular file: "},
      {"folder", [](const auto& at) { std::filesystem::create_directory(at); }, "Not a regular file: "},
      {"not UTF-8", [](const auto& at) { write_test_file(at, "<Song FilePath=\"/\xFF\"/>\n"); },
       "stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(drive_);
    std::filesystem::create_directories(database().parent_path());
    c.plant(database());
    const auto before = tree_snapshot(drive_);
    // Errors ending in ": " name the offending file, so the database path is appended.
    const std::string shown = c.error.ends_with(": ") ? c.error + database().string() : c.error;
    EXPECT_ERR(fix({{"/", "/n/"}}), "Failed to read database.xml: " + shown);
    EXPECT_EQ(tree_snapshot(drive_), before);
  }
  // With the drive folder gone entirely, the error is that no database was found.
  std::filesystem::remove_all(drive_);
  EXPECT_ERR(fix({}), "No VirtualDJ database.xml found on drive " + drive_.string());
}

TEST_F(PathRepairTest, AFailedStepLeavesTheDatabaseWhole) {
  struct Failure {
    FsOp op;
    int nth;
    int error;
  };
  struct Case {
    const char* name;
    std::vector<Failure> failures;
    std::string error;
    bool new_backup;
  };
  // Read in two pieces; each written whole: the backup first, then the database.
  const Case cases[] = {
      {"second read", {{FsOp::kRead, 2, EIO}}, "Failed to read database.xml: Input/output error (os error 5)", false},
      {"a read failure comes before a backup failure",
       {{FsOp::kWrite, 1, ENOSPC}, {FsOp::kRead, 2, EIO}},
       "Failed to read database.xml: Input/output error (os error 5)",
       false},
      {"backup temporary file",
       {{FsOp::kOpen, 2, EACCES}},
       "Failed to create backup: Permission denied (os error 13)",
       false},
      {"backup write",
       {{FsOp::kWrite, 1, ENOSPC}},
       "Failed to create backup: No space left on device (os error 28)",
       false},
      {"backup fsync", {{FsOp::kSync, 1, EIO}}, "Failed to create backup: Input/output error (os error 5)", false},
      {"backup rename", {{FsOp::kRename, 1, EIO}}, "Failed to create backup: Input/output error (os error 5)", false},
      {"database temporary file",
       {{FsOp::kOpen, 3, EACCES}},
       "Failed to write updated database.xml: Permission denied (os error 13)",
       true},
      {"database write",
       {{FsOp::kWrite, 3, ENOSPC}},
       "Failed to write updated database.xml: No space left on device (os error 28)",
       true},
      {"database fsync",
       {{FsOp::kSync, 2, EIO}},
       "Failed to write updated database.xml: Input/output error (os error 5)",
       true},
      {"database rename",
       {{FsOp::kRename, 2, EIO}},
       "Failed to write updated database.xml: Input/output error (os error 5)",
       true},
  };
  // Song lines with distinct names are appended until the text passes (1 << 20) + 4096 bytes.
  std::string original = "<VirtualDJ_Database>\n";
  while (original.size() < (1 << 20) + 4096) original += song("/o/" + std::to_string(original.size()) + ".mp3");
  original += "</VirtualDJ_Database>\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(drive_);
    write_database(original);
    write_test_file(backup(), "an old backup");
    fs::FaultInjectingFileSystem file_system;
    // Each failure makes the nth call of that operation fail with the given errno, whose message
    // the expected error text carries.
    for (const Failure& failure : c.failures) file_system.fail_nth(failure.op, failure.nth, failure.error);

    EXPECT_ERR(fix({{"/o/", "/n/"}}, file_system), c.error);
    EXPECT_EQ(read_database(), original);
    // A failure before the backup's rename keeps the old backup, and a later one leaves the new
    // backup holding the original.
    EXPECT_EQ(read_test_file(backup()), c.new_backup ? original : "an old backup");
    EXPECT_EQ(tree_snapshot(drive_ / "VirtualDJ").size(), 2u) << "a temporary file was left";
  }
}

// A folder at the backup path is refused rather than replaced, and the database is not touched.
TEST_F(PathRepairTest, NeverReplacesABackupThatIsNotARegularFile) {
  write_database(database_of({"/o/a.mp3"}));
  std::filesystem::create_directory(backup());
  EXPECT_ERR(fix({{"/o/", "/n/"}}), "Failed to create backup: Not a regular file: " + backup().string());
  EXPECT_EQ(read_database(), database_of({"/o/a.mp3"}));
  EXPECT_TRUE(std::filesystem::is_directory(backup()));
}

}  // namespace
}  // namespace velmaris::virtualdj
