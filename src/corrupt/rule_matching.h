#pragma once

// Matching quarantine rules against the files of a scan. Reports only: no
// file is moved, whatever a rule's action says, and no rule is changed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"
#include "corrupt/quarantine_rules.h"

namespace velmaris {

// One file matched by one rule.
struct RuleMatch {
  std::string rule_id;
  std::string rule_name;
  std::string filename;
  std::string path;
  std::uint64_t size_bytes = 0;
  RuleAction action = RuleAction::kQuarantine;
  friend bool operator==(const RuleMatch&, const RuleMatch&) = default;
};
VELMARIS_RECORD(RuleMatch, rule_id, rule_name, filename, path, size_bytes, action);

}  // namespace velmaris

namespace velmaris::corrupt {

// A file as the rules see it: the columns the scanner stored. The views must
// outlive the match call only.
struct RuleFile {
  std::string_view filename;
  std::string_view path;
  std::uint64_t size_bytes = 0;
  std::string_view media_type;
  std::string_view extension;
};

// The enabled rules of a list, ready to test files against. Lower-casing is
// the full Unicode mapping; a file's name and extension are lower-cased at
// most once per file, whatever the number of rules.
//   FileSizeBelow     size < bytes, and the lower-cased extension equals none
//                     of exclude_extensions as stored (an entry with a capital
//                     letter excludes nothing)
//   ZeroByte          size = 0
//   ExtensionMatch    the lower-cased extension equals an entry lower-cased
//   FilenameContains  the lower-cased name contains the lower-cased pattern
//                     (the empty pattern matches every file)
//   MediaTypeMatch    media_type equals the rule's exactly, and size < size_below
class RuleMatcher {
 public:
  explicit RuleMatcher(const std::vector<QuarantineRule>& rules);

  // Appends one RuleMatch per enabled rule that `file` satisfies, in list order.
  void match(const RuleFile& file, std::vector<RuleMatch>& matches) const;

 private:
  struct PreparedRule {
    const QuarantineRule* rule;
    std::vector<std::string> lowered;  // extensions of ExtensionMatch, or the pattern
  };
  std::vector<PreparedRule> rules_;
};

// Tests the rules of the store (load_quarantine_rules, read once) against
// every file of scan `scan_id` in the profile database of `drive_name`, file
// by file in the order the database yields them, and returns the matches.
// The database is opened and queried even when no rule is enabled. Fails with
// load_quarantine_rules' texts, open_profile_db's texts, "Query error: {}"
// or "Row error: {}" (the first row that cannot be read: a NULL or mistyped
// column, a negative size); never a partial list.
[[nodiscard]] Result<std::vector<RuleMatch>> apply_quarantine_rules(fs::FileSystem& file_system,
                                                                    const std::filesystem::path& store,
                                                                    const Clock& clock, std::string_view scan_id,
                                                                    std::string_view drive_name);

}  // namespace velmaris::corrupt
