#pragma once

// The 21 built-in achievements and which of them are unlocked.
//
// Stored format, `achievements.json` in the data folder: a JSON array of
// strings, the ids of the unlocked achievements, in any order, repeats and
// unknown ids allowed. Nothing here writes it. A missing, unreadable or
// malformed file (anything but one array of strings) unlocks nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/json/record.h"

namespace velmaris {

struct Achievement {
  std::string id;
  std::string name;
  std::string description;
  std::string icon;  // one emoji code point, no variation selector
  bool unlocked = false;
  // When unlocked: the time of the call that built the list (UTC RFC 3339,
  // "+00:00"), not a stored time; otherwise null.
  std::optional<std::string> unlocked_at;
  std::string category;
};
VELMARIS_RECORD(Achievement, id, name, description, icon, unlocked, unlocked_at, category);

struct AchievementSummary {
  std::uint32_t total = 0;                // always the number of built-ins, 21
  std::uint32_t unlocked = 0;             // how many of them are unlocked
  double percentage = 0.0;                // unlocked / total * 100, a whole number (halves away from zero)
  std::vector<Achievement> achievements;  // every built-in, in table order
};
VELMARIS_RECORD(AchievementSummary, total, unlocked, percentage, achievements);

}  // namespace velmaris

namespace velmaris::profiles {

// One built-in achievement as the table holds it.
struct AchievementDefinition {
  std::string_view id;
  std::string_view name;
  std::string_view description;
  std::string_view icon;
  std::string_view category;
};

// The 21 built-ins in their fixed order.
std::span<const AchievementDefinition> builtin_achievements();

// `achievements.json` in the data folder. Creates nothing.
std::filesystem::path achievements_path();

// Every built-in with its state from the store at `store` (ids compared byte
// for byte), each unlocked one stamped with clock.now() read once for the
// call. Never fails and never creates anything.
AchievementSummary get_achievements(fs::FileSystem& file_system, const std::filesystem::path& store,
                                    const Clock& clock);

}  // namespace velmaris::profiles
