#pragma once

// The one place where an errno value becomes text.

#include <string>

namespace velmaris {

// "{description} (os error {N})", e.g. "No such file or directory (os error 2)".
// The description is glibc's English text, never translated (the desktop
// application calls setlocale, so strerror would follow the user's language).
// An unknown number reads "Unknown error {N} (os error {N})".
std::string os_error_text(int error_number);

// The description alone, e.g. "No such file or directory"; an unknown number
// reads "Unknown error {N}". For texts shown to a user who chose the path.
std::string os_error_description(int error_number);

}  // namespace velmaris
