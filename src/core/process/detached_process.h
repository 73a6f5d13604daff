#pragma once

// Starting a process that outlives the application and does not hold on to
// anything of it (the rsync of a sync, which may copy for hours after the
// window is closed), and finding and testing such processes afterwards.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file.h"
#include "core/result.h"

namespace velmaris::process {

// Starts argv[0] (looked up in PATH when it has no slash, as execvp does)
// with exactly these arguments, never through a shell, and does not wait for
// it. The child starts
//   - with standard input from /dev/null, standard output on `output` and
//     standard error on `error` (give both one open file description and the
//     two streams share one file position);
//   - in a new session (POSIX_SPAWN_SETSID): its own process group, whose id is
//     its pid, and no controlling terminal, so a Ctrl-C or hang-up of the
//     terminal that started the application does not reach it;
//   - with default signal dispositions and an empty signal mask;
//   - with every descriptor but the three streams closed, whether or not it
//     was opened close-on-exec: a child that runs for hours never keeps the
//     application's listening socket, a database or a lock open;
//   - with the application's environment and working folder.
// Returns the child's pid. The caller owns the child: it must reap it
// (waitpid), or it stays a zombie until the application ends.
//
// Fails with the OS text alone, for example "No such file or directory (os
// error 2)" when argv[0] is not found; an empty argv or an argument holding a
// NUL byte fails with "Invalid argument (os error 22)". Thread-safe.
[[nodiscard]] Result<pid_t> start_detached(const std::vector<std::string>& argv, const fs::File& output,
                                           const fs::File& error);

// Whether `name` is an executable regular file in one of the folders of
// `search_path` (colon-separated; an empty entry means the working folder),
// the way execvp finds a program. A name with a slash is tested as it is.
bool program_on_path(std::string_view name, std::string_view search_path);
// The same on the application's $PATH ("/bin:/usr/bin" when PATH is unset,
// as execvp and posix_spawnp read it).
bool program_on_path(std::string_view name);

// Whether a recorded process id still names a process that we may signal:
// kill(pid, 0) succeeds. A pid of 0 or above the system's pid_max
// (/proc/sys/kernel/pid_max) counts as gone without any call, so that a
// stored value never turns into kill(0, …) (our own process group) or
// kill(-1, …) (every process). A zombie that no one has reaped still
// answers. Thread-safe.
bool process_answers(std::uint32_t pid);

}  // namespace velmaris::process
