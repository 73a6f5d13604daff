/*
 * Maps MediaType values to their stored texts and back by position in one table.
 */
#include "scanner/media_type.h"

#include <array>

namespace velmaris {
namespace {

// Indexed by the enum's value, kKaraoke at 0 through kOther at 4, so its order must follow the
// enum.
constexpr std::array<std::string_view, 5> kTexts = {"karaoke", "music_video", "audio", "visual", "other"};

}  // namespace

std::string_view media_type_text(MediaType type) { return kTexts[static_cast<std::size_t>(type)]; }

std::optional<MediaType> media_type_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    if (kTexts[i] == text) return static_cast<MediaType>(i);
  }
  return std::nullopt;
}

}  // namespace velmaris
