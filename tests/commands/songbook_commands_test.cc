/*
 * Checks the generate_songbook command through the fixture's call helper. A stored scan holding
 * one karaoke file becomes an HTML songbook, and the JSON answer carries the written path and the
 * song, artist and duplicate counts. A write into a missing folder and a missing argument both
 * come back as plain error text.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

using SongbookCommandsTest = CommandTest;

TEST_F(SongbookCommandsTest, WritesTheSongbookAndAnswersItsFigures) {
  db::ScanFileRow song;
  song.filename = "Adele - Hello.cdg";
  song.path = "/media/KJ/Adele - Hello.cdg";
  song.extension = "cdg";
  song.media_type = "karaoke";
  store_scan("KJ", "s1", {song}, 1);
  // With an empty outputPath the book is written to Desktop under HOME as
  // "<driveName>_Karaoke_Songbook.html", so that folder must exist first.
  std::filesystem::create_directory(home_ / "Desktop");

  Result<std::string> answer = call("generate_songbook", R"({"scanId":"s1","driveName":"KJ","companyName":"",)"
                                                         R"("phone":"","website":"","outputPath":""})");
  ASSERT_OK(answer);
  const std::filesystem::path written = home_ / "Desktop" / "KJ_Karaoke_Songbook.html";
  EXPECT_EQ(*answer, fmt::format(R"({{"output_path":"{}","total_songs":1,"total_artists":1,"duplicates_removed":0}})",
                                 written.string()));
  EXPECT_NE(testing::read_test_file(written).find("<span class=\"artist\">Adele</span>"), std::string::npos);
}

TEST_F(SongbookCommandsTest, FailuresReachThePageAsText) {
  EXPECT_ERR(call("generate_songbook", R"({"scanId":"s1","driveName":"KJ","companyName":"","phone":"",)"
                                       R"("website":"","outputPath":"/no/such/folder/book.html"})"),
             "Failed to write songbook: No such file or directory (os error 2)");
  // Both website and outputPath are left out, yet the error names only website.
  EXPECT_ERR(call("generate_songbook", R"({"scanId":"s1","driveName":"KJ","companyName":"","phone":""})"),
             "invalid args `website` for command `generate_songbook`: command generate_songbook missing required key "
             "website");
}

}  // namespace
}  // namespace velmaris::commands
