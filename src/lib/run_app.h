#pragma once

// The desktop application's start-up, in this order on the main thread:
// the invoke key; the bridge script composed once with it; the plug-ins in
// the order dialog, file system, shell opener, updater, process; the setup
// step, the close listener and the invoke handler; the built-in configuration
// built on a thread with an 8 MiB stack that the main thread waits for; the
// application (menu, plug-in set-up); then the window "main" and the event
// loop. Start-up failures print their message and abort.

namespace velmaris {

// Called once by the process entry; does not return while the application
// runs (a close request ends the process with status 0).
[[noreturn]] void run_app();

// The setup step: does nothing and succeeds.
bool setup_app();

// The window-event listener for a close request: ends the process at once
// with status 0, without waiting for running commands.
[[noreturn]] void exit_on_close_requested();

}  // namespace velmaris
