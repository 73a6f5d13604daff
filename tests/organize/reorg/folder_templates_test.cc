#include "organize/reorg/folder_templates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "dedup/dedup_test_fixture.h"
#include "organize/reorg/small_files.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::organize {
namespace {

using Tree = std::map<std::string, std::string>;
using velmaris::testing::tree_snapshot;

TEST(FolderTemplates, ExampleDescriptionsHaveTheirLengthsAndPatternsFillInOrder) {
  const std::vector<FolderTemplate>& templates = builtin_folder_templates();
  ASSERT_EQ(templates.size(), 5u);
  EXPECT_EQ(templates[2].description.size(), 29u);
  EXPECT_EQ(templates[3].description.size(), 27u);
  struct Case {
    const char* pattern;
    TemplateFile file;
    const char* folder;
  };
  const std::vector<Case> cases{
      {"{extension}", {"s.mp3", "/d/s.mp3", "audio", "A", "B", "mp3"}, "MP3"},
      {"{media_type}/{brand}", {"k.zip", "/d/k.zip", "karaoke", "A", "Unknown Brand", "zip"}, "karaoke/Unknown Brand"},
      {"{artist}", {"s.mp3", "/d/s.mp3", "audio", "AC/DC", "B", "mp3"}, "AC_DC"},
      {"{artist}", {"s.mp3", "/d/s.mp3", "audio", "..", "B", "mp3"}, "Unknown Artist"},
      {"{artist}", {"s.mp3", "/d/s.mp3", "audio", "", "B", "mp3"}, ""},
      {"{media_type}/{artist}", {"s.mp3", "/d/s.mp3", "audio", "{brand}", "Sunfly", "mp3"}, "audio/Sunfly"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(fill_template(c.pattern, c.file), c.folder);
  }
}

class ScanFileActionsTest : public dedup::DedupTest {
 protected:
  fs::FaultInjectingFileSystem file_system_;
};

TEST_F(ScanFileActionsTest, MovesEachFileOnceAndNeverOverATakenName) {
  const std::string a = make_file("in/a.mp3", "A");
  const std::string b = make_file("MP3/b.mp3", "B");  // already in its folder
  const std::string c = make_file("in/c.mp3", "new C");
  make_file("MP3/c.mp3", "old C");                   // the name is taken
  const std::string d = make_file("in/d.mp3", "D");  // its copy cannot be placed
  store_files("Gig", "s1", {{a, 1}, {b, 1}, {c, 5}, {(drive_ / "gone.mp3").string(), 1}, {d, 1}, {a, 1, "mp3", true}});
  file_system_.fail_path(fs::FsOp::kRenameNoReplace, d, EXDEV);
  file_system_.fail_path(fs::FsOp::kUnlink, d, EACCES);

  Result<TemplateResult> result = apply_folder_template(file_system_, "s1", "Gig", drive_.string(), "by_extension");
  ASSERT_OK(result);
  EXPECT_EQ(result->organized, 1u);
  EXPECT_EQ(result->skipped, 3u);
  EXPECT_EQ(result->errors, std::vector<std::string>{"Failed: " + d + " \u2014 Permission denied (os error 13)"});
  EXPECT_EQ(tree_snapshot(drive_), (Tree{{"MP3", "folder"},
                                         {"MP3/a.mp3", "file:A"},
                                         {"MP3/b.mp3", "file:B"},
                                         {"MP3/c.mp3", "file:old C"},
                                         {"in", "folder"},
                                         {"in/c.mp3", "file:new C"},
                                         {"in/d.mp3", "file:D"}}));
  EXPECT_ERR(apply_folder_template(file_system_, "s1", "Gig", drive_.string(), "by_mood"),
             "Template not found: by_mood");
  break_file_rows("Gig");
  Result<TemplateResult> broken = apply_folder_template(file_system_, "s1", "Gig", drive_.string(), "by_type");
  ASSERT_FALSE(broken.has_value());
  EXPECT_THAT(broken.error(), ::testing::StartsWith("Query error: "));
}

TEST_F(ScanFileActionsTest, SmallFilesAreBelowAStrictBinaryThreshold) {
  dedup::StoredFile corrupt{"/d/corrupt.mp3", 10, "mp3", true};
  dedup::StoredFile video{"/d/v.mp4", 524'287, "mp4", false, "music_video", "dj_service"};
  store_files(
      "Gig", "s1",
      {{"/d/big.mp3", 1'048'576}, {"/d/edge.mp3", 1'048'575}, {"/d/empty.mp3", 0}, corrupt, video, {"/d/tiny.mp3", 1}});
  EXPECT_EQ(small_file_threshold(0.5), 524'288);
  EXPECT_EQ(small_file_threshold(1e300), INT64_MAX);
  Result<SmallFilesReport> report = find_small_files("s1", "Gig", 1);
  ASSERT_OK(report);
  EXPECT_EQ(
      json::write_compact(*report),
      R"({"threshold_mb":1.0,"total_found":3,"total_bytes":1572863,)"
      R"("by_type":{"audio":{"count":2,"total_bytes":1048576},"music_video":{"count":1,"total_bytes":524287}},)"
      R"("files":[{"filename":"tiny.mp3","path":"/d/tiny.mp3","size_bytes":1,"media_type":"audio",)"
      R"("extension":"mp3","content_tag":null},{"filename":"v.mp4","path":"/d/v.mp4","size_bytes":524287,)"
      R"("media_type":"music_video","extension":"mp4","content_tag":"dj_service"},{"filename":"edge.mp3",)"
      R"("path":"/d/edge.mp3","size_bytes":1048575,"media_type":"audio","extension":"mp3","content_tag":null}]})");
  Result<SmallFilesReport> none = find_small_files("s1", "Gig", 0);
  ASSERT_OK(none);
  EXPECT_EQ(none->total_found, 0u);
  break_file_rows("Gig");
  Result<SmallFilesReport> broken = find_small_files("s1", "Gig", 1);
  ASSERT_FALSE(broken.has_value());
  EXPECT_THAT(broken.error(), ::testing::StartsWith("Query error: "));
}

}  // namespace
}  // namespace velmaris::organize
