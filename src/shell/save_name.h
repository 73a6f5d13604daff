#pragma once

// How a save dialog completes the name the user typed, on both hosts (the
// page's own save modal follows the same rule in ui/src/lib/picker.ts).

#include <string>
#include <string_view>
#include <vector>

#include "shell/plugins/services.h"

namespace velmaris::shell {

// `path` with the extension of the dialog's only filter appended when its
// last component has none ("/home/dj/songbook" → "/home/dj/songbook.html";
// a trailing dot is replaced: "book." → "book.html"). Unchanged when the
// dialog has no filter or several, when the filter's first extension is "*"
// or empty, or when the name already has an extension (a dot that is neither
// its first nor its last character). Never looks at the file system.
std::string complete_save_path(std::string_view path, const std::vector<DialogFilter>& filters);

}  // namespace velmaris::shell
