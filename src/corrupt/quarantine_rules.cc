/*
 * Builds the built-in rule list, loads the stored list through the JSON store reader, and saves it
 * through the JSON store writer under the store's lock. A missing store yields the built-ins,
 * stamped again from the clock on each load, while read and parse failures are told apart by the
 * step the reader reports.
 */
#include "corrupt/quarantine_rules.h"

#include <mutex>
#include <utility>

#include "core/data_dir.h"
#include "core/json/codec.h"
#include "core/json_store.h"
#include "core/store_lock.h"
#include "core/text/utf8_lossy.h"
#include "core/time_format.h"

namespace velmaris::corrupt {
namespace {

QuarantineRule built_in(std::string id, std::string name, RuleCondition condition, const Clock& clock) {
  return QuarantineRule{std::move(id),
                        std::move(name),
                        true,
                        std::move(condition),
                        RuleAction::kQuarantine,
                        format_rfc3339_utc(clock.now()),
                        std::nullopt,
                        0};
}

}  // namespace

std::filesystem::path quarantine_rules_path() { return data_dir() / "quarantine_rules.json"; }

std::vector<QuarantineRule> built_in_quarantine_rules(const Clock& clock) {
  std::vector<QuarantineRule> rules;
  rules.push_back(built_in("zero_byte", "Zero-byte files", rule_condition::ZeroByte{}, clock));
  rules.push_back(built_in("tiny_media", "Media files under 1KB",
                           rule_condition::FileSizeBelow{1024, {"cdg", "txt", "nfo"}}, clock));
  rules.push_back(built_in("incomplete_downloads", "Incomplete downloads (.crdownload, .part, .tmp)",
                           rule_condition::ExtensionMatch{{"crdownload", "part", "tmp", "download"}}, clock));
  return rules;
}

Result<std::vector<QuarantineRule>> load_quarantine_rules(fs::FileSystem& file_system,
                                                          const std::filesystem::path& store, const Clock& clock) {
  StoreResult<std::optional<std::vector<QuarantineRule>>> rules =
      read_json_store<std::vector<QuarantineRule>>(file_system, store, json::DuplicateKeys::kFail);
  // A failure at the parse step is a Parse error; a failure at any other step is reported as a
  // Read error.
  if (!rules)
    return Err("{}: {}", rules.error().step == StoreStep::kParse ? "Parse error" : "Read error", rules.error().text);
  // An empty optional means the store does not exist; the built-ins are returned but never
  // written, so the next load builds them again with a new time.
  if (!rules->has_value()) return built_in_quarantine_rules(clock);
  return std::move(**rules);
}

Result<std::string> save_quarantine_rules(fs::FileSystem& file_system, const std::filesystem::path& store,
                                          const std::vector<QuarantineRule>& rules) {
  // Holding the store's lock across the whole write means two saves to one store through this
  // function run one after the other.
  std::unique_lock<std::mutex> lock = lock_store(store);
  StoreResult<void> written = write_json_store(file_system, store, rules);
  if (!written) return Err("Write error: {}", written.error().text);
  return std::string("Rules saved");
}

}  // namespace velmaris::corrupt
