#pragma once

// The list stores of the automation records (scheduled scans, watch folders):
// one JSON array in the data folder, pretty-printed with a two-space indent
// and no line feed after the closing bracket, rewritten whole and atomically
// under the store's lock.
//
// Loading: a store whose metadata cannot be read (it does not exist, a folder
// on the way cannot be searched) is the empty list; otherwise
//   "Read error: {}"   the file cannot be read (the OS text) or is not UTF-8
//   "Parse error: {}"  it is not one JSON array of records (the reader's text;
//                      an empty file too)
// Saving fails with "Write error: {}" (the OS text), the store then holding
// its previous bytes. Neither creates anything on a load.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/codec.h"
#include "core/json_store.h"
#include "core/result.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::automation {

template <class T>
[[nodiscard]] Result<std::vector<T>> load_list_store(fs::FileSystem& file_system, const std::filesystem::path& store) {
  StoreResult<std::optional<std::vector<T>>> records =
      read_json_store<std::vector<T>>(file_system, store, json::DuplicateKeys::kLastWins);
  if (!records)
    return Err("{}: {}", records.error().step == StoreStep::kParse ? "Parse error" : "Read error",
               records.error().text);
  if (!records->has_value()) return std::vector<T>{};
  return std::move(**records);
}

template <class T>
[[nodiscard]] Status save_list_store(fs::FileSystem& file_system, const std::filesystem::path& store,
                                     const std::vector<T>& records) {
  StoreResult<void> written = write_json_store(file_system, store, records);
  if (!written) return Err("Write error: {}", written.error().text);
  return Ok();
}

// Under the store's lock: loads the list, hands it to `change` (which may
// fail with its own text), and saves it. Nothing is written when a step
// fails; the failure is the command's error.
template <class T, class Change>
[[nodiscard]] Status update_list_store(fs::FileSystem& file_system, const std::filesystem::path& store,
                                       Change&& change) {
  std::unique_lock<std::mutex> lock = lock_store(store);
  Result<std::vector<T>> records = load_list_store<T>(file_system, store);
  if (!records) return Err(std::move(records.error()));
  if (Status changed = std::forward<Change>(change)(*records); !changed) return changed;
  return save_list_store(file_system, store, *records);
}

}  // namespace velmaris::automation
