#pragma once

// How both hosts end the process: velmaris-web at a stop signal (or when
// serving failed), the desktop when its window is closed or the page asks it
// to exit or restart.
//
// The commands' threads belong to the shared runtime (ipc::Runtime::shared()),
// which is never destroyed or joined: the process ends under the commands
// still running, as under a kill, so that nothing they use (the static
// objects, the registry, the runtime) is destroyed under them. Only the
// scans are waited for, and only for a bounded time.

#include <chrono>

#include "scanner/scan/scan_control.h"

namespace velmaris::commands {

// The scans of the process: scan_drive and cancel_scan act on it.
scanner::ScanControl& process_scans();

// How long an ending process waits for its scans, counted from the stop.
// velmaris-web's stop ends within 3 s: its server stops meanwhile, in at
// most its 1 s grace.
inline constexpr std::chrono::milliseconds kScanEndWait{2000};

// Cancels the scans under way and refuses new ones (ScanControl::stop),
// waits for those under way until `scans_deadline`, flushes standard output
// and error, and ends the process with `code` at once (_exit): no static
// object is destroyed and no thread joined. A scan that ends in time leaves
// what a cancelled scan leaves: nothing. A scan still running at the
// deadline (in its last phase, which cannot be cancelled, or held in a
// system call) and every other command end as under a kill, which leaves
// every store, database and moved file whole (docs/decisions.md).
[[noreturn]] void end_process(int code, std::chrono::steady_clock::time_point scans_deadline);

}  // namespace velmaris::commands
