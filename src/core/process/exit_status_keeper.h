#pragma once

// A detached child whose end is written down for whoever asks later (the
// application may have been closed for hours when an rsync ends). The child
// runs under a small waiting parent: one of our own executables, started
// again as /proc/self/exe with kExitStatusKeeperArgument, whose main() hands
// over to run_exit_status_keeper at once. The waiting parent starts the child,
// waits for it, writes how it ended to a status file and only then exits.
//
// Status file: one line, "exit N\n" (the child exited with status N) or
// "signal N\n" (signal N ended it), put in place atomically
// (AtomicFileWriter) before the waiting parent exits. So once the waiting
// parent is gone, the file is there, unless no end was seen: the waiting
// parent was killed too, or the machine went off.
//
// The child gets SIGTERM should the waiting parent die before it (a child
// whose end no one could record never runs on unwatched).

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file.h"
#include "core/fs/file_system.h"
#include "core/process/child_environment.h"
#include "core/result.h"

namespace velmaris::process {

// The first argument that makes one of our executables the waiting parent.
inline constexpr std::string_view kExitStatusKeeperArgument = "--velmaris-keep-exit-status";

// How a child ended.
struct ChildEnd {
  std::optional<int> exit_code;  // nullopt when a signal ended it
  int signal = 0;                // the signal that ended it, else 0

  bool operator==(const ChildEnd&) const = default;
};

// The status file's text for `end`: "exit N\n" or "signal N\n".
std::string format_child_end(const ChildEnd& end);

// The end a status file's text holds; nullopt unless it is exactly one of
// the two forms above (a number of 0 to 255 after "exit ", of 1 to 64 after
// "signal ").
std::optional<ChildEnd> parse_child_end(std::string_view text);

// How the child ended by the status file at `status_file`; nullopt when there
// is none, or it cannot be read, or does not read as above. Reads only.
std::optional<ChildEnd> read_child_end(fs::FileSystem& file_system, const std::filesystem::path& status_file);

// Starts `argv` as start_detached does (new session, streams, descriptors,
// environment), under a waiting parent that writes its end to `status_file`
// (whose folder must exist). Returns the waiting parent's pid: it lives as
// long as the child does, plus the writing of the status file, and leads the
// session and process group that the child runs in. The caller owns the
// waiting parent and must reap it. Fails as start_detached does (the OS
// text alone).
[[nodiscard]] Result<pid_t> start_detached_keeping_status(const std::vector<std::string>& argv,
                                                          const fs::File& output, const fs::File& error,
                                                          const EnvironmentOverrides& environment,
                                                          const std::filesystem::path& status_file);

// For main() of every executable of ours, before anything else: when
// argv[1] is kExitStatusKeeperArgument, this process is a waiting parent
// (argv: program, the argument, the status file, "--", the child's argv); it
// runs the child, waits, writes the status file, and the result is main's
// exit status: the child's exit status, 128 + the signal for a signal, 127
// when the child could not be started (the reason on standard error), 2 for
// arguments not of that form. nullopt when argv[1] is anything else: main
// goes on as itself.
std::optional<int> run_exit_status_keeper(int argc, char** argv);

}  // namespace velmaris::process
