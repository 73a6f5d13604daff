/*
 * Binds the generic list store of list_store.h to ScheduledScan records and their file in the data
 * folder. Adding and removing go through update_list_store, so the load, the edit and the save run
 * under one lock. A failed load writes nothing.
 */
#include "automation/scheduled_scans.h"

#include <algorithm>

#include "automation/list_store.h"
#include "core/data_dir.h"

namespace velmaris::automation {

std::filesystem::path scheduled_scans_path() { return data_dir() / "scheduled_scans.json"; }

Result<std::vector<ScheduledScan>> load_scheduled_scans(fs::FileSystem& file_system,
                                                        const std::filesystem::path& store) {
  return load_list_store<ScheduledScan>(file_system, store);
}

Status save_scheduled_scans(fs::FileSystem& file_system, const std::filesystem::path& store,
                            const std::vector<ScheduledScan>& scans) {
  return save_list_store(file_system, store, scans);
}

Result<std::string> add_scheduled_scan(fs::FileSystem& file_system, const std::filesystem::path& store,
                                       const ScheduledScan& scan) {
  Status saved = update_list_store<ScheduledScan>(file_system, store, [&](std::vector<ScheduledScan>& scans) {
    // No id is checked: adding an id already stored leaves two records, and a later removal of
    // that id deletes both.
    scans.push_back(scan);
    // The edit itself cannot fail, so every error here comes from loading or saving.
    return Ok();
  });
  if (!saved) return Err(std::move(saved.error()));
  // This is the caller's id as given, an empty one included.
  return scan.id;
}

Result<std::string> remove_scheduled_scan(fs::FileSystem& file_system, const std::filesystem::path& store,
                                          std::string_view id) {
  Status saved = update_list_store<ScheduledScan>(file_system, store, [&](std::vector<ScheduledScan>& scans) {
    std::erase_if(scans, [&](const ScheduledScan& scan) { return scan.id == id; });
    return Ok();
  });
  if (!saved) return Err(std::move(saved.error()));
  return std::string("Removed");
}

}  // namespace velmaris::automation
