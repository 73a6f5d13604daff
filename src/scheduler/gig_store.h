#pragma once

// The layout and texts shared by the two gig stores of the data folder, the
// gig calendar (gig_calendar.h) and the gig log (gig_log.h).
//
// A gig store is one JSON array of records, in the order they were added,
// written with a two-space indent, each key with its value on a line of its
// own (`"key": value`), no newline after the closing bracket; an empty store
// is the text "[]". Reading requires every field of every record; a field
// given twice within one stored record fails; keys a record does not declare
// are ignored.
//
// Failures, shared by every command over these stores:
//   "Read error: {}"   the store exists but cannot be read, or is not UTF-8
//                      (only a missing store reads as empty)
//   "Parse error: {}"  the store is not a JSON array of complete records
//   "Write error: {}"  the new store cannot be written (folders included)
// A store that cannot be read or parsed is never replaced.
//
// Every change is a read-modify-write under the store's lock (store_lock.h),
// written atomically (a temporary sibling, fsync, rename), so concurrent
// changes all survive and a crash leaves the old or the new list whole. The
// data folder is created when missing.

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json_store.h"
#include "core/result.h"

namespace velmaris::scheduler {

inline constexpr json::DuplicateKeys kGigStoreDuplicates = json::DuplicateKeys::kFail;

// "Read error: {}", "Parse error: {}" or "Write error: {}" with the step's text.
std::string gig_store_error_text(const StoreError& error);

// The records of the store at `store`; empty when no file is there.
template <class T>
[[nodiscard]] Result<std::vector<T>> load_gig_store(fs::FileSystem& file_system, const std::filesystem::path& store) {
  StoreResult<std::optional<std::vector<T>>> read =
      read_json_store<std::vector<T>>(file_system, store, kGigStoreDuplicates);
  if (!read) return Err(gig_store_error_text(read.error()));
  if (!read->has_value()) return std::vector<T>{};
  return std::move(**read);
}

// Under the store's lock: loads the records, lets `change` (void(std::vector<T>&))
// change them, and writes them all back, also when nothing changed.
template <class T, class Change>
[[nodiscard]] Status update_gig_store(fs::FileSystem& file_system, const std::filesystem::path& store,
                                      Change&& change) {
  StoreResult<void> updated = update_json_store<std::vector<T>>(
      file_system, store, kGigStoreDuplicates, [&change](std::vector<T>& records) -> StoreResult<void> {
        std::forward<Change>(change)(records);
        return {};
      });
  if (!updated) return Err(gig_store_error_text(updated.error()));
  return Ok();
}

}  // namespace velmaris::scheduler
