#pragma once

// Starting a process that outlives the application and does not hold on to
// anything of it (the rsync of a sync, which may copy for hours after the
// window is closed), and finding and testing such processes afterwards.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file.h"
#include "core/process/child_environment.h"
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
//   - with the application's working folder, and its environment with
//     `environment` set on top for this child alone (child_environment).
// Returns the child's pid. The caller owns the child: it must reap it
// (waitpid), or it stays a zombie until the application ends.
//
// Fails with the OS text alone, for example "No such file or directory (os
// error 2)" when argv[0] is not found; an empty argv, an argument holding a
// NUL byte or a variable that cannot be passed on (has_bad_variable) fails
// with "Invalid argument (os error 22)". Thread-safe.
[[nodiscard]] Result<pid_t> start_detached(const std::vector<std::string>& argv, const fs::File& output,
                                           const fs::File& error, const EnvironmentOverrides& environment = {});

// Whether `name` is an executable regular file in one of the folders of
// `search_path` (colon-separated; an empty entry means the working folder),
// the way execvp finds a program. A name with a slash is tested as it is.
bool program_on_path(std::string_view name, std::string_view search_path);
// The same on the application's $PATH ("/bin:/usr/bin" when PATH is unset,
// as execvp and posix_spawnp read it).
bool program_on_path(std::string_view name);

// Whether a recorded process id still names a live process that we may
// signal: kill(pid, 0) succeeds and the process is not a zombie (state "Z",
// or "X" for dead, in /proc/{pid}/stat). A finished process that no one
// reaps (an orphan under an init that does not reap, or our own child before
// its waiter gets to it) has ended all the same. A pid of 0 or above the
// system's pid_max (/proc/sys/kernel/pid_max) counts as gone without any
// call, so that a stored value never turns into kill(0, …) (our own process
// group) or kill(-1, …) (every process). When /proc/{pid}/stat cannot be
// read, kill's answer stands. Thread-safe.
bool process_answers(std::uint32_t pid);

// The arguments a process was started with, from /proc/{pid}/cmdline (its
// argv, as the process keeps it); empty when that cannot be read (the
// process is gone, or /proc hides it) or is empty (a zombie, a kernel
// thread). Thread-safe.
std::vector<std::string> process_command_line(std::uint32_t pid);

// The arguments in the text of a /proc/{pid}/cmdline: each ends with a NUL
// byte (a last one without it is kept too).
std::vector<std::string> split_command_line(std::string_view text);

// The state letter of a process from the text of its /proc/{pid}/stat
// ("4242 (rsync) S 1 …": the field after the command name, which is in
// parentheses and may itself hold ")" and blanks, so the last ")" ends it);
// nullopt when the text has no such field.
std::optional<char> state_in_proc_stat(std::string_view stat_text);

// Whether a state letter of /proc/{pid}/stat is that of a process that has
// ended: "Z" (zombie) or "X" (dead).
bool is_ended_state(char state);

}  // namespace velmaris::process
