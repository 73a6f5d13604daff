/*
 * Opens the drive's profile database once and runs one COUNT query per tag, three in all, each
 * prepared afresh. A failure inside a count yields 0 for that tag only, so only opening the
 * database can make the call fail.
 */
#include "db/content_tag_counts.h"

#include "db/profile_db.h"

namespace velmaris::db {
namespace {

// The count of one tag, 0 when any step fails.
std::uint64_t count_tag(Connection& db, std::string_view scan_id, std::string_view tag) {
  Result<Statement> query = db.prepare("SELECT COUNT(*) FROM media_files WHERE scan_id = ?1 AND content_tag = ?2");
  if (!query) return 0;
  // COUNT(*) yields one row even when nothing matches, and the || chain stops at the first call
  // that fails.
  if (!query->bind_text(1, scan_id) || !query->bind_text(2, tag) || !query->step_to_row()) return 0;
  Result<std::uint64_t> count = query->uint64(0);
  return count ? *count : 0;
}

}  // namespace

Result<ContentTagCounts> get_content_tag_counts(std::string_view scan_id, std::string_view drive_name) {
  Result<Connection> db = open_profile_db(drive_name);
  if (!db) return Err(db.error());
  ContentTagCounts counts;
  counts.dj_service = count_tag(*db, scan_id, "dj_service");
  counts.promo_pack = count_tag(*db, scan_id, "promo_pack");
  counts.karaoke_video = count_tag(*db, scan_id, "karaoke_video");
  return counts;
}

}  // namespace velmaris::db
