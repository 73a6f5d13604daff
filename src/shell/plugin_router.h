#pragma once

// Routes every call of the page: "plugin:" names through the ACL to the
// shell's plug-ins, every other name to the program's dispatcher. Used by both
// hosts after they have checked the call's invoke key.

#include <functional>
#include <string_view>

#include "ipc/ipc_call.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/services.h"

namespace velmaris::shell {

// The program's dispatcher: false when the name matches no command.
using DispatchCommand = std::function<bool(std::string_view, ipc::IpcArgs, ipc::Resolver)>;

class CallRouter {
 public:
  // `services` must outlive the router.
  CallRouter(ShellServices services, DispatchCommand dispatch);
  CallRouter(const CallRouter&) = delete;
  CallRouter& operator=(const CallRouter&) = delete;

  // Answers `resolver` exactly once (maybe later, from another thread). For a
  // "plugin:" name, in this order: a name the ACL does not admit is rejected
  // with "Command {} not allowed by ACL"; an admitted command of a plug-in
  // this shell does not provide with "plugin {} not found" (menu, tray, image,
  // path, webview; the updater when the host has none); otherwise the plug-in
  // answers. With a recorder,
  // admitted calls of the dialog, shell, process and updater plug-ins are
  // recorded before they run. Any other name goes to the dispatcher; a name it
  // does not know is rejected with "Command {} not found".
  void route(std::string_view name, ipc::IpcArgs args, ipc::Resolver resolver);

 private:
  void invoke_plugin(std::string_view name, const ipc::IpcArgs& args, ipc::Resolver resolver);

  PluginContext context_;
  DispatchCommand dispatch_;
};

}  // namespace velmaris::shell
