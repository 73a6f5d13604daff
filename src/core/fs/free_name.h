#pragma once

// The free-name rule for a file set down in a folder where its name may be
// taken already: the name itself, then "{stem}_dup{.ext}", then
// "{stem}_dup2{.ext}", "{stem}_dup3{.ext}", ... until one is free. Every
// command that sets files down beside the user's own (duplicates moved
// aside, sync packages) names them by this rule, so the names read the same
// wherever they come from.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/fs/file_system.h"

namespace velmaris::fs {

// The name tried at `attempt` for a file called `file_name`:
//   0       file_name itself
//   1       "{stem}_dup{.ext}"
//   n >= 2  "{stem}_dup{n}{.ext}"
// The extension is what follows the name's last '.', unless that dot is the
// name's first byte or the name is "..": song.mp3 → song_dup.mp3,
// a.tar.gz → a.tar_dup.gz, song. → song_dup., notes → notes_dup,
// .hidden → .hidden_dup. Bytes are kept as they are (no text conversion).
std::string duplicate_name(std::string_view file_name, std::uint64_t attempt);

// Sets a file down in `folder` under the first free name of the rule: for
// attempt 0, 1, 2, ... a name at which lstat finds anything (a dangling
// symlink too) is passed over; at any other name `place(folder / name)` is
// called. EEXIST from `place` (the name was taken between the test and the
// placing) moves on to the next name; any other outcome ends the search.
// Returns the path at which `place` succeeded, or the error it failed with.
//
// REQUIRES: `place` never replaces what is at its target (a rename without
// replacing, link, an O_EXCL create), so a name taken by someone else in the
// meantime is never lost.
FsResult<path> place_under_free_name(FileSystem& file_system, const path& folder, std::string_view file_name,
                                     const std::function<FsStatus(const path&)>& place);

}  // namespace velmaris::fs
