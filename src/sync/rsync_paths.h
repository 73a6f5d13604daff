#pragma once

// How the paths of a sync are handed to rsync, by the sync and its dry run
// alike.

#include <string>
#include <string_view>

namespace velmaris::sync {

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
