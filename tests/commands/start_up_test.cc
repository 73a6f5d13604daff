#include "commands/start_up.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "db/profile_test_fixture.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

using Snapshot = std::map<std::string, std::string>;

class StartUpTest : public db::ProfileTest {};

// A store write killed half-way leaves an empty temporary file beside the
// store; the next start removes it and nothing else.
TEST_F(StartUpTest, StaleStoreTemporariesAreRemovedAndNothingElse) {
  const std::filesystem::path data = home_ / ".velmaris";
  const Snapshot kept = {
      {"schedule.json", "file:[]"},
      {".schedule.json.velmaris-tmp-0123456789abcde", "file:"},
      {"schedule.velmaris-tmp-0123456789abcdef", "file:"},
      {"profiles", "folder"},
      {"profiles/.x.db.velmaris-tmp-0123456789abcdef", "file:"},  // not a store folder
      {"tags", "folder"},
      {"tags/file_tags.json", "file:{}"},
  };
  for (const auto& [relative, state] : kept) {
    if (state == "folder") {
      std::filesystem::create_directories(data / relative);
    } else {
      testing::write_test_file(data / relative, state.substr(5));
    }
  }
  testing::write_test_file(data / ".schedule.json.velmaris-tmp-0123456789abcdef", "");
  testing::write_test_file(data / ".active_sync.json.velmaris-tmp-fedcba9876543210", "{\"half");
  testing::write_test_file(data / "tags" / ".file_tags.json.velmaris-tmp-00000000000000ff", "");

  remove_stale_store_temporaries();
  EXPECT_EQ(testing::tree_snapshot(data), kept);

  // No data folder yet: nothing to do.
  std::filesystem::remove_all(data);
  remove_stale_store_temporaries();
  EXPECT_FALSE(std::filesystem::exists(data));
}

}  // namespace
}  // namespace velmaris::commands
