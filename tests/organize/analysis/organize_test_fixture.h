#pragma once

// Scans of the drive "GIG" stored with chosen rows (junk the scanner never
// records included) and a chosen drive path.

#include <string>
#include <vector>

#include "dedup/dedup_test_fixture.h"

namespace velmaris::organize {

using dedup::StoredFile;

class OrganizeTest : public dedup::DedupTest {
 protected:
  static constexpr const char* kDrive = "GIG";
  static constexpr const char* kScan = "scan-1";

  // Stores the scan "scan-1" of "GIG" with these rows, in this order, and
  // `drive_path` as its drive path.
  static void store(const std::string& drive_path, const std::vector<StoredFile>& files) {
    store_files(kDrive, kScan, files);
    Result<db::Connection> database = db::open_profile_db(kDrive);
    ASSERT_OK(database);
    Result<db::Statement> update = database->prepare("UPDATE scans SET drive_path = ?1");
    ASSERT_OK(update);
    ASSERT_OK(update->bind_text(1, drive_path));
    ASSERT_OK(update->run());
  }

  // A file of `media_type` at `path`.
  static StoredFile file(std::string path, std::string media_type = "audio", std::uint64_t size = 1,
                         std::optional<std::string> content_tag = std::nullopt) {
    StoredFile stored;
    stored.path = std::move(path);
    stored.media_type = std::move(media_type);
    stored.size_bytes = size;
    stored.content_tag = std::move(content_tag);
    return stored;
  }
};

}  // namespace velmaris::organize
