#pragma once

// Typed JSON stores: a record (or list of records) kept as one pretty-printed
// JSON file, read strictly and rewritten whole and atomically.
//
// Each failure says which step failed, so that each store can give its own
// texts ("Read error: {}", "Parse error: {}", "Write error: {}"); and whether
// a store that cannot be read counts as empty is the caller's rule too.
//
// A read-modify-write holds the store's lock around both steps; update_json_store
// does that.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/fs/file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "core/store_file.h"
#include "core/text/utf8_lossy.h"

namespace velmaris {

enum class StoreStep { kRead, kParse, kWrite };

struct StoreError {
  StoreStep step;
  std::string text;  // the OS text, or the reader's text for kParse
};

template <class T>
using StoreResult = std::expected<T, StoreError>;

// Text of a store whose bytes are not UTF-8 (a kRead failure).
inline constexpr const char* kStoreNotUtf8 = "stream did not contain valid UTF-8";

// The store's value, or nullopt when the file does not exist. Bytes that are
// not valid UTF-8 fail as kRead with kStoreNotUtf8.
template <class T>
[[nodiscard]] StoreResult<std::optional<T>> read_json_store(fs::FileSystem& file_system,
                                                             const std::filesystem::path& store,
                                                             json::DuplicateKeys duplicates) {
  Result<std::optional<std::string>> bytes = read_store_file(file_system, store);
  if (!bytes) return std::unexpected(StoreError{StoreStep::kRead, std::move(bytes.error())});
  if (!bytes->has_value()) return std::optional<T>();
  if (!text::is_valid_utf8(**bytes)) return std::unexpected(StoreError{StoreStep::kRead, kStoreNotUtf8});
  Result<T> value = json::read_text<T>(**bytes, duplicates);
  if (!value) return std::unexpected(StoreError{StoreStep::kParse, std::move(value.error())});
  return std::optional<T>(std::move(*value));
}

// The store's value, or T{} when the file is missing, cannot be read or does
// not read as T: for the stores that count any fault as empty. Never fails.
template <class T>
[[nodiscard]] T read_json_store_or_empty(fs::FileSystem& file_system, const std::filesystem::path& store,
                                         json::DuplicateKeys duplicates) {
  StoreResult<std::optional<T>> value = read_json_store<T>(file_system, store, duplicates);
  if (!value || !value->has_value()) return T{};
  return std::move(**value);
}

// Writes `value` pretty-printed (two-space indent, no trailing newline).
template <class T>
[[nodiscard]] StoreResult<void> write_json_store(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                 const T& value) {
  Status written = write_store_file_atomic(file_system, store, json::write_pretty(value));
  if (!written) return std::unexpected(StoreError{StoreStep::kWrite, std::move(written.error())});
  return {};
}

// Under the store's lock: reads the store (a missing file reads as T{}),
// hands the value to `change` (which may fail with a StoreError of its own
// choosing by returning it), and writes the result back. Nothing is written
// when reading, parsing or `change` fails.
template <class T, class Change>
[[nodiscard]] StoreResult<void> update_json_store(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                  json::DuplicateKeys duplicates, Change&& change) {
  std::unique_lock<std::mutex> lock = lock_store(store);
  StoreResult<std::optional<T>> current = read_json_store<T>(file_system, store, duplicates);
  if (!current) return std::unexpected(std::move(current.error()));
  T value = current->has_value() ? std::move(**current) : T{};
  StoreResult<void> changed = std::forward<Change>(change)(value);
  if (!changed) return changed;
  return write_json_store(file_system, store, value);
}

}  // namespace velmaris
