#pragma once

// MediaType: the classification of a scanned file by its extension. Its texts
// are what the `media_type` column of a profile database holds and what
// every reader of the databases compares against.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json/record.h"

namespace velmaris {

enum class MediaType : std::uint8_t { kKaraoke, kMusicVideo, kAudio, kVisual, kOther };
VELMARIS_ENUM_NAMED(MediaType, (kKaraoke, "karaoke"), (kMusicVideo, "music_video"), (kAudio, "audio"),
                    (kVisual, "visual"), (kOther, "other"));

// "karaoke", "music_video", "audio", "visual", "other".
std::string_view media_type_text(MediaType type);

// The media type of one of those texts, nullopt for any other text.
std::optional<MediaType> media_type_from_text(std::string_view text);

}  // namespace velmaris
