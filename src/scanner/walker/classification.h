#pragma once

// Which entries a walk records, and how it classifies a recorded file by the
// extension and size of its name and entry.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scanner/media_type.h"

namespace velmaris::scanner {

// SKIPPED_DIR_NAMES: an entry of one of these names is dropped with
// everything below it (files of such a name too), at any depth. Besides the
// systems' own folders, the cleanup wizard's trash: what it holds has left
// the library, though it stays on the drive until the folder is deleted.
inline constexpr std::array<std::string_view, 7> kSkippedDirNames = {
    "$RECYCLE.BIN", ".Trashes",    ".Spotlight-V100", ".fseventsd", "System Volume Information",
    "VirtualDJ",    ".kelv_trash",
};

// SKIPPED_FILE_NAMES: files that are never recorded.
inline constexpr std::array<std::string_view, 3> kSkippedFileNames = {".DS_Store", "Thumbs.db", "desktop.ini"};

// Whether `name` equals one of kSkippedDirNames, ignoring the case of ASCII
// letters. Bytes that are not valid UTF-8 never match.
bool is_skipped_dir_name(std::string_view name);

enum class FileSkip : std::uint8_t {
  kRecord,        // recorded
  kResourceFork,  // left out and counted: at least two bytes, beginning "._"
  kLeftOut,       // left out: a skipped file name, a hidden name, a partial download
};

// The rule for a file's name, judged on its raw bytes (so that a name that
// is not valid UTF-8 is kept or left out as its bytes say), first rule first:
// "._" names; kSkippedFileNames ignoring ASCII case; any other name beginning
// with "."; a name ending in ".crdownload" in exactly that case.
FileSkip file_skip_rule(std::string_view raw_name);

// The part of `raw_name` after its last dot, when it has a dot that is not
// its first byte, lower-cased (full Unicode mapping); empty when there is no
// such dot or that part is not valid UTF-8.
std::string extension_of(std::string_view raw_name);

// By extension: zip and cdg karaoke; mp4, mpg, avi, flv, wmv, mkv, mov, mpeg,
// webm music videos; mp3, wma, m4a, wav, aac, ogg, flac audio; jpg, png, gif,
// bmp, svg, jpeg visual; everything else (and no extension) other.
MediaType media_type_for_extension(std::string_view extension);

// A file is corrupt when empty, or smaller than the least size of its
// extension: 512000 bytes for mp4, avi, mkv, flv, mpg, wmv, webm; 51200 for
// mp3, wma, m4a, wav, aac, ogg, flac; 10240 for zip; 1024 for cdg. Other
// extensions (mov and mpeg included) have no least size.
bool is_corrupt(std::uint64_t size_bytes, std::string_view extension);

}  // namespace velmaris::scanner
