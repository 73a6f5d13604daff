#pragma once

// The activity log and the audit trail: two JSON stores in the data folder
// recording what happened to the drives.
//
// Stored formats (both read by one rule: one JSON array of objects, each
// with every field of its record as a string, a field given twice or any
// other fault making the whole store read as an empty list; keys a record
// does not declare are ignored):
//
//   activity_log.json  ActivityEntry objects, index 0 the newest, written
//                      pretty-printed with a two-space indent, no newline
//                      after the closing bracket; at most kActivityLogCap
//                      entries after any write. Written only by log_activity.
//   audit_trail.json   AuditTrailEntry objects in any layout; only read,
//                      nothing here writes it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct ActivityEntry {
  std::string timestamp;  // local "YYYY-MM-DD HH:MM:SS" of the recording
  std::string action;     // a short machine name ("wizard_rename")
  std::string details;    // a sentence for people
};
VELMARIS_RECORD(ActivityEntry, timestamp, action, details);

// Passed through as read; the fields carry no further meaning here.
struct AuditTrailEntry {
  std::string timestamp;
  std::string drive_name;
  std::string event_type;
  std::string description;
};
VELMARIS_RECORD(AuditTrailEntry, timestamp, drive_name, event_type, description);

}  // namespace velmaris

namespace velmaris::profiles {

// A write keeps the new entry and at most 500 earlier ones.
inline constexpr std::size_t kActivityLogCap = 501;
// The limits of the two commands when the page gives none.
inline constexpr std::size_t kDefaultActivityLimit = 200;
inline constexpr std::size_t kDefaultAuditLimit = 500;

// `activity_log.json` in the data folder. Creates the data folder (and its
// parents) first, ignoring any failure.
std::filesystem::path activity_log_path();

// `audit_trail.json` in the data folder, created the same way.
std::filesystem::path audit_trail_path();

// The first `limit` entries of the log at `store`, newest first. Never
// fails: a missing, unreadable or malformed log reads as empty.
std::vector<ActivityEntry> read_activity_log(fs::FileSystem& file_system, const std::filesystem::path& store,
                                             std::size_t limit);

// Puts {now in local time, action, details} at the front of the log at
// `store` and drops what lies beyond kActivityLogCap. A log that cannot be
// read or parsed counts as empty and is replaced by the one new entry.
// Concurrent calls on one store are serialised (none loses its entry); the
// file is replaced atomically, so a failed write leaves the old log whole.
// Fails with "Write error: {}" (the OS text).
[[nodiscard]] Status log_activity(fs::FileSystem& file_system, const std::filesystem::path& store, const Clock& clock,
                                  std::string_view action, std::string_view details);
// The same on the real log with the system clock.
[[nodiscard]] Status log_activity(std::string_view action, std::string_view details);

// The audit trail at `store` in file order, only the entries whose
// drive_name equals `drive_filter` byte for byte when it is given and not
// empty, then the first `limit` of them. Never fails.
std::vector<AuditTrailEntry> read_audit_trail(fs::FileSystem& file_system, const std::filesystem::path& store,
                                              const std::optional<std::string>& drive_filter, std::size_t limit);

}  // namespace velmaris::profiles
