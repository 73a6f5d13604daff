#pragma once

// Quarantine rules: conditions on a file's name, extension, size or media type
// that mark the files of a scan deserving attention, each with an action
// label. Applying them only reports (rule_matching.h); nothing is moved.
//
// Stored format, `quarantine_rules.json` in the data folder: a JSON array of
// QuarantineRule in the user's order, pretty-printed with a two-space indent,
// no line feed after the closing bracket, rewritten whole (atomically, under
// the store's lock) on every save:
//
//   [
//     {
//       "id": "zero_byte",
//       "name": "Zero-byte files",
//       "enabled": true,
//       "condition": "ZeroByte",
//       "action": "Quarantine",
//       "created_at": "2025-03-01T14:05:09+00:00",
//       "last_triggered": null,
//       "trigger_count": 0
//     }
//   ]
//
// A condition without fields is its bare name ("ZeroByte"); the others are
// one-member objects: {"FileSizeBelow": {"bytes": 1024, "exclude_extensions":
// ["cdg"]}}. Every field is required except last_triggered (null when
// absent); a repeated field, an unknown variant or action is an error; keys
// that are not fields are ignored. Rules are stored exactly as given: no ids
// are made, no times stamped, no values checked. While the file does not
// exist the list is the three built-in rules, which are never written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {
namespace rule_condition {

struct FileSizeBelow {
  std::uint64_t bytes = 0;
  std::vector<std::string> exclude_extensions;
  friend bool operator==(const FileSizeBelow&, const FileSizeBelow&) = default;
};
VELMARIS_RECORD(FileSizeBelow, bytes, exclude_extensions);

struct ZeroByte {
  friend bool operator==(const ZeroByte&, const ZeroByte&) = default;
};

struct ExtensionMatch {
  std::vector<std::string> extensions;
  friend bool operator==(const ExtensionMatch&, const ExtensionMatch&) = default;
};
VELMARIS_RECORD(ExtensionMatch, extensions);

struct FilenameContains {
  std::string pattern;
  friend bool operator==(const FilenameContains&, const FilenameContains&) = default;
};
VELMARIS_RECORD(FilenameContains, pattern);

struct MediaTypeMatch {
  std::string media_type;
  std::uint64_t size_below = 0;
  friend bool operator==(const MediaTypeMatch&, const MediaTypeMatch&) = default;
};
VELMARIS_RECORD(MediaTypeMatch, media_type, size_below);

}  // namespace rule_condition

VELMARIS_VARIANT(RuleCondition, (rule_condition::FileSizeBelow, "FileSizeBelow"),
                 (rule_condition::ZeroByte, "ZeroByte"), (rule_condition::ExtensionMatch, "ExtensionMatch"),
                 (rule_condition::FilenameContains, "FilenameContains"),
                 (rule_condition::MediaTypeMatch, "MediaTypeMatch"));

enum class RuleAction : std::uint8_t { kQuarantine, kFlag, kLog };
VELMARIS_ENUM_NAMED(RuleAction, (kQuarantine, "Quarantine"), (kFlag, "Flag"), (kLog, "Log"));

struct QuarantineRule {
  std::string id;
  std::string name;
  bool enabled = false;
  RuleCondition condition;
  RuleAction action = RuleAction::kQuarantine;
  std::string created_at;
  std::optional<std::string> last_triggered;
  std::uint64_t trigger_count = 0;
  friend bool operator==(const QuarantineRule&, const QuarantineRule&) = default;
};
VELMARIS_RECORD(QuarantineRule, id, name, enabled, condition, action, created_at, last_triggered, trigger_count);
VELMARIS_REJECT_REPEATED_FIELDS(QuarantineRule);

}  // namespace velmaris

namespace velmaris::corrupt {

// `quarantine_rules.json` in the data folder. Creates nothing.
std::filesystem::path quarantine_rules_path();

// The three built-in rules, each stamped with its own reading of `clock` (UTC
// RFC 3339, "+00:00"): "zero_byte" (ZeroByte), "tiny_media" (FileSizeBelow
// 1024 bytes, excluding cdg, txt and nfo) and "incomplete_downloads"
// (ExtensionMatch crdownload, part, tmp, download); all enabled, action
// Quarantine, never triggered.
std::vector<QuarantineRule> built_in_quarantine_rules(const Clock& clock);

// The stored rules in file order, or the built-in rules when the store cannot
// be examined (it does not exist). Fails with:
//   "Read error: {}"   the store cannot be read (the OS text), or is not UTF-8
//   "Parse error: {}"  it is not a JSON array of readable rules (an empty file
//                      included; the reader's text)
[[nodiscard]] Result<std::vector<QuarantineRule>> load_quarantine_rules(fs::FileSystem& file_system,
                                                                        const std::filesystem::path& store,
                                                                        const Clock& clock);

// Replaces the store with `rules`, in the order given, creating the data
// folder when missing. Returns "Rules saved". Fails with "Write error: {}"
// (the OS text); the store then holds the previous list, never a part.
[[nodiscard]] Result<std::string> save_quarantine_rules(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                        const std::vector<QuarantineRule>& rules);

}  // namespace velmaris::corrupt
