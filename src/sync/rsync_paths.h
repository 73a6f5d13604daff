#pragma once

// How a sync and its dry run alike hand their paths to rsync, and the
// environment rsync runs with.

#include <string>
#include <string_view>

#include "core/process/child_environment.h"

namespace velmaris::sync {

// What every rsync we start gets on top of the application's environment:
// LC_ALL=C.UTF-8. rsync writes its figures in the locale's form ("222,96M",
// "1.200" under de_DE), and the readers of its statistics and its log read
// the C locale's ("222.96M", "1,200"); C.UTF-8 has the C locale's numbers and
// keeps the names rsync lists in UTF-8 (under plain "C" rsync would write
// "Café" as "Caf\#303\#251"). Its messages escape every byte above 127 in
// any locale unless rsync runs with "-8", as every rsync we start does. Where
// C.UTF-8 is not installed, rsync falls back to "C": the same figures. Only
// rsync's environment changes; the application's locale stays.
const process::EnvironmentOverrides& rsync_environment();

// `path` made absolute against the application's working folder (a relative
// "Live:2024" would otherwise be read as the folder "2024" on the host
// "Live", and rsync would run ssh). The empty path stays empty, and rsync
// refuses it. Should the working folder be gone, a relative path gets "./"
// in front instead, which rsync never reads as a host either.
std::string rsync_path_argument(std::string_view path);

// The source as rsync_path_argument gives it, with "/" added unless it is
// empty or already ends with one: rsync then copies the folder's content into
// the destination rather than the folder itself. (An empty source stays
// empty: with "/" added it would be the whole system.)
std::string rsync_source_argument(std::string_view source);

}  // namespace velmaris::sync
