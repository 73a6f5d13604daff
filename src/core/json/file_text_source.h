#pragma once

// A file read in pieces as the characters of nlohmann's parser, so that a
// document of any size is parsed without holding it:
//
//   FileTextSource source(file_system, file);
//   nlohmann::json::sax_parse(source.begin(), source.end(), &handler);
//   source.drain();  // the rest of the file, for the read and UTF-8 checks
//
// Besides the characters it keeps the line and column of what the parser has
// taken (for messages that point into the document), the first read error,
// and whether the bytes read so far are well-formed UTF-8.
//
// A read error ends the characters as if the file ended there; the parser
// then reports an unexpected end, which the caller replaces by read_error().
// Not thread-safe; the iterators are single-pass.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/text/utf8_stream_check.h"

namespace velmaris::json {

// A place in a text: line from 1, column = bytes taken on that line so far.
struct TextPosition {
  std::uint64_t line = 1;
  std::uint64_t column = 0;
};

class FileTextSource {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Iterator() = default;
    explicit Iterator(FileTextSource* source) : source_(source) {}

    reference operator*() const { return source_->current(); }
    Iterator& operator++() {
      source_->advance();
      return *this;
    }
    void operator++(int) { source_->advance(); }
    // Only "at the end or not" is compared: an iterator without a source is
    // the end.
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_end() == b.at_end(); }

   private:
    bool at_end() const { return source_ == nullptr || source_->at_end(); }

    FileTextSource* source_ = nullptr;
  };

  // REQUIRES: `file_system` and `file` (open for reading) outlive the source.
  FileTextSource(fs::FileSystem& file_system, fs::File& file, std::size_t piece_size = 64 * 1024);
  FileTextSource(const FileTextSource&) = delete;
  FileTextSource& operator=(const FileTextSource&) = delete;

  Iterator begin() { return Iterator(this); }
  Iterator end() { return Iterator(); }

  // Where the characters taken so far end.
  TextPosition position() const { return position_; }
  // Where they ended one character earlier (a parser that looked one
  // character past a number has taken that character too), unless the last
  // look found the end of the file.
  TextPosition position_before_lookahead() const { return reached_end_ ? position_ : previous_; }

  // Reads what the parser left, for the checks below.
  void drain();

  // The OS text of the first failed read, if any.
  const std::optional<std::string>& read_error() const { return read_error_; }
  // Whether the bytes read so far (all of them after drain) are well-formed
  // UTF-8.
  bool valid_utf8() const { return !utf8_.failed(); }

 private:
  // Inline: the parser calls these for every character.
  bool at_end() {
    if (next_ < filled_) return false;
    reached_end_ = !fill();
    return reached_end_;
  }
  const char& current() const { return buffer_[next_]; }
  void advance() {
    const char taken = buffer_[next_++];
    previous_ = position_;
    if (taken == '\n') {
      ++position_.line;
      position_.column = 0;
    } else {
      ++position_.column;
    }
  }
  bool fill();

  fs::FileSystem& file_system_;
  fs::File& file_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;    // the next character in buffer_
  std::size_t filled_ = 0;  // bytes of buffer_ holding the current piece
  bool ended_ = false;      // the file (or a read error) has ended the pieces
  bool reached_end_ = false;
  TextPosition position_;
  TextPosition previous_;
  std::optional<std::string> read_error_;
  text::Utf8StreamCheck utf8_;
};

}  // namespace velmaris::json
