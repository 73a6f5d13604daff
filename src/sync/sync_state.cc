/*
 * Keeps the one sync record as a JSON file in the data folder, beside a separate lock file. Every
 * writer takes lock_sync_state() first: save_sync_state() takes it just for its write, while a
 * caller that must hold it from its read to its write takes it itself and then calls
 * save_sync_state_locked(). load_sync_state() takes no lock.
 */
#include "sync/sync_state.h"

#include <utility>

#include "core/data_dir.h"
#include "core/json/codec.h"
#include "core/store_file.h"

namespace velmaris::sync {

std::filesystem::path sync_state_path() { return data_dir() / "active_sync.json"; }

std::filesystem::path sync_lock_path() { return data_dir() / "active_sync.lock"; }

Result<MachineLock> lock_sync_state(std::string_view failure) {
  auto lock = lock_machine_wide(sync_lock_path(), true);
  if (lock) return std::move(*lock);
  // A busy lock gets the fixed kSyncRecordBusy text, the same whatever the caller; any other lock
  // failure is prefixed with the caller's `failure` context.
  if (lock.error().busy) return Err(std::string(kSyncRecordBusy));
  return Err("{}: {}", failure, lock.error().text);
}

Result<std::optional<SyncOperation>> load_sync_state(fs::FileSystem& file_system) {
  const std::filesystem::path store = sync_state_path();
  // A failed stat counts as no record, whatever its cause, so only a file that exists can give a
  // read error.
  if (!file_system.stat(store)) return std::optional<SyncOperation>();
  Result<std::optional<std::string>> bytes = read_store_file(file_system, store);
  if (!bytes) return Err("Failed to read sync state: {}", bytes.error());
  // Removed since the look above: nothing recorded.
  if (!bytes->has_value()) return std::optional<SyncOperation>();
  // A repeated key does not fail here: its later value is taken.
  Result<SyncOperation> operation = json::read_text<SyncOperation>(**bytes, json::DuplicateKeys::kLastWins);
  if (!operation) return Err("Failed to parse sync state: {}", operation.error());
  return std::optional<SyncOperation>(std::move(*operation));
}

Status save_sync_state(fs::FileSystem& file_system, const SyncOperation& operation) {
  Result<MachineLock> lock = lock_sync_state("Failed to write sync state");
  // `lock` stays held until this function returns, so it covers the write below.
  if (!lock) return Err(std::move(lock.error()));
  return save_sync_state_locked(file_system, operation);
}

Status save_sync_state_locked(fs::FileSystem& file_system, const SyncOperation& operation) {
  Status written = replace_file_atomic(file_system, sync_state_path(), json::write_pretty(operation));
  if (!written) return Err("Failed to write sync state: {}", written.error());
  return Ok();
}

}  // namespace velmaris::sync
