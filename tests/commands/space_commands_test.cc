/*
 * Checks the exact JSON that analyze_drive_space and detect_format_upgrades give for scans stored
 * through the fixture. The space answer splits the scan's bytes by media type, by extension and by
 * folder, and it also lists the largest files. The upgrade answer groups files that hold the same
 * song in different formats and ranks each variant by quality. A missing argument is rejected with
 * text that names the key.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

using db::ScanFileRow;

// This empty subclass only gives these tests their own suite name over the shared fixture.
class SpaceCommandsTest : public CommandTest {};

TEST_F(SpaceCommandsTest, SpaceAnalysisAsThePageReadsIt) {
  // Files of 200 and 100 bytes give shares of two thirds and one third. The folder share comes
  // from the first folder below the drive, so /media/DJ/Karaoke/a.zip counts as "Karaoke" and
  // b.mp3, which lies directly on the drive, counts as "(root)". In each list here the larger
  // entry comes first.
  store_scan("DJ", "s1",
             {ScanFileRow{.filename = "a.zip",
                          .path = "/media/DJ/Karaoke/a.zip",
                          .extension = "zip",
                          .size_bytes = 200,
                          .media_type = "karaoke"},
              ScanFileRow{.filename = "b.mp3",
                          .path = "/media/DJ/b.mp3",
                          .extension = "mp3",
                          .size_bytes = 100,
                          .media_type = "audio"}});
  // The share is divided first: 100 / 300 * 100.
  EXPECT_EQ(call("analyze_drive_space", R"({"scanId":"s1","driveName":"DJ"})").value_or("?"),
            R"({"drive_name":"DJ","total_size_bytes":300,)"
            R"("by_type":[{"name":"karaoke","size_bytes":200,"file_count":1,"percentage":66.66666666666666},)"
            R"({"name":"audio","size_bytes":100,"file_count":1,"percentage":33.33333333333333}],)"
            R"("by_extension":[{"name":"zip","size_bytes":200,"file_count":1,"percentage":66.66666666666666},)"
            R"({"name":"mp3","size_bytes":100,"file_count":1,"percentage":33.33333333333333}],)"
            R"("largest_files":[{"filename":"a.zip","path":"/media/DJ/Karaoke/a.zip","size_bytes":200,)"
            R"("media_type":"karaoke"},{"filename":"b.mp3","path":"/media/DJ/b.mp3","size_bytes":100,)"
            R"("media_type":"audio"}],)"
            R"("by_folder":[{"name":"Karaoke","size_bytes":200,"file_count":1,"percentage":66.66666666666666},)"
            R"x({"name":"(root)","size_bytes":100,"file_count":1,"percentage":33.33333333333333}]})x");
}

TEST_F(SpaceCommandsTest, FormatUpgradesAsThePageReadsThem) {
  // Song.mp3 and song.MP4 differ in letter case and extension, yet they form one group with
  // base_name "song". The group takes its artist and title from the mp3, the only file that has
  // them. The MP4 variant is listed first with quality_rank 100, ahead of the mp3 with 80.
  store_scan("DJ", "s1",
             {ScanFileRow{.filename = "Song.mp3",
                          .path = "/a/Song.mp3",
                          .extension = "mp3",
                          .size_bytes = 3,
                          .media_type = "audio",
                          .artist = "Artist",
                          .title = "Song"},
              ScanFileRow{.filename = "song.MP4",
                          .path = "/b/song.MP4",
                          .extension = "MP4",
                          .size_bytes = 9,
                          .media_type = "music_video"}});
  EXPECT_EQ(call("detect_format_upgrades", R"({"scanId":"s1","driveName":"DJ"})").value_or("?"),
            R"([{"base_name":"song","artist":"Artist","title":"Song","variants":[)"
            R"({"filename":"song.MP4","extension":"MP4","size_bytes":9,"path":"/b/song.MP4","quality_rank":100},)"
            R"({"filename":"Song.mp3","extension":"mp3","size_bytes":3,"path":"/a/Song.mp3","quality_rank":80}]}])");
  // Argument parsing rejects the call before any work is done, and the error names the missing
  // driveName.
  EXPECT_ERR(call("detect_format_upgrades", R"({"scanId":"s1"})"),
             "invalid args `driveName` for command `detect_format_upgrades`: command detect_format_upgrades missing "
             "required key driveName");
}

}  // namespace
}  // namespace velmaris::commands
