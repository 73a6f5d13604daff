#pragma once

// "Do we have this song?": whether a requested title is among a scan's file
// names.

#include <string_view>

#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris::gigs {

// True when some file name of the scan, with its ASCII letters lower-cased
// (the database's LOWER), contains `title` lower-cased with full Unicode
// mapping, as a plain substring: "%" and "_" in the title are the characters
// themselves, never wildcards. An empty title matches any scan with a file;
// an unknown scan answers false. The artist of a request never changes the
// answer, so it is not taken. Fails with the texts of open_profile_db (the
// database of `drive_name`, created when missing), or "Query error: {}" when
// the count cannot be made: a failed look-up is not "not on the drive".
// Only reads.
[[nodiscard]] Result<bool> check_request(std::string_view title, std::string_view drive_name, std::string_view scan_id);

// The same on an open profile database.
[[nodiscard]] Result<bool> check_request(db::Connection& db, std::string_view title, std::string_view scan_id);

}  // namespace velmaris::gigs
