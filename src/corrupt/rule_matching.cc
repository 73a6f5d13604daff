/*
 * Loads the quarantine rules, lower-cases once the extension lists and filename patterns of the
 * enabled ones, then steps through the scan's media_files rows and tests each row against every
 * kept rule. Rows arrive as string views into the statement's current row, and match copies the
 * filename and path it keeps before the next step. Matches collect in one vector, in row order,
 * and within a row in rule order.
 */
#include "corrupt/rule_matching.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/text/unicode.h"
#include "db/profile_db.h"

namespace velmaris::corrupt {
namespace {

// The column order here fixes the indices read_rule_file uses: 0 filename, 1 path, 2 size, 3 media
// type, 4 extension.
constexpr const char* kScanFilesQuery =
    "SELECT filename, path, size_bytes, media_type, extension FROM media_files WHERE scan_id = ?1";

// A file's lower-cased name and extension, each made on first use.
class LoweredFile {
 public:
  // Keeps a reference to `file`; match builds one per file on its own stack, so it never outlives
  // the file.
  explicit LoweredFile(const RuleFile& file) : file_(file) {}
  const std::string& extension() {
    if (!extension_) extension_ = text::to_lower(file_.extension);
    return *extension_;
  }
  const std::string& filename() {
    if (!filename_) filename_ = text::to_lower(file_.filename);
    return *filename_;
  }

 private:
  const RuleFile& file_;
  std::optional<std::string> extension_;
  std::optional<std::string> filename_;
};

// Views into the current row: valid until the next step.
Result<RuleFile> read_rule_file(const db::Statement& row) {
  RuleFile file;
  // The four text columns share one loop, and column 2, the size, is read after as an integer. The
  // first column that fails stops the read and returns its error.
  for (auto [column, field] : {std::pair{0, &file.filename}, std::pair{1, &file.path}, std::pair{3, &file.media_type},
                               std::pair{4, &file.extension}}) {
    Result<std::string_view> text = row.text_view(column);
    if (!text) return Err(std::move(text.error()));
    *field = *text;
  }
  Result<std::uint64_t> size = row.uint64(2);
  if (!size) return Err(std::move(size.error()));
  file.size_bytes = *size;
  return file;
}

}  // namespace

RuleMatcher::RuleMatcher(const std::vector<QuarantineRule>& rules) {
  for (const QuarantineRule& rule : rules) {
    if (!rule.enabled) continue;
    // Conditions other than ExtensionMatch and FilenameContains leave `lowered` empty and use the
    // rule's own values. The pointer refers into `rules`, so that vector must outlive the matcher
    // and must not be resized.
    PreparedRule prepared{&rule, {}};
    if (const auto* extensions = std::get_if<rule_condition::ExtensionMatch>(&rule.condition)) {
      for (const std::string& extension : extensions->extensions) {
        prepared.lowered.push_back(text::to_lower(extension));
      }
    } else if (const auto* contains = std::get_if<rule_condition::FilenameContains>(&rule.condition)) {
      prepared.lowered.push_back(text::to_lower(contains->pattern));
    }
    rules_.push_back(std::move(prepared));
  }
}

void RuleMatcher::match(const RuleFile& file, std::vector<RuleMatch>& matches) const {
  LoweredFile lowered(file);
  for (const PreparedRule& prepared : rules_) {
    const bool matched = std::visit(
        [&](const auto& condition) {
          using Condition = std::decay_t<decltype(condition)>;
          if constexpr (std::is_same_v<Condition, rule_condition::FileSizeBelow>) {
            // Example: with bytes 1024 and exclude_extensions {"log"}, a 100-byte "A.LOG" lowers
            // to "log" and is excluded. A 1024-byte file fails here because the test is strictly
            // below.
            if (file.size_bytes >= condition.bytes) return false;
            return std::ranges::find(condition.exclude_extensions, lowered.extension()) ==
                   condition.exclude_extensions.end();
          } else if constexpr (std::is_same_v<Condition, rule_condition::ZeroByte>) {
            return file.size_bytes == 0;
          } else if constexpr (std::is_same_v<Condition, rule_condition::ExtensionMatch>) {
            return std::ranges::find(prepared.lowered, lowered.extension()) != prepared.lowered.end();
          } else if constexpr (std::is_same_v<Condition, rule_condition::FilenameContains>) {
            // The constructor pushes exactly one entry for FilenameContains, so front() exists.
            // Example: the pattern "Sample" is stored as "sample" and matches "MySAMPLE.wav".
            return lowered.filename().find(prepared.lowered.front()) != std::string::npos;
          } else {
            static_assert(std::is_same_v<Condition, rule_condition::MediaTypeMatch>);
            return file.media_type == condition.media_type && file.size_bytes < condition.size_below;
          }
        },
        static_cast<const RuleCondition::variant_type&>(prepared.rule->condition));
    if (!matched) continue;
    const QuarantineRule& rule = *prepared.rule;
    // These are copied into owned strings because the views die at the next query step.
    matches.push_back(RuleMatch{rule.id, rule.name, std::string(file.filename), std::string(file.path), file.size_bytes,
                                rule.action});
  }
}

Result<std::vector<RuleMatch>> apply_quarantine_rules(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                      const Clock& clock, std::string_view scan_id,
                                                      std::string_view drive_name) {
  Result<std::vector<QuarantineRule>> rules = load_quarantine_rules(file_system, store, clock);
  if (!rules) return Err(std::move(rules.error()));
  // The matcher points into *rules, which lives until this function returns.
  const RuleMatcher matcher(*rules);

  Result<db::Connection> database = db::open_profile_db(drive_name);
  if (!database) return Err(std::move(database.error()));
  Result<db::Statement> query = database->prepare(kScanFilesQuery);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  std::vector<RuleMatch> matches;
  while (true) {
    // step() gives true while a row is current and false after the last row.
    Result<bool> row = query->step();
    if (!row) return Err("Row error: {}", row.error());
    if (!*row) break;
    Result<RuleFile> file = read_rule_file(*query);
    if (!file) return Err("Row error: {}", file.error());
    matcher.match(*file, matches);
  }
  return matches;
}

}  // namespace velmaris::corrupt
