#pragma once

// The streaming reader of drive profile exports (format in exported_profile.h).
// It reads the file in pieces and never holds more than one ExportedFile, so
// a profile of any size reads in small, constant memory.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "profiles/exported_profile.h"

namespace velmaris::profiles {

struct ProfileReadError {
  enum class Kind {
    kRead,      // the file cannot be read, or is not UTF-8: the OS text,
                // "Not a regular file: {path}" (a folder, FIFO, device or
                // socket, refused without waiting on it), or
                // "stream did not contain valid UTF-8"
    kParse,     // not a valid ExportedProfile: the reader's message
    kRejected,  // the file sink failed: its text, unchanged
  };
  Kind kind;
  std::string text;
};

struct ExportedProfileSummary {
  ExportedProfileHeader header;
  std::uint64_t file_count = 0;  // elements of `files`
};

// Receives each ExportedFile in document order. An error stops the read.
using ExportedFileSink = std::function<Status(ExportedFile&&)>;

// Reads and checks the whole export at `file`, handing each file to `sink`
// as soon as it has been read and checked; the files before a fault in the
// document have reached the sink by the time the fault is found.
//
// The checks: one ExportedProfile (object or array form) followed by nothing
// but white space; every member present, of its type, none repeated (members
// of other names ignored); each element of `files` an ExportedFile. The
// messages are the strict record reader's ("missing field `exported_at`",
// "duplicate field `scan_id`", "invalid type: string \"x\", expected u64",
// "invalid length 3, expected struct ExportedProfile with 11 elements", ...)
// followed by " at line {L} column {C}" (where the fault was found: after the
// offending member or element), or the JSON parser's own message for a text
// that is not JSON ("parse error at line 3, column 7: syntax error while
// parsing object - ..."), or "recursion limit exceeded".
//
// A read error or bytes that are not UTF-8 anywhere in the file win over any
// fault of the document: the whole file is read before a parse fault is
// reported, as if it had been read whole first.
[[nodiscard]] std::expected<ExportedProfileSummary, ProfileReadError> read_exported_profile(
    fs::FileSystem& file_system, const std::filesystem::path& file, const ExportedFileSink& sink);

}  // namespace velmaris::profiles
