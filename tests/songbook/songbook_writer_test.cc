/*
 * Exercises write_songbook_html, which reads one scan's karaoke rows from a drive's profile
 * database, turns them into songbook entries, renders the page and writes it through a file
 * system. It writes to the given path, or, when the path is empty, to a file on the Desktop named
 * by songbook_file_name. Expected pages come from build_songbook_entries and render_songbook_page
 * called directly, so the command must add nothing of its own. A fault-injecting file system
 * counts operations and fails chosen ones. This lets the tests check that a failed write, sync or
 * rename leaves an earlier file whole and no temporary file behind.
 */
#include "songbook/songbook_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/temporary_files.h"
#include "db/profile_test_fixture.h"
#include "songbook/songbook_entries.h"
#include "support/assert_ok.h"
#include "support/killed_child.h"
#include "support/temp_folder.h"

namespace velmaris::songbook {
namespace {

// The drive name picks the profile database, stored as KJ_Drive.db, and the name of the Desktop
// file.
constexpr const char* kDrive = "KJ Drive";
constexpr const char* kScan = "scan-1";

// A fresh HOME for each test, with one scan of kDrive: four karaoke rows
// (one a repeat), one music video and one karaoke row of another scan.
class WriteSongbookHtmlTest : public db::ProfileTest {
 protected:
  // Rows are stored only after the base setup has made the fresh home.
  void SetUp() override {
    db::ProfileTest::SetUp();
    // Filename and path are the same, and the extension is cdg even for the zip and mp4 names, so
    // media_type, not the extension, is what sets the music video apart.
    auto row = [](std::string_view filename, std::string_view media_type) {
      db::ScanFileRow file;
      file.filename = filename;
      file.path = filename;
      file.extension = "cdg";
      file.media_type = media_type;
      return file;
    };
    // This row's artist and title come from the stored fields, since its file name carries
    // neither.
    db::ScanFileRow stored = row("zz.cdg", "karaoke");
    stored.artist = "Queen & Co";
    stored.title = "<Under> Pressure";
    // The four karaoke rows give three songs, with one repeat removed; the music video and the row
    // of scan-2 stay out.
    store_scan(kDrive, kScan,
               {row("SC1001-01 - Adele - Hello.cdg", "karaoke"), row("Adele - hello.zip", "karaoke"),
                row("Abba - Waterloo.cdg", "karaoke"), stored, row("Video - Clip.mp4", "music_video")});
    store_scan(kDrive, "scan-2", {row("Other - Scan.cdg", "karaoke")});
  }

  // Branding is empty, so pages are unbranded; an empty output path sends the page to the Desktop.
  SongbookRequest request(std::string output_path) const {
    return SongbookRequest{kScan, kDrive, {"", "", ""}, std::move(output_path)};
  }

  // The page the scan's karaoke rows give, as the command must write it.
  static std::string expected_page() {
    // Artist and title are left unset for rows that have only a file name, matching how those rows
    // were stored.
    const SongbookEntries built = build_songbook_entries({
        {"Abba - Waterloo.cdg", std::nullopt, std::nullopt},
        {"Adele - hello.zip", std::nullopt, std::nullopt},
        {"SC1001-01 - Adele - Hello.cdg", std::nullopt, std::nullopt},
        {"zz.cdg", "Queen & Co", "<Under> Pressure"},
    });
    return render_songbook_page(built.entries, {});
  }

  std::filesystem::path desktop() const { return home_ / "Desktop"; }

  // It is shared by every call within a test, so its operation counts and set failures carry over
  // from one call to the next.
  fs::FaultInjectingFileSystem file_system_;
};

TEST_F(WriteSongbookHtmlTest, WritesTheScansKaraokeSongsToTheGivenPath) {
  // The .htm extension shows that the given path is used as it stands.
  const std::filesystem::path output = home_ / "out" / "book.htm";
  std::filesystem::create_directories(output.parent_path());

  Result<SongbookResult> result = write_songbook_html(request(output.string()), file_system_);
  ASSERT_OK(result);
  EXPECT_EQ(result->output_path, output.string());
  EXPECT_EQ(result->total_songs, 3u);
  EXPECT_EQ(result->total_artists, 3u);
  EXPECT_EQ(result->duplicates_removed, 1u);
  EXPECT_EQ(testing::read_test_file(output), expected_page());
  // The stored artist and title pass through build_songbook_entries before escaping, so "<Under>
  // Pressure" appears as "Under&gt; Pressure" and the ampersand as &amp;.
  EXPECT_NE(testing::read_test_file(output).find("<span class=\"artist\">Queen &amp; Co</span>\n"
                                                 "      <span class=\"title\">Under&gt; Pressure</span>"),
            std::string::npos);
}

TEST_F(WriteSongbookHtmlTest, AScanWithoutKaraokeGivesAnEmptySongbook) {
  const std::filesystem::path output = home_ / "empty.html";
  // An unknown scan id and an empty one both succeed with an empty songbook; the second run
  // replaces the first page at the same path.
  for (const std::string scan_id : {"no-such-scan", ""}) {
    SCOPED_TRACE(scan_id);
    SongbookRequest empty = request(output.string());
    empty.scan_id = scan_id;
    Result<SongbookResult> result = write_songbook_html(empty, file_system_);
    ASSERT_OK(result);
    EXPECT_EQ(result->total_songs, 0u);
    EXPECT_EQ(result->total_artists, 0u);
    EXPECT_EQ(result->duplicates_removed, 0u);
    EXPECT_EQ(testing::read_test_file(output), render_songbook_page({}, {}));
  }
}

// The file name comes from the drive name, and the snapshot shows it is the only thing left on the
// Desktop.
TEST_F(WriteSongbookHtmlTest, WithoutAPathTheSongbookGoesToTheDesktop) {
  std::filesystem::create_directory(desktop());
  Result<SongbookResult> result = write_songbook_html(request(""), file_system_);
  ASSERT_OK(result);
  const std::filesystem::path expected = desktop() / "KJ_Drive_Karaoke_Songbook.html";
  EXPECT_EQ(result->output_path, expected.string());
  EXPECT_EQ(testing::tree_snapshot(desktop()),
            (std::map<std::string, std::string>{{expected.filename().string(), "file:" + expected_page()}}));
}

// The steps build on each other, so their order matters.
TEST_F(WriteSongbookHtmlTest, AMissingDesktopIsCreatedOnlyWithoutAPathAndAFileInItsPlaceIsAnError) {
  // A given path's missing folder is an error, and no desktop is made for it.
  EXPECT_ERR(write_songbook_html(request((home_ / "gone" / "book.html").string()), file_system_),
             "Failed to write songbook: No such file or directory (os error 2)");
  // A failing given path must not create the Desktop; the counters show no folder creation was
  // even tried.
  EXPECT_FALSE(std::filesystem::exists(desktop()));
  EXPECT_EQ(file_system_.count(fs::FsOp::kCreateFolders), 0);
  EXPECT_EQ(file_system_.count(fs::FsOp::kCreateFolder), 0);

  // A regular file where the Desktop should be gives ENOTDIR, and the file keeps its text.
  testing::write_test_file(desktop(), "not a folder");
  EXPECT_ERR(write_songbook_html(request(""), file_system_), "Failed to write songbook: Not a directory (os error 20)");
  EXPECT_EQ(testing::read_test_file(desktop()), "not a folder");

  // With the file gone, the Desktop is created and the page written into it.
  std::filesystem::remove(desktop());
  Result<SongbookResult> result = write_songbook_html(request(""), file_system_);
  ASSERT_OK(result);
  EXPECT_EQ(result->output_path, (desktop() / "KJ_Drive_Karaoke_Songbook.html").string());
  EXPECT_EQ(testing::read_test_file(result->output_path), expected_page());
}

// A folder, a FIFO or a symlink at the target is refused with the same error and left in place.
TEST_F(WriteSongbookHtmlTest, NeverReplacesWhatIsNotARegularFile) {
  const std::filesystem::path target = home_ / "book.html";
  const std::filesystem::path elsewhere = home_ / "elsewhere.txt";
  testing::write_test_file(elsewhere, "keep me");
  struct Case {
    const char* kind;
    void (*make)(const std::filesystem::path& target, const std::filesystem::path& elsewhere);
    const char* snapshot;
  };
  const Case cases[] = {
      {"folder", [](const auto& at, const auto&) { std::filesystem::create_directory(at); }, "folder"},
      {"fifo", [](const auto& at, const auto&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }, "other"},
      {"symlink", [](const auto& at, const auto& to) { std::filesystem::create_symlink(to, at); }, "link:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(target);
    c.make(target, elsewhere);
    EXPECT_ERR(write_songbook_html(request(target.string()), file_system_),
               "Failed to write songbook: Not a regular file: " + target.string());
    // rfind with position 0 checks that the snapshot entry starts with the expected kind.
    EXPECT_EQ(testing::tree_snapshot(home_)["book.html"].rfind(c.snapshot, 0), 0u);
    // The symlink points at a file outside the target; that file's text stays, so the write never
    // goes through the link.
    EXPECT_EQ(testing::read_test_file(elsewhere), "keep me");
  }
}

// Each case fails one operation on every call, first the write, then the sync, then the rename.
TEST_F(WriteSongbookHtmlTest, AFailedWriteKeepsTheEarlierFileWhole) {
  const std::filesystem::path target = home_ / "book.html";
  testing::write_test_file(target, "the earlier songbook");
  struct Case {
    fs::FsOp op;
    int error;
    const char* text;
  };
  const Case cases[] = {
      {fs::FsOp::kWrite, ENOSPC, "Failed to write songbook: No space left on device (os error 28)"},
      {fs::FsOp::kSync, EIO, "Failed to write songbook: Input/output error (os error 5)"},
      {fs::FsOp::kRename, EACCES, "Failed to write songbook: Permission denied (os error 13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::fs_op_name(c.op));
    // Clearing first keeps one case's failure from carrying into the next.
    file_system_.clear_failures();
    file_system_.fail_always(c.op, c.error);
    EXPECT_ERR(write_songbook_html(request(target.string()), file_system_), c.text);
    EXPECT_EQ(testing::read_test_file(target), "the earlier songbook");
    std::size_t entries = 0;
    // The profile folder is left out, so what remains must be the earlier file alone.
    for (const auto& entry : std::filesystem::directory_iterator(home_)) entries += entry.path() != home_ / ".velmaris";
    EXPECT_EQ(entries, 1u);  // no temporary file left beside it
  }
}

TEST_F(WriteSongbookHtmlTest, AWriteFailingAfterTheFirstPieceLeavesNoTemporaryFileAndNoPartialPage) {
  // 12,000 songs: a page of about three mebibytes, written in several pieces.
  std::vector<std::string> names;
  // 12,000 songs by 900 artists make a page large enough to need several writes.
  for (int i = 0; i < 12000; ++i) {
    names.push_back("Artist " + std::to_string(i % 900) + " - Midnight Song " + std::to_string(i) +
                    " (Extended Karaoke Version).cdg");
  }
  std::vector<db::ScanFileRow> rows;
  for (const std::string& name : names) {
    db::ScanFileRow file;
    file.filename = name;
    file.path = name;
    file.extension = "cdg";
    file.media_type = "karaoke";
    rows.push_back(file);
  }
  store_scan(kDrive, "large-scan", rows);
  SongbookRequest large = request((home_ / "book.html").string());
  large.scan_id = "large-scan";

  struct Case {
    const char* name;
    std::optional<std::string> earlier;  // the page at the path before, if any
  };
  const Case cases[] = {
      {"an earlier page stays as it was", "<html>the earlier songbook</html>"},
      {"no page where there was none", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(home_ / "book.html");
    if (c.earlier) testing::write_test_file(home_ / "book.html", *c.earlier);
    // A fresh file system for each case, so the count for the second write starts over.
    fs::FaultInjectingFileSystem file_system;
    // What the file written to held at each write.
    std::vector<std::pair<std::filesystem::path, std::uintmax_t>> written;
    // Runs before each write and records the file and its size at that moment, so the second
    // record shows what the first write left.
    file_system.before(fs::FsOp::kWrite, [&](const std::filesystem::path& file, const std::filesystem::path&) {
      written.emplace_back(file, std::filesystem::file_size(file));
    });
    // The second write fails, after a first piece has already reached the temporary file.
    file_system.fail_nth(fs::FsOp::kWrite, 2, ENOSPC);

    EXPECT_ERR(write_songbook_html(large, file_system),
               "Failed to write songbook: No space left on device (os error 28)");
    // The first piece went to a temporary file beside the page, and the
    // failed write was the last one.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].first.parent_path(), home_);
    EXPECT_TRUE(written[0].first.filename().string().starts_with(".book.html.velmaris-tmp-")) << written[0].first;
    EXPECT_EQ(written[1].first, written[0].first);
    // At least 1 MiB was in the temporary file before the failed write, so the first piece alone
    // was that large.
    EXPECT_GE(written[1].second, std::uintmax_t{1} << 20);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(home_)) left.insert(entry.path().filename());
    left.erase(".velmaris");
    // Only the earlier page may remain, or nothing at all when there was none.
    EXPECT_EQ(left, c.earlier ? std::set<std::string>{"book.html"} : std::set<std::string>{});
    if (c.earlier) {
      EXPECT_EQ(testing::read_test_file(home_ / "book.html"), *c.earlier);
    }
  }
}

// A songbook killed before its page was put in place leaves the page under
// its temporary name; the next songbook written into that folder removes it,
// but never the temporary file of a write still going on there.
TEST_F(WriteSongbookHtmlTest, TheNextSongbookRemovesWhatAKilledOneLeft) {
  const std::filesystem::path books = home_ / "Books";
  std::filesystem::create_directories(books);
  // The child is killed just before syncing, so the page is fully written under its temporary name
  // but never renamed.
  ASSERT_TRUE(testing::killed_in_child([&] {
    fs::FaultInjectingFileSystem file_system;
    file_system.before(fs::FsOp::kSync,
                       [](const std::filesystem::path&, const std::filesystem::path&) { testing::kill_now(); });
    (void)write_songbook_html(request((books / "book.html").string()), file_system);
  }));
  std::map<std::string, std::string> left = testing::tree_snapshot(books);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left.begin()->first.starts_with(".book.html.velmaris-tmp-")) << left.begin()->first;
  EXPECT_EQ(left.begin()->second, "file:" + expected_page());

  // A temporary file made beside another page stands for a write still going on, and it is kept
  // alive across the next command.
  auto writing = fs::create_temporary_beside(fs::PosixFileSystem::instance(), books / "other.html", 0644);
  ASSERT_OK(writing);
  ASSERT_OK(write_songbook_html(request((books / "book.html").string()), file_system_));
  // The left-over temporary file is gone, the new page is in place, and the other temporary file
  // remains, still empty.
  EXPECT_EQ(testing::tree_snapshot(books), (std::map<std::string, std::string>{
                                               {"book.html", "file:" + expected_page()},
                                               {writing->name.filename().string(), "file:"},
                                           }));
}

// The block closes this connection before the command opens the database itself.
TEST_F(WriteSongbookHtmlTest, AnUnreadableRowEndsTheCommand) {
  {
    db::Connection db = open_file(profiles() / "KJ_Drive.db");
    // A filename stored as a blob instead of text cannot be read back as a row.
    exec(db,
         "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type) "
         "VALUES ('bad', 'scan-1', x'ff', '/p', 'cdg', 0, 'karaoke')");
  }
  Result<SongbookResult> result = write_songbook_html(request((home_ / "book.html").string()), file_system_);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().rfind("Row error: ", 0), 0u) << result.error();
  // A failure while reading rows leaves no page at the path.
  EXPECT_FALSE(std::filesystem::exists(home_ / "book.html"));
}

TEST_F(WriteSongbookHtmlTest, ADatabaseThatCannotBeOpenedGivesItsOwnText) {
  // The drive name "Broken" selects Broken.db, whose contents are not a database, and the error
  // text from opening it is passed through.
  write_file(profiles() / "Broken.db", kNotADatabase);
  SongbookRequest broken = request((home_ / "book.html").string());
  broken.drive_name = "Broken";
  EXPECT_ERR(write_songbook_html(broken, file_system_), "Failed to initialize schema: file is not a database");
}

// Each character other than a letter, digit, underscore or hyphen becomes exactly one underscore,
// and letters and digits of any script are kept. In "KJ/Main.Drive #2" the characters "/", ".", "
// " and "#" become four underscores, so " #" gives "__". "../.." becomes five underscores,
// followed by the joining one.
TEST(SongbookFileNameTest, KeepsLettersDigitsUnderscoreAndHyphenOneForOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"KJ Drive", "KJ_Drive_Karaoke_Songbook.html"},
      {"KJ/Main.Drive #2", "KJ_Main_Drive__2_Karaoke_Songbook.html"},
      {"../..", "______Karaoke_Songbook.html"},
      {"Música-2024_x", "Música-2024_x_Karaoke_Songbook.html"},
      {"カラオケ ٣", "カラオケ_٣_Karaoke_Songbook.html"},
      {"", "_Karaoke_Songbook.html"},
  };
  for (const auto& [drive, name] : cases) {
    SCOPED_TRACE(drive);
    EXPECT_EQ(songbook_file_name(drive), name);
  }
}

}  // namespace
}  // namespace velmaris::songbook
