/*
 * Hosts the page in a GTK window with a WebKit view and serves the page's files under the
 * `velmaris` scheme from `context.assets`, adding the content security policy to every response.
 * The constructor wires everything together: a web context with per-identifier data and cache
 * folders, the injected scripts, the bridge channel, the navigation policy and the menu bar. Then
 * show() loads the start URL. A bridge message is checked and parsed in handle_message and passed
 * to the call handler; its reply and JS context are kept alive until the answer comes back on the
 * main thread. Page downloads go through several signal handlers that share a PageDownload
 * attached to each WebKitDownload: the bytes are written to a hidden temporary name and moved into
 * place only when the download finishes without failing.
 */
#include "shell/gtk/desktop_window.h"

#include <fmt/format.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/fs/posix_file_system.h"
#include "core/fs/temporary_name.h"
#include "shell/bridge_contract.h"
#include "shell/bridge_message.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/page_download.h"
#include "shell/page_scripts.h"

namespace velmaris::shell::gtk {
namespace {

// The only origin treated as ours; is_own_origin and is_page_download both compare against it.
constexpr const char* kOrigin = "velmaris://localhost";

bool is_own_origin(const char* uri) {
  if (uri == nullptr) return false;
  const std::string_view text(uri);
  return text == kOrigin || text.starts_with("velmaris://localhost/");
}

// Runs `work` on the main thread (at once when already there).
void on_main_thread(std::function<void()> work) {
  // GLib passes only a gpointer, so the function is boxed on the heap. The destroy notify deletes
  // it after its single run, whether that run happened at once or later on the default main
  // context.
  auto* boxed = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Removing the source makes the work run exactly once.
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Answers the page's promise with the bridge's reply text.
void reply_to_page(WebKitScriptMessageReply* reply, JSCContext* js, const Result<std::string>& answer) {
  // The page always receives a JS string, for success and failure alike; the page side must parse
  // it. The GObjectPtr drops this function's reference to the value on return.
  const std::string text = bridge_reply(answer);
  GObjectPtr<JSCValue> value(jsc_value_new_string(js, text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

// The swapped connect passes `data` as the callback's first argument, which is why the menu
// callbacks here take only a gpointer.
void add_item(GtkWidget* menu, const char* label, GCallback callback, gpointer data) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  g_signal_connect_swapped(item, "activate", callback, data);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
}

// Appends a labelled item to the bar and returns its empty submenu, which callers then fill with
// add_item.
GtkWidget* add_menu(GtkWidget* bar, const char* label) {
  GtkWidget* menu = gtk_menu_new();
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  return menu;
}

void add_separator(GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

// One download of the page: where it is written while it runs, and where it
// goes when complete.
struct PageDownload {
  // Both the temporary name and the final name are resolved inside this folder.
  std::filesystem::path folder;
  std::string name;
  std::filesystem::path temporary;
  // Set by the "failed" handler, so that the later "finished" signal does not move a partial file
  // into place.
  bool failed = false;
};

// Key under which a PageDownload is attached to its WebKitDownload; the data is deleted when the
// download object is finalized.
constexpr const char* kPageDownloadKey = "velmaris-page-download";

PageDownload* page_download_of(WebKitDownload* download) {
  return static_cast<PageDownload*>(g_object_get_data(G_OBJECT(download), kPageDownloadKey));
}

void remove_file(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

// The page's name decides the file's; the bytes go to a hidden name beside
// it until the download is complete. The web view writes that file, so it
// cannot hold our temporary files' lock: its name is one that no sweep of
// leftovers takes (download_sibling), or a copy or move into the download
// folder meanwhile would remove the download.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_filename, gpointer) {
  // Held in a unique_ptr until attached, so the early cancel path below frees it. In that case no
  // state is attached, and the failed and finished handlers see null.
  auto state = std::make_unique<PageDownload>();
  state->folder = download_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD));
  state->name = download_file_name(suggested_filename != nullptr ? suggested_filename : "");
  // If the download folder cannot be created, the download is cancelled. Returning TRUE still
  // reports the destination as decided, so no other handler chooses one.
  fs::FsStatus made = fs::PosixFileSystem::instance().create_folders(state->folder);
  if (!made) {
    fmt::print(stderr, "Download of {} failed: {}: {}\n", state->name, state->folder.string(), made.error().text);
    webkit_download_cancel(download);
    return TRUE;
  }
  state->temporary = fs::download_sibling(state->folder / state->name);
  // Without overwrite, a file already sitting at the temporary name makes the download fail
  // instead of being replaced.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, state->temporary.c_str());
  // Ownership passes to the download object from here on.
  g_object_set_data_full(G_OBJECT(download), kPageDownloadKey, state.release(),
                         [](gpointer data) { delete static_cast<PageDownload*>(data); });
  return TRUE;
}

void on_download_failed(WebKitDownload* download, GError*, gpointer) {
  // State is null when decide-destination cancelled the download, since nothing was written and
  // there is nothing to remove.
  if (PageDownload* state = page_download_of(download)) {
    state->failed = true;
    remove_file(state->temporary);
  }
}

// Emitted after "failed" too; only a complete download is moved into place.
void on_download_finished(WebKitDownload* download, gpointer) {
  PageDownload* state = page_download_of(download);
  // Skips downloads that never got a destination and downloads already marked failed.
  if (state == nullptr || state->failed) return;
  // On success the temporary file has been taken into the folder under `state->name`. On failure
  // the hidden file is removed, so no leftover stays beside the user's files.
  Result<std::filesystem::path> placed =
      place_download(fs::PosixFileSystem::instance(), state->temporary, state->folder, state->name);
  if (!placed) {
    fmt::print(stderr, "Download of {} failed: {}\n", state->name, placed.error());
    remove_file(state->temporary);
  }
}

}  // namespace

DesktopWindow::DesktopWindow(const ShellContext& context, std::string invoke_key, std::string bridge_script)
    : context_(context), invoke_key_(std::move(invoke_key)) {
  // The directories are named after `context.identifier` under the XDG data and cache roots. Both
  // strings are freed as soon as the manager has been created.
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), context.identifier.data(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), context.identifier.data(), nullptr);
  GObjectPtr<WebKitWebsiteDataManager> data(
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr));
  g_free(data_dir);
  g_free(cache_dir);
  // The GObjectPtr locals drop their references when the constructor ends. The data manager,
  // context and content manager live on only through the objects they were handed to, ending with
  // the view.
  GObjectPtr<WebKitWebContext> web(webkit_web_context_new_with_website_data_manager(data.get()));
  // `this` is the scheme handler's data with no destroy notify, so the window must outlive any
  // request served through this context.
  webkit_web_context_register_uri_scheme(web.get(), "velmaris", &DesktopWindow::on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web.get());
  // Secure and CORS-enabled registration lets the custom scheme behave like an https origin for
  // the page's fetches and features.
  webkit_security_manager_register_uri_scheme_as_secure(security, "velmaris");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "velmaris");
  // Static handler with no user data: the download filter needs no window state.
  g_signal_connect(web.get(), "download-started", G_CALLBACK(&DesktopWindow::on_download_started), nullptr);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The scripts run only on our origin's pages and only in the top frame. Injecting at document
  // start means the bridge exists before any page script runs.
  const gchar* const allow[] = {"velmaris://localhost/*", nullptr};
  for (const std::string& source :
       {bridge_script, std::string(dialog_page_script()), std::string(opener_page_script())}) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  }
  // The signal is connected with the channel name as its detail, so only this channel's messages
  // reach on_script_message. The handler is registered in the default script world.
  const std::string channel(kBridgeChannel);
  g_signal_connect(content.get(), ("script-message-with-reply-received::" + channel).c_str(),
                   G_CALLBACK(&DesktopWindow::on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), channel.c_str(), nullptr);

  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web.get(), "user-content-manager", content.get(), nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(settings, TRUE);
  // Together with the "create" handler below and the policy on new-window actions, this leaves the
  // page no way to open a second window.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_zoom_text_only(settings, FALSE);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&DesktopWindow::on_decide_policy), nullptr);
  // No new windows: the view answers "create" with nothing.
  g_signal_connect(view_, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
                   nullptr);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // The title is copied into a std::string to get a null-terminated string for GTK.
  gtk_window_set_title(window_, std::string(context.window.title).c_str());
  gtk_window_set_default_size(window_, context.window.width, context.window.height);
  // Only the minimum size is hinted; the zeroed remaining fields are ignored because only
  // GDK_HINT_MIN_SIZE is set.
  GdkGeometry limits{};
  limits.min_width = context.window.min_width;
  limits.min_height = context.window.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  // The icon is set only when the lookup yields a non-null asset and the loader both accepts and
  // closes the bytes; otherwise the window keeps the default icon.
  if (auto icon = context.assets.find(context.window.icon_asset); icon && *icon) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    const std::string& bytes = (*icon)->body;
    if (gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      gtk_window_set_icon(window_, gdk_pixbuf_loader_get_pixbuf(loader.get()));
    }
  }
  // Returning TRUE stops GTK from destroying the window. Closing is left entirely to the close
  // handler, so without one the close button does nothing.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<DesktopWindow*>(self)->request_close();
                     return TRUE;
                   }),
                   this);

  // The menu bar is packed first, so it sits above the view; only the view expands to fill the
  // window.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  build_menu(box);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
}

void DesktopWindow::build_menu(GtkWidget* box) {
  // The standard items GTK has; no keyboard accelerators, so that none takes
  // a key the page uses.
  GtkWidget* bar = gtk_menu_bar_new();
  GtkWidget* app = add_menu(bar, "_Velmaris");
  // Quit and both Close Window items share this callback, so every close path goes through
  // request_close.
  const GCallback close = G_CALLBACK(+[](gpointer self) { static_cast<DesktopWindow*>(self)->request_close(); });
  add_item(app, "_Quit", close, this);
  GtkWidget* file = add_menu(bar, "_File");
  add_item(file, "_Close Window", close, this);
  GtkWidget* edit = add_menu(bar, "_Edit");
  // A null label marks a separator position within the table.
  const std::pair<const char*, const char*> editing[] = {
      {"_Undo", WEBKIT_EDITING_COMMAND_UNDO},
      {"_Redo", WEBKIT_EDITING_COMMAND_REDO},
      {nullptr, nullptr},
      {"Cu_t", WEBKIT_EDITING_COMMAND_CUT},
      {"_Copy", WEBKIT_EDITING_COMMAND_COPY},
      {"_Paste", WEBKIT_EDITING_COMMAND_PASTE},
      {"Select _All", WEBKIT_EDITING_COMMAND_SELECT_ALL},
  };
  for (const auto& [label, command] : editing) {
    if (label == nullptr) {
      add_separator(edit);
      continue;
    }
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
    // The command is stored on the item because the callback's data slot carries the view. The
    // WebKit command names are string literals, so nothing has to be freed; the const_cast only
    // fits gpointer.
    g_object_set_data(G_OBJECT(item), "velmaris-command", const_cast<char*>(command));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer view) {
                       webkit_web_view_execute_editing_command(
                           WEBKIT_WEB_VIEW(view),
                           static_cast<const char*>(g_object_get_data(G_OBJECT(item), "velmaris-command")));
                     }),
                     view_);
    gtk_menu_shell_append(GTK_MENU_SHELL(edit), item);
  }
  GtkWidget* view = add_menu(bar, "_View");
  add_item(view, "_Full Screen", G_CALLBACK(+[](gpointer window) {
             GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
             // Before the window is realized there is no GdkWindow; that case counts as not
             // fullscreen, so the item enters fullscreen.
             const bool full = gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
             full ? gtk_window_unfullscreen(GTK_WINDOW(window)) : gtk_window_fullscreen(GTK_WINDOW(window));
           }),
           window_);
  GtkWidget* window = add_menu(bar, "_Window");
  add_item(window, "Mi_nimize", G_CALLBACK(+[](gpointer w) { gtk_window_iconify(GTK_WINDOW(w)); }), window_);
  add_item(window, "_Zoom", G_CALLBACK(+[](gpointer w) {
             gtk_window_is_maximized(GTK_WINDOW(w)) ? gtk_window_unmaximize(GTK_WINDOW(w))
                                                    : gtk_window_maximize(GTK_WINDOW(w));
           }),
           window_);
  add_separator(window);
  add_item(window, "_Close Window", close, this);
  // The Help menu is added with no items.
  add_menu(bar, "_Help");
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
}

void DesktopWindow::request_close() {
  // A close request with no handler installed is ignored.
  if (close_) close_();
}

void DesktopWindow::show() {
  gtk_widget_show_all(GTK_WIDGET(window_));
  // The start URL is loaded only after the window is shown, so the page is not requested before
  // show().
  webkit_web_view_load_uri(view_, std::string(context_.window.start_url).c_str());
}

void DesktopWindow::set_title(const std::string& title) { gtk_window_set_title(window_, title.c_str()); }

void DesktopWindow::toggle_maximize() {
  gtk_window_is_maximized(window_) ? gtk_window_unmaximize(window_) : gtk_window_maximize(window_);
}

// GTK reports logical units, and every size and position is multiplied by the window's scale
// factor. For example, an 800×600 window at scale 2 is reported as 1600×1200.
WindowFacts DesktopWindow::facts() {
  WindowFacts facts;
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  facts.scale_factor = scale;
  facts.title = gtk_window_get_title(window_) != nullptr ? gtk_window_get_title(window_) : "";
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(window_, &width, &height);
  gtk_window_get_position(window_, &x, &y);
  facts.inner_size = {width * scale, height * scale};
  facts.inner_position = {x * scale, y * scale};
  // The outer geometry starts out equal to the inner geometry and stays so while the window is
  // unrealized.
  facts.outer_size = facts.inner_size;
  facts.outer_position = facts.inner_position;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk != nullptr) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    facts.outer_size = {frame.width * scale, frame.height * scale};
    facts.outer_position = {frame.x * scale, frame.y * scale};
    const GdkWindowState state = gdk_window_get_state(gdk);
    facts.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    facts.maximized = state & GDK_WINDOW_STATE_MAXIMIZED;
    facts.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
  }
  facts.focused = gtk_window_is_active(window_);
  facts.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  facts.theme = dark ? "dark" : "light";
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  // With no GdkWindow there is no current monitor, so `current_monitor` keeps its default.
  GdkMonitor* current = gdk != nullptr ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    // Each monitor is scaled by its own factor, while the window and the cursor use the window's
    // factor.
    const int monitor_scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    facts.monitors.push_back({model != nullptr ? model : "",
                              {area.width * monitor_scale, area.height * monitor_scale},
                              {area.x * monitor_scale, area.y * monitor_scale},
                              static_cast<double>(monitor_scale)});
    // Both indexes refer to the entry just pushed.
    if (monitor == current) facts.current_monitor = facts.monitors.size() - 1;
    if (monitor == primary) facts.primary_monitor = facts.monitors.size() - 1;
  }
  if (GdkSeat* seat = gdk_display_get_default_seat(display); seat != nullptr) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat); pointer != nullptr) {
      int px = 0, py = 0;
      gdk_device_get_position(pointer, nullptr, &px, &py);
      facts.cursor = {px * scale, py * scale};
    }
  }
  return facts;
}

void DesktopWindow::emit(std::string_view event, std::string payload_json) {
  // The script is built on the calling thread. Only the view pointer and the moved script cross to
  // the main thread, where the evaluation runs without a callback.
  std::string script = event_delivery_script(event, payload_json);
  on_main_thread([view = view_, script = std::move(script)] {
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

void DesktopWindow::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer self) {
  static_cast<DesktopWindow*>(self)->handle_message(value, reply);
}

void DesktopWindow::handle_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  // The check below uses the URI the view currently shows, not anything carried in the message.
  JSCContext* js = jsc_value_get_context(value);
  // Messages come only from the bridge script, and only while our own page
  // is shown.
  if (!is_own_origin(webkit_web_view_get_uri(view_)) || !jsc_value_is_string(value)) {
    // A foreign page or a non-string message gets the same answer as a wrong key.
    reply_to_page(reply, js, Err(std::string(kInvalidKey)));
    return;
  }
  gchar* raw = jsc_value_to_string(value);
  // Checks the message's key against this run's key and yields the call name and arguments; any
  // error text goes back to the page unchanged.
  Result<BridgeCall> call = read_bridge_message(raw, invoke_key_);
  g_free(raw);
  if (!call) {
    reply_to_page(reply, js, std::unexpected(call.error()));
    return;
  }
  // The reply and its context stay alive until the call is answered, which
  // may be later and on a worker thread; the answer goes back on the main
  // thread.
  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  // The resolver may run on any thread and at any time. The reply and context references taken
  // above are released only on the main thread, after the answer has been returned.
  calls_(call->name, std::move(call->args), [reply, js](Result<std::string> answer) {
    on_main_thread([reply, js, answer = std::move(answer)] {
      reply_to_page(reply, js, answer);
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    });
  });
}

void DesktopWindow::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<DesktopWindow*>(self)->serve(request);
}

// Only our own origin is looked up; any other URI, or a missing path, gets a 404 "Not found" text
// body.
void DesktopWindow::serve(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ServedAsset> asset;
  if (is_own_origin(uri) && path != nullptr) {
    auto found = context_.assets.find(asset_path_for_request(path));
    if (found) asset = std::move(*found);
  }
  const std::string mime = asset ? std::string(asset->mime) : std::string("text/plain; charset=utf-8");
  // The body lives on the heap, and the no-op free function leaves the stream without ownership of
  // it. The set_data_full below ties the body's lifetime to the stream instead.
  auto* owned = new std::string(asset ? std::move(asset->body) : std::string("Not found"));
  GObjectPtr<GInputStream> stream(
      g_memory_input_stream_new_from_data(owned->data(), static_cast<gssize>(owned->size()), [](gpointer) {}));
  // The stream does not own the bytes; keep them with the stream.
  g_object_set_data_full(G_OBJECT(stream.get()), "velmaris-body", owned,
                         [](gpointer data) { delete static_cast<std::string*>(data); });
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(owned->size())));
  // Found assets keep the response's default status.
  if (!asset) webkit_uri_scheme_response_set_status(response.get(), 404, "Not Found");
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The policy header is added to every response, including the 404.
  soup_message_headers_append(headers, "Content-Security-Policy", context_.assets.policy().c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean DesktopWindow::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer) {
  // For example, a link to an https address is ignored, and a navigation within our origin falls
  // through to the default handling. Response decisions are not examined here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The page's own downloads, asked for by our own page only.
    if (uri != nullptr && is_own_origin(webkit_web_view_get_uri(view)) && is_page_download(uri, kOrigin)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    // New-window requests are refused even for our own origin once they are not downloads.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !is_own_origin(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;  // the default handling
}

void DesktopWindow::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Only the page's own downloads are saved; nothing else may start one.
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  // Downloads are cancelled when their request has no URI or the URI is not a page download of our
  // origin.
  if (uri == nullptr || !is_page_download(uri, kOrigin)) {
    webkit_download_cancel(download);
    return;
  }
  // The handlers carry no user data; their state travels on the download object itself
  // (kPageDownloadKey).
  g_signal_connect(download, "decide-destination", G_CALLBACK(&on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(&on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(&on_download_finished), nullptr);
}

}  // namespace velmaris::shell::gtk
