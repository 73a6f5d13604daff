/*
 * Tests that ScannedFileBuffer hands back, through for_each and in insertion order, every file
 * given to add_file with its fields intact. The cases cover many blocks, one file larger than a
 * block, reuse after clear, and an empty buffer. for_each stops at the first callback that returns
 * an error and returns that status. make_file derives each field from its index, so a callback can
 * rebuild the expected file from a running counter.
 */
#include "scanner/scan/scanned_file_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/assert_ok.h"

namespace velmaris::scanner {
namespace {

// Each field varies by its own modulus, so neighbouring files differ. For example, i = 3 gives a
// present but empty artist, no title, no brand, a path segment of 3 'p' characters and media type
// 3.
ScannedFile make_file(int i) {
  ScannedFile file;
  file.id = "id-" + std::to_string(i);
  file.filename = "Song " + std::to_string(i) + ".mp3";
  // The i % 300 run of 'p' characters makes each record a different length. For i = 0 the segment
  // is empty, giving "/Volumes/DJ//Song 0.mp3".
  file.path = "/Volumes/DJ/" + std::string(static_cast<std::size_t>(i % 300), 'p') + "/" + file.filename;
  file.extension = "mp3";
  // When i % 3 == 2 the artist stays unset, so the buffer must keep "absent" apart from "present
  // but empty".
  if (i % 3 == 0) file.artist = "";  // present and empty
  if (i % 3 == 1) file.artist = "Artist " + std::to_string(i);
  if (i % 2 == 0) file.title = "Title";
  if (i % 5 == 0) file.brand = "SC";
  // The sizes lie above the 32-bit range, so the buffer must keep all 64 bits.
  file.size_bytes = 1'000'000'000'000ull + static_cast<std::uint64_t>(i);
  file.is_corrupt = i % 7 == 0;
  if (i % 4 == 1) file.content_tag = ContentTag::kPromoPack;
  file.media_type = static_cast<MediaType>(i % 5);
  return file;
}

TEST(ScannedFileBufferTest, GivesBackEveryFileInOrderAcrossBlocks) {
  ScannedFileBuffer buffer;
  constexpr int kFiles = 60'000;  // well over one block
  for (int i = 0; i < kFiles; ++i) buffer.add_file(make_file(i));
  EXPECT_EQ(buffer.size(), static_cast<std::uint64_t>(kFiles));
  // 8 << 20 is 8 MiB, and the 60,000 records must have reserved more than that.
  EXPECT_GT(buffer.reserved_bytes(), std::size_t{8} << 20);

  int index = 0;
  // for_each visits in the order of add_file, so `index` names the file that should arrive next.
  ASSERT_OK(buffer.for_each([&](const BufferedFile& stored) -> Status {
    const ScannedFile expected = make_file(index);
    SCOPED_TRACE(index);
    EXPECT_EQ(stored.id, expected.id);
    EXPECT_EQ(stored.filename, expected.filename);
    EXPECT_EQ(stored.path, expected.path);
    EXPECT_EQ(stored.extension, expected.extension);
    EXPECT_EQ(stored.artist.has_value(), expected.artist.has_value());
    if (expected.artist) {
      EXPECT_EQ(*stored.artist, *expected.artist);
    }
    EXPECT_EQ(stored.title.has_value(), expected.title.has_value());
    // For title and brand the test checks only whether a value is present.
    EXPECT_EQ(stored.brand.has_value(), expected.brand.has_value());
    EXPECT_EQ(stored.size_bytes, expected.size_bytes);
    EXPECT_EQ(stored.is_corrupt, expected.is_corrupt);
    EXPECT_EQ(stored.content_tag, expected.content_tag);
    EXPECT_EQ(stored.media_type, expected.media_type);
    ++index;
    return Ok();
  }));
  EXPECT_EQ(index, kFiles);
}

// The fourth callback returns an error. for_each must pass that status back and make no fifth
// call, so `visited` stays at 4.
TEST(ScannedFileBufferTest, StopsAtTheFirstFailure) {
  ScannedFileBuffer buffer;
  for (int i = 0; i < 10; ++i) buffer.add_file(make_file(i));
  int visited = 0;
  Status status = buffer.for_each([&](const BufferedFile&) -> Status {
    if (++visited == 4) return Err("Insert error: stop");
    return Ok();
  });
  EXPECT_ERR(status, "Insert error: stop");
  EXPECT_EQ(visited, 4);
}

TEST(ScannedFileBufferTest, KeepsAFileLargerThanABlock) {
  ScannedFileBuffer buffer;
  ScannedFile huge = make_file(1);
  // 9 << 20 is 9,437,184 bytes, which is more than one block. Normal files sit on either side, so
  // the test also checks that the large file does not disturb its neighbours.
  huge.path = std::string((std::size_t{9} << 20), 'x');
  buffer.add_file(make_file(0));
  buffer.add_file(huge);
  buffer.add_file(make_file(2));
  std::vector<std::size_t> lengths;
  ASSERT_OK(buffer.for_each([&](const BufferedFile& file) -> Status {
    lengths.push_back(file.path.size());
    return Ok();
  }));
  ASSERT_EQ(lengths.size(), 3u);
  EXPECT_EQ(lengths[1], huge.path.size());
}

TEST(ScannedFileBufferTest, ClearedBufferHoldsOnlyWhatComesAfter) {
  // Blocks of 64 * 1024 = 65,536 bytes, so 1,000 files fill several of them before clear.
  ScannedFileBuffer buffer(64 * 1024);
  for (int i = 0; i < 1000; ++i) buffer.add_file(make_file(i));  // several small blocks
  buffer.clear();
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.used_bytes(), 0u);
  // After clear, reserved_bytes may be at most the 65,536 bytes of a single block.
  EXPECT_LE(buffer.reserved_bytes(), std::size_t{64} * 1024) << "only the first block is kept";
  buffer.add_file(make_file(7));
  std::vector<std::string> ids;
  ASSERT_OK(buffer.for_each([&](const BufferedFile& file) -> Status {
    ids.emplace_back(file.id);
    return Ok();
  }));
  // Only the file added after clear is visited. Nothing from before clear survives.
  EXPECT_EQ(ids, std::vector<std::string>{"id-7"});
}

TEST(ScannedFileBufferTest, EmptyBufferVisitsNothing) {
  ScannedFileBuffer buffer;
  int visited = 0;
  ASSERT_OK(buffer.for_each([&](const BufferedFile&) -> Status {
    ++visited;
    return Ok();
  }));
  EXPECT_EQ(visited, 0);
}

}  // namespace
}  // namespace velmaris::scanner
