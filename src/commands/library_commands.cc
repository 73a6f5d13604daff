/*
 * Binds the file-tag, activity-log, audit-trail, achievement and profile-search commands. All four
 * tag commands pass the real file system and file_tags_path() to the profiles functions, so they
 * share one tag store. Both log reads take an optional limit, which limit_or replaces with that
 * log's own default when it is absent.
 */
#include <optional>
#include <string>
#include <vector>

#include "commands/all_commands.h"
#include "core/clock.h"
#include "core/fs/posix_file_system.h"
#include "profiles/achievements.h"
#include "profiles/activity_log.h"
#include "profiles/file_tags.h"
#include "profiles/profile_search.h"

namespace velmaris::commands {
namespace {

fs::FileSystem& real_file_system() { return fs::PosixFileSystem::instance(); }

// Unwraps an optional JSON size: a limit of 25 gives 25, and no limit gives fallback. A zero that
// is present stays zero and is not replaced.
std::size_t limit_or(const std::optional<json::Usize>& limit, std::size_t fallback) {
  return limit ? limit->value : fallback;
}

}  // namespace

void register_library_commands(ipc::Registry& registry) {
  // tags is taken by value and moved on, so the list is handed over without another copy.
  registry.bind<ipc::command::set_file_tags>([](const std::string& file_path, std::vector<std::string> tags) {
    return profiles::set_file_tags(real_file_system(), profiles::file_tags_path(), file_path, std::move(tags));
  });
  registry.bind<ipc::command::get_file_tags>([](const std::string& file_path) -> Result<std::vector<std::string>> {
    return profiles::get_file_tags(real_file_system(), profiles::file_tags_path(), file_path);
  });
  registry.bind<ipc::command::search_by_tag>([](const std::string& tag) -> Result<std::vector<FileTags>> {
    return profiles::search_by_tag(real_file_system(), profiles::file_tags_path(), tag);
  });
  registry.bind<ipc::command::get_all_tags>([]() -> Result<std::vector<FileTags>> {
    return profiles::get_all_tags(real_file_system(), profiles::file_tags_path());
  });

  registry.bind<ipc::command::get_activity_log>(
      [](std::optional<json::Usize> limit) -> Result<std::vector<ActivityEntry>> {
        return profiles::read_activity_log(real_file_system(), profiles::activity_log_path(),
                                           limit_or(limit, profiles::kDefaultActivityLimit));
      });
  // drive_filter goes through as an optional, unchanged; only the limit gets a default here.
  registry.bind<ipc::command::get_audit_trail>(
      [](const std::optional<std::string>& drive_filter,
         std::optional<json::Usize> limit) -> Result<std::vector<AuditTrailEntry>> {
        return profiles::read_audit_trail(real_file_system(), profiles::audit_trail_path(), drive_filter,
                                          limit_or(limit, profiles::kDefaultAuditLimit));
      });

  // Achievements are read from their own path, with a SystemClock built per call.
  registry.bind<ipc::command::get_achievements>([]() -> Result<AchievementSummary> {
    const SystemClock clock;
    return profiles::get_achievements(real_file_system(), profiles::achievements_path(), clock);
  });

  // Unlike every other command in this file, search is given no file system or path here.
  registry.bind<ipc::command::search_all_profiles>(
      [](const std::string& query) -> Result<std::vector<ProfileSearchHit>> {
        return profiles::search_all_profiles(query);
      });
}

}  // namespace velmaris::commands
