#pragma once

// The one refusal every copy of a whole tree shares (the sync, its dry run,
// clone and merge): a destination that is the source folder itself or lies
// inside it would be copied into itself, and every run would nest one more
// copy (small/backup/backup/backup/a.mp3).

#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris::sync {

// Fails with "The destination lies inside the source: {destination}" (the
// destination as given) when `source` is a folder (stat, links followed) and
// `destination` is that folder or lies below it, both compared after every
// link on their way is resolved (a missing tail of the destination is
// appended as written, "." and ".." taken lexically after that). A source
// that is not a folder, or does not exist, contains nothing and passes; so
// does a path that cannot be resolved at all (an empty one, or one with a NUL
// byte), which the copy itself then refuses. Touches nothing.
[[nodiscard]] Status check_destination_outside_source(fs::FileSystem& file_system, std::string_view source,
                                                      std::string_view destination);

}  // namespace velmaris::sync
