#pragma once

// The desktop host's one window "main": a GTK window with the menu bar and a
// WebKitGTK web view that shows the embedded interface under
// `velmaris://localhost/` (registered as secure and CORS-enabled; every
// response carries the content security policy). The bridge and the plug-ins'
// page scripts are injected at document start into our own origin only;
// navigation away from it and new windows are refused, except the page's own
// downloads (`blob:` addresses of our origin, `data:` addresses), which are
// saved in the user's download folder (page_download.h). Web-view data (local
// storage) persists under the user's data folder, in `com.velmaris.app`.
//
// Main thread only, except post_event, which may be called from any thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "ipc/event_sink.h"
#include "shell/plugins/services.h"
#include "shell/shell_context.h"

namespace velmaris::shell::gtk {

// Takes one call that carried this run's key: name, arguments, resolver.
using CallHandler = std::function<void(std::string_view, ipc::IpcArgs, ipc::Resolver)>;

class DesktopWindow final : public WindowControl, public ipc::EventSink {
 public:
  // `context` must outlive the window. Does not show it yet.
  DesktopWindow(const ShellContext& context, std::string invoke_key, std::string bridge_script);
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Installed before show(): every call from the page whose key is this
  // run's goes here; others are rejected with "invalid invoke key".
  void set_call_handler(CallHandler handler) { calls_ = std::move(handler); }

  // Called for a close request: the close button, Close Window and Quit.
  void set_close_handler(std::function<void()> handler) { close_ = std::move(handler); }

  // Shows the window and loads the start page.
  void show();

  GtkWindow* gtk_window() const { return window_; }

  // WindowControl
  void set_title(const std::string& title) override;
  void toggle_maximize() override;
  WindowFacts facts() override;

  // EventSink: hands the event to the page's listeners on the main thread.
  void emit(std::string_view event, std::string payload_json) override;

 private:
  static void on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer);
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer);
  void handle_message(JSCValue* value, WebKitScriptMessageReply* reply);
  void serve(WebKitURISchemeRequest* request);
  void build_menu(GtkWidget* box);
  void request_close();

  const ShellContext& context_;
  std::string invoke_key_;
  CallHandler calls_;
  std::function<void()> close_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace velmaris::shell::gtk
