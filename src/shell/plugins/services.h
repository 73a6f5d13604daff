#pragma once

// What the plug-ins need from the host they run in. Each host provides one
// implementation of each interface: the desktop host acts (GTK dialogs, GIO
// opener, the real process and window); velmaris-web answers dialogs from its
// test queue and records the rest without acting. Tests use fakes.
//
// Threading: the plug-ins call these on the thread the call arrived on (the
// GTK main thread in the desktop host, a request thread in velmaris-web).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "ipc/event_sink.h"
#include "ipc/ipc_call.h"

namespace velmaris::shell {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// A message: an alert when `question` is false, else a Yes/No (or OK/Cancel)
// question.
struct MessageRequest {
  std::string message;
  std::optional<std::string> title;
  std::string kind;     // "info", "warning" or "error"
  std::string buttons;  // "Ok", "OkCancel" or "YesNo"
  bool question() const { return buttons != "Ok"; }
};

struct FileRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  bool directory = false;
  bool multiple = false;
  std::vector<DialogFilter> filters;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Each answers `resolver` exactly once, possibly later: a message with
  // null (alert) or a boolean (question: true for Yes/OK); open with null, a
  // path, or (multiple) an array of paths; save with null or a path.
  virtual void message(MessageRequest request, ipc::Resolver resolver) = 0;
  virtual void open(FileRequest request, ipc::Resolver resolver) = 0;
  virtual void save(FileRequest request, ipc::Resolver resolver) = 0;
};

// Hands a target that the opener rule admitted to the desktop's default
// handler. Never runs a shell.
class SystemOpener {
 public:
  virtual ~SystemOpener() = default;
  virtual Status open(const std::string& target) = 0;
};

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Ends the process with `code` (the desktop host does not return).
  virtual void exit(int code) = 0;
  // Starts a new instance of the program, then ends this one (the desktop
  // host returns only when the new instance could not be started).
  virtual Status restart() = 0;
};

struct PhysicalSize {
  int width = 0;
  int height = 0;
};
struct PhysicalPosition {
  int x = 0;
  int y = 0;
};
struct MonitorFacts {
  std::string name;
  PhysicalSize size;
  PhysicalPosition position;
  double scale_factor = 1.0;
};

// What the window queries answer, in physical pixels.
struct WindowFacts {
  std::string title;
  PhysicalSize inner_size;
  PhysicalSize outer_size;
  PhysicalPosition inner_position;
  PhysicalPosition outer_position;
  double scale_factor = 1.0;
  bool fullscreen = false;
  bool maximized = false;
  bool minimized = false;
  bool focused = false;
  bool visible = true;
  std::string theme = "light";  // "light" or "dark"
  std::vector<MonitorFacts> monitors;
  std::optional<std::size_t> primary_monitor;  // index into `monitors`
  std::optional<std::size_t> current_monitor;
  PhysicalPosition cursor;
};

class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual void set_title(const std::string& title) = 0;
  virtual void toggle_maximize() = 0;
  virtual WindowFacts facts() = 0;
};

// The updater plug-in's commands. An update that check finds is registered
// under a resource id (`rid`), which the page hands back to download, install
// and download_and_install and releases with plugin:resources|close; the page
// never holds an address. Each call answers `resolver` exactly once, possibly
// later and from another thread; the work never runs on the calling thread's
// loop. Progress of a download goes to the page as the event
// kUpdaterProgressEvent: {"rid", "event": "Started", "data":
// {"contentLength": n or null}}, then {"rid", "event": "Progress", "data":
// {"chunkLength": n}} per chunk, then {"rid", "event": "Finished"}.
inline constexpr std::string_view kUpdaterProgressEvent = "updater-progress";

class UpdaterControl {
 public:
  virtual ~UpdaterControl() = default;
  // null, or {"rid", "currentVersion", "version", "date", "body", "rawJson"}.
  virtual void check(ipc::Resolver resolver) = 0;
  // Each answers null when done.
  virtual void download(unsigned rid, ipc::Resolver resolver) = 0;
  virtual void install(unsigned rid, ipc::Resolver resolver) = 0;
  virtual void download_and_install(unsigned rid, ipc::Resolver resolver) = 0;
  // Releases `rid` (and a downloaded package not yet installed). False when
  // it names nothing of the updater's.
  virtual bool close(unsigned rid) = 0;
};

// velmaris-web keeps a log of the dialog, opener, process and updater calls.
class CallRecorder {
 public:
  virtual ~CallRecorder() = default;
  // Thread-safe.
  virtual void record(std::string_view command, const nlohmann::json& args) = 0;
};

struct ShellServices {
  Dialogs& dialogs;
  SystemOpener& opener;
  ProcessControl& process;
  WindowControl& window;
  ipc::EventSink& events;
  CallRecorder* recorder = nullptr;  // velmaris-web only
  UpdaterControl* updater = nullptr;  // none: "plugin updater not found"
};

}  // namespace velmaris::shell
