/*
 * Classifies what the walk finds: which directory names are skipped, whether a file is recorded,
 * left out or taken as a resource fork, its lowercased extension, its media type, and whether its
 * size marks it corrupt. Every lookup is a linear scan of a small fixed table. The extension
 * lookups compare bytes exactly, so they expect the lowercase text that extension_of returns.
 */
#include "scanner/walker/classification.h"

#include <algorithm>

#include "core/text/ascii_case.h"
#include "core/text/file_names.h"
#include "core/text/unicode.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::scanner {
namespace {

struct MediaTypeOfExtension {
  std::string_view extension;
  MediaType type;
};

// Each extension appears once; any extension not listed, such as an empty one, falls through to
// kOther.
constexpr auto kMediaTypes = std::to_array<MediaTypeOfExtension>({
    {"zip", MediaType::kKaraoke},     {"cdg", MediaType::kKaraoke},     {"mp4", MediaType::kMusicVideo},
    {"mpg", MediaType::kMusicVideo},  {"avi", MediaType::kMusicVideo},  {"flv", MediaType::kMusicVideo},
    {"wmv", MediaType::kMusicVideo},  {"mkv", MediaType::kMusicVideo},  {"mov", MediaType::kMusicVideo},
    {"mpeg", MediaType::kMusicVideo}, {"webm", MediaType::kMusicVideo}, {"mp3", MediaType::kAudio},
    {"wma", MediaType::kAudio},       {"m4a", MediaType::kAudio},       {"wav", MediaType::kAudio},
    {"aac", MediaType::kAudio},       {"ogg", MediaType::kAudio},       {"flac", MediaType::kAudio},
    {"jpg", MediaType::kVisual},      {"png", MediaType::kVisual},      {"gif", MediaType::kVisual},
    {"bmp", MediaType::kVisual},      {"svg", MediaType::kVisual},      {"jpeg", MediaType::kVisual},
});

struct LeastSize {
  std::string_view extension;
  std::uint64_t bytes;
};

// Only these extensions have a lower bound, so mov, mpeg and the image types are never corrupt
// unless empty. For example, a 40000-byte mp3 is below 51200 and counts as corrupt.
constexpr auto kLeastSizes = std::to_array<LeastSize>({
    {"mp4", 512000},
    {"avi", 512000},
    {"mkv", 512000},
    {"flv", 512000},
    {"mpg", 512000},
    {"wmv", 512000},
    {"webm", 512000},
    {"mp3", 51200},
    {"wma", 51200},
    {"m4a", 51200},
    {"wav", 51200},
    {"aac", 51200},
    {"ogg", 51200},
    {"flac", 51200},
    {"zip", 10240},
    {"cdg", 1024},
});

}  // namespace

bool is_skipped_dir_name(std::string_view name) {
  return std::any_of(kSkippedDirNames.begin(), kSkippedDirNames.end(),
                     [&](std::string_view skipped) { return text::equals_ignoring_ascii_case(name, skipped); });
}

FileSkip file_skip_rule(std::string_view raw_name) {
  // This is tested before the leading-dot rule below, which would otherwise report a "._" name as
  // kLeftOut.
  if (raw_name.size() >= 2 && raw_name.starts_with("._")) return FileSkip::kResourceFork;
  for (std::string_view skipped : kSkippedFileNames) {
    if (text::equals_ignoring_ascii_case(raw_name, skipped)) return FileSkip::kLeftOut;
  }
  if (raw_name.starts_with('.')) return FileSkip::kLeftOut;
  // The match is case-sensitive, unlike the name list above.
  if (raw_name.ends_with(".crdownload")) return FileSkip::kLeftOut;
  return FileSkip::kRecord;
}

std::string extension_of(std::string_view raw_name) {
  const std::size_t dot = text::extension_dot(raw_name);
  if (dot == std::string_view::npos) return {};
  const std::string_view part = raw_name.substr(dot + 1);
  // An extension that is not valid UTF-8 yields empty, so it maps to kOther. "Song.MP3" gives
  // "mp3".
  if (!text::is_valid_utf8(part)) return {};
  return text::to_lower(part);
}

MediaType media_type_for_extension(std::string_view extension) {
  for (const MediaTypeOfExtension& entry : kMediaTypes) {
    if (entry.extension == extension) return entry.type;
  }
  return MediaType::kOther;
}

bool is_corrupt(std::uint64_t size_bytes, std::string_view extension) {
  // An empty file is corrupt whatever its extension, even an unlisted one.
  if (size_bytes == 0) return true;
  for (const LeastSize& least : kLeastSizes) {
    if (least.extension == extension) return size_bytes < least.bytes;
  }
  return false;
}

}  // namespace velmaris::scanner
