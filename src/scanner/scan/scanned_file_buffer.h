#pragma once

// The recorded files of a walk, held until the scan stores them: each file
// packed into one record of a few hundred bytes in large blocks, so that a
// walk of a million files costs little more memory than its texts and no
// allocation per file.
//
// Not thread-safe; filled by one walk, then read in order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "scanner/walker/scan_types.h"
#include "scanner/walker/walk_drive.h"

namespace velmaris::scanner {

// One stored file as views into the buffer, valid while the buffer lives.
struct BufferedFile {
  std::string_view id;
  std::string_view filename;
  std::string_view path;
  std::string_view extension;
  std::optional<std::string_view> artist;
  std::optional<std::string_view> title;
  std::optional<std::string_view> brand;
  std::uint64_t size_bytes = 0;
  bool is_corrupt = false;
  std::optional<ContentTag> content_tag;
  MediaType media_type = MediaType::kOther;
};

class ScannedFileBuffer final : public ScannedFileSink {
 public:
  static constexpr std::size_t kDefaultBlockBytes = 8 << 20;

  // Memory is taken in blocks of `block_bytes` (rounded up to whole 2 MiB
  // huge pages from 2 MiB on, to 4 KiB pages below), or
  // larger for a record that does not fit in one.
  explicit ScannedFileBuffer(std::size_t block_bytes = kDefaultBlockBytes) : block_bytes_(block_bytes) {}
  ScannedFileBuffer(const ScannedFileBuffer&) = delete;
  ScannedFileBuffer& operator=(const ScannedFileBuffer&) = delete;

  // Appends a copy of `file`.
  void add_file(const ScannedFile& file) override;

  // Forgets every file, keeping the first block for reuse.
  void clear();

  std::uint64_t size() const { return count_; }
  // Bytes the files take in the blocks.
  std::size_t used_bytes() const { return used_; }
  // Bytes held in blocks (for measurements).
  std::size_t reserved_bytes() const { return reserved_; }

  // Calls `visit(const BufferedFile&)` for every file in the order added;
  // stops at, and returns, the first failure `visit` returns.
  template <class Visit>
  Status for_each(Visit&& visit) const {
    for (const Block& block : blocks_) {
      for (std::size_t offset = 0; offset < block.used;) {
        const BufferedFile file = decode(block.bytes.get(), offset);
        if (Status status = visit(file); !status) return status;
      }
    }
    return Ok();
  }

 private:
  struct FreeBlock {
    void operator()(char* bytes) const;
  };
  struct Block {
    std::unique_ptr<char[], FreeBlock> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };

  static BufferedFile decode(const char* block, std::size_t& offset);
  char* allocate(std::size_t bytes);

  std::size_t block_bytes_;
  std::vector<Block> blocks_;
  std::uint64_t count_ = 0;
  std::size_t used_ = 0;
  std::size_t reserved_ = 0;
};

}  // namespace velmaris::scanner
