#pragma once

// The records of the contractor fleet as the commands return them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.h"

namespace velmaris {

struct Contractor {
  std::string id;  // a version-4 UUID
  std::string name;
  std::string created_at;  // "YYYY-MM-DD HH:MM:SS": UTC as stored; local time in the reply that adds it
};
VELMARIS_RECORD(Contractor, id, name, created_at);

// One check-out of a drive to a contractor; open while checked_in_at is null.
struct DriveAssignment {
  std::string id;  // a version-4 UUID
  std::string contractor_id;
  std::string contractor_name;
  std::string drive_name;
  std::string checked_out_at;                // UTC "YYYY-MM-DD HH:MM:SS"
  std::optional<std::string> checked_in_at;  // the same form; null while out
  std::string notes;
};
VELMARIS_RECORD(DriveAssignment, id, contractor_id, contractor_name, drive_name, checked_out_at, checked_in_at, notes);

// A drive of the fleet with its holder, if it is out: a profiled drive (its
// newest scan), or a drive out with a contractor that has no profile (never
// scanned, or its scans deleted since), whose counts are 0 and whose scan
// fields are null.
struct FleetDrive {
  std::string drive_name;
  std::uint64_t total_files = 0;
  std::uint64_t total_size_bytes = 0;
  std::uint64_t karaoke_count = 0;
  std::uint64_t music_video_count = 0;
  std::uint64_t audio_count = 0;
  std::uint64_t corrupt_count = 0;
  std::optional<std::string> scanned_at;      // null without a profile
  std::optional<std::string> scan_id;         // null without a profile
  std::optional<std::string> assigned_to;     // the holder's name
  std::optional<std::string> assignment_id;   // the open assignment
  std::optional<std::string> checked_out_at;  // its check-out time
};
VELMARIS_RECORD(FleetDrive, drive_name, total_files, total_size_bytes, karaoke_count, music_video_count, audio_count,
                corrupt_count, scanned_at, scan_id, assigned_to, assignment_id, checked_out_at);

struct FleetOverview {
  std::vector<FleetDrive> drives;        // by drive name, byte order
  std::vector<Contractor> contractors;   // by name, byte order
  std::uint64_t active_assignments = 0;  // every open assignment
  std::uint64_t total_drives = 0;        // drives.size()
};
VELMARIS_RECORD(FleetOverview, drives, contractors, active_assignments, total_drives);

}  // namespace velmaris
