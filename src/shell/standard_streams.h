#pragma once

// Process start-up for both executables: a standard stream that the parent
// left closed is reopened on /dev/null, so that no file the program opens
// later gets descriptor 0, 1 or 2 and receives stray output.

#include <span>

#include "core/result.h"

namespace velmaris::shell {

// Reopens each of `fds` that is not open on /dev/null (read-write); open
// descriptors are left alone. Fails with
// "Cannot open /dev/null: {strerror} (os error {errno})".
Status reopen_closed_on_dev_null(std::span<const int> fds);

// reopen_closed_on_dev_null for standard input, output and error.
Status prepare_standard_streams();

}  // namespace velmaris::shell
