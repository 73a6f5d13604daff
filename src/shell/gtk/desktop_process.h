#pragma once

// Process control of the desktop host.

#include "shell/plugins/services.h"
#include "shell/startup_program.h"

namespace velmaris::shell::gtk {

// Ends the process with `code` (commands::end_process), waiting for the
// cancelled scans up to commands::kScanEndWait from now: a scan leaves what
// a cancelled scan leaves; every other command still running ends as under
// a kill (its stores and databases are written atomically, so none is left
// half-written).
[[noreturn]] void end_process(int code);

class DesktopProcess final : public ProcessControl {
 public:
  // `program` is the executable and arguments read at start-up.
  explicit DesktopProcess(StartupProgram program) : program_(std::move(program)) {}
  void exit(int code) override { end_process(code); }
  // Starts the program again (the executable's path read at start-up, so an
  // installed update is what starts, with this run's arguments, through
  // posix_spawn, never a shell), then ends this process with 0. Fails with
  // "Restart error: {}" when the new instance cannot be started.
  Status restart() override;

 private:
  StartupProgram program_;
};

}  // namespace velmaris::shell::gtk
