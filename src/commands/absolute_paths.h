#pragma once

// The one test of the command glue for arguments that name where a command
// writes, moves, deletes or makes a folder (or the drive such actions work
// under): each must be an absolute path. A relative one would be taken from
// the process's working folder, wherever the application was started, so
// the command is refused before it does anything.

#include <functional>
#include <initializer_list>
#include <string_view>

#include "core/result.h"

namespace velmaris::commands {

// Ok when `path` begins with "/"; else "Not an absolute path: {path}".
Status require_absolute(std::string_view path);

// require_absolute, except that the empty text passes: it chooses the
// command's default place (an output file on the Desktop).
Status require_absolute_or_empty(std::string_view path);

// require_absolute of every path of every item, items in order, each item's
// paths in the order of `paths_of` (projections, such as member pointers;
// none: the item itself is the path). The first relative path fails.
template <class Items, class... PathsOf>
Status require_all_absolute(const Items& items, PathsOf... paths_of) {
  for (const auto& item : items) {
    if constexpr (sizeof...(PathsOf) == 0) {
      if (Status checked = require_absolute(item); !checked) return checked;
    } else {
      for (std::string_view path : {std::string_view(std::invoke(paths_of, item))...}) {
        if (Status checked = require_absolute(path); !checked) return checked;
      }
    }
  }
  return Ok();
}

}  // namespace velmaris::commands
