/*
 * Binds scan_drive and cancel_scan to the one process-wide ScanControl, so a cancel reaches a scan
 * that another call started. Each scan walks the real file system and reports progress through
 * EventProgressSink, which sends every report to the page's event stream as compact JSON.
 */
#include "commands/all_commands.h"
#include "commands/process_end.h"
#include "core/json/codec.h"
#include "scanner/scan/scan_drive.h"
#include "scanner/walker/real_walk_file_system.h"

namespace velmaris::commands {
namespace {

// Sends each progress report to the page as the event "scan-progress".
class EventProgressSink final : public scanner::ScanProgressSink {
 public:
  // Keeps a reference to the context's event sink, so the sink must not outlive the command call
  // that made it.
  explicit EventProgressSink(ipc::EventSink& events) : events_(events) {}
  void scan_progress(const ScanProgress& progress) override {
    events_.emit("scan-progress", json::write_compact(progress));
  }

 private:
  ipc::EventSink& events_;
};

}  // namespace

// Allocated once on first use and never deleted, so it is still alive while static objects are
// being destroyed.
scanner::ScanControl& process_scans() {
  // Never destroyed: scans may run while the process ends.
  static auto* scans = new scanner::ScanControl();  // NOLINT(cppcoreguidelines-owning-memory)
  return *scans;
}

void register_scan_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::scan_drive>(
      [](const ipc::CommandContext& context, std::string path) -> Result<ScanResult> {
        scanner::RealWalkFileSystem file_system;
        EventProgressSink progress(context.events);
        // The walker and the progress sink live on this handler's stack and are lent to scan_drive
        // only for the length of the call.
        return scanner::scan_drive(path, {file_system, progress, process_scans()});
      });
  registry.bind<ipc::command::cancel_scan>(
      []() -> Result<std::string> { return scanner::cancel_scan(process_scans()); });
}

}  // namespace velmaris::commands
