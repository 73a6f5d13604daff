#pragma once

// How many files of one scan carry each content tag.

#include <cstdint>
#include <string_view>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct ContentTagCounts {
  std::uint64_t dj_service = 0;
  std::uint64_t promo_pack = 0;
  std::uint64_t karaoke_video = 0;
};
VELMARIS_RECORD(ContentTagCounts, dj_service, promo_pack, karaoke_video);

}  // namespace velmaris

namespace velmaris::db {

// Counts the scan's media_files rows whose content_tag is exactly each tag
// (corrupt files included; untagged files count nowhere). A count whose query
// fails is 0 (an unknown scan gives three zeros). Fails only with the texts of
// open_profile_db.
[[nodiscard]] Result<ContentTagCounts> get_content_tag_counts(std::string_view scan_id, std::string_view drive_name);

}  // namespace velmaris::db
