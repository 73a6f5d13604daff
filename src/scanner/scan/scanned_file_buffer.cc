#include "scanner/scan/scanned_file_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmaris::scanner {
namespace {

// Blocks are aligned for transparent huge pages: the kernel then clears and
// maps 2 MiB in one fault instead of 512, which a walk of a million files
// would otherwise feel.
constexpr std::size_t kHugePageBytes = 2 << 20;
constexpr std::size_t kSmallPageBytes = 4096;
constexpr std::uint8_t kAbsent = 0xFF;

// A record: this header, then the texts back to back in the order of the
// lengths below.
struct RecordHeader {
  std::uint64_t size_bytes;
  std::uint32_t path_length;
  std::uint16_t id_length;
  std::uint16_t filename_length;
  std::uint16_t extension_length;
  std::uint16_t artist_length;
  std::uint16_t title_length;
  std::uint16_t brand_length;
  std::uint8_t present;  // bit 0 artist, bit 1 title, bit 2 brand, bit 3 corrupt
  std::uint8_t media_type;
  std::uint8_t content_tag;  // kAbsent when none
};

std::string_view optional_text(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}

// Names and derived texts are bounded by the file system (a name is at most
// 255 bytes, 765 once invalid bytes are replaced), far below 64 KiB.
std::uint16_t short_length(std::string_view text) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF));
}

}  // namespace

void ScannedFileBuffer::FreeBlock::operator()(char* bytes) const { std::free(bytes); }

char* ScannedFileBuffer::allocate(std::size_t bytes) {
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < bytes) {
    // Blocks of less than a huge page are rounded to small pages instead.
    const bool huge = block_bytes_ >= kHugePageBytes;
    const std::size_t unit = huge ? kHugePageBytes : kSmallPageBytes;
    const std::size_t capacity = (std::max(block_bytes_, bytes) + unit - 1) / unit * unit;
    char* block = static_cast<char*>(std::aligned_alloc(unit, capacity));
    if (block == nullptr) throw std::bad_alloc();
    if (huge) (void)::madvise(block, capacity, MADV_HUGEPAGE);  // a hint; without it the block works the same
    blocks_.push_back(Block{std::unique_ptr<char[], FreeBlock>(block), capacity, 0});
    reserved_ += capacity;
  }
  Block& block = blocks_.back();
  char* at = block.bytes.get() + block.used;
  block.used += bytes;
  return at;
}

void ScannedFileBuffer::add_file(const ScannedFile& file) {
  const std::string_view texts[] = {file.id,
                                    file.filename,
                                    file.path,
                                    file.extension,
                                    optional_text(file.artist),
                                    optional_text(file.title),
                                    optional_text(file.brand)};
  RecordHeader header{};
  header.size_bytes = file.size_bytes;
  header.id_length = short_length(texts[0]);
  header.filename_length = short_length(texts[1]);
  header.path_length = static_cast<std::uint32_t>(texts[2].size());
  header.extension_length = short_length(texts[3]);
  header.artist_length = short_length(texts[4]);
  header.title_length = short_length(texts[5]);
  header.brand_length = short_length(texts[6]);
  header.present = static_cast<std::uint8_t>((file.artist ? 1 : 0) | (file.title ? 2 : 0) | (file.brand ? 4 : 0) |
                                             (file.is_corrupt ? 8 : 0));
  header.media_type = static_cast<std::uint8_t>(file.media_type);
  header.content_tag = file.content_tag ? static_cast<std::uint8_t>(*file.content_tag) : kAbsent;

  const std::size_t lengths[] = {header.id_length,        header.filename_length, header.path_length,
                                 header.extension_length, header.artist_length,   header.title_length,
                                 header.brand_length};
  std::size_t total = sizeof header;
  for (std::size_t length : lengths) total += length;
  char* at = allocate(total);
  std::memcpy(at, &header, sizeof header);
  at += sizeof header;
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    if (lengths[i] == 0) continue;  // an absent text has no bytes to copy (and may have no pointer)
    std::memcpy(at, texts[i].data(), lengths[i]);
    at += lengths[i];
  }
  ++count_;
  used_ += total;
}

void ScannedFileBuffer::clear() {
  if (blocks_.size() > 1) blocks_.resize(1);
  if (!blocks_.empty()) blocks_.front().used = 0;
  reserved_ = blocks_.empty() ? 0 : blocks_.front().capacity;
  count_ = 0;
  used_ = 0;
}

BufferedFile ScannedFileBuffer::decode(const char* block, std::size_t& offset) {
  RecordHeader header;
  std::memcpy(&header, block + offset, sizeof header);
  const char* at = block + offset + sizeof header;
  const auto take = [&at](std::size_t length) {
    const std::string_view text(at, length);
    at += length;
    return text;
  };
  BufferedFile file;
  file.id = take(header.id_length);
  file.filename = take(header.filename_length);
  file.path = take(header.path_length);
  file.extension = take(header.extension_length);
  const std::string_view artist = take(header.artist_length);
  const std::string_view title = take(header.title_length);
  const std::string_view brand = take(header.brand_length);
  if (header.present & 1) file.artist = artist;
  if (header.present & 2) file.title = title;
  if (header.present & 4) file.brand = brand;
  file.is_corrupt = (header.present & 8) != 0;
  file.size_bytes = header.size_bytes;
  file.media_type = static_cast<MediaType>(header.media_type);
  if (header.content_tag != kAbsent) file.content_tag = static_cast<ContentTag>(header.content_tag);
  offset = static_cast<std::size_t>(at - block);
  return file;
}

}  // namespace velmaris::scanner
