#pragma once

// Identifiers for records the native side creates (scans, media files,
// watch folders, contractors, drive assignments, sync operations).

#include <string>

namespace velmaris {

// A random version-4 UUID as lower-case hyphenated text of 36 characters,
// "xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx" (libuuid). Thread-safe; cannot
// fail.
std::string new_uuid_v4();

}  // namespace velmaris
