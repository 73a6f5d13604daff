#include "shell/gtk/gtk_dialogs.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "shell/gtk/gobject_ptr.h"
#include "shell/save_name.h"

namespace velmaris::shell::gtk {
namespace {

struct PendingMessage {
  ipc::Resolver resolver;
  bool question;
};

struct PendingChooser {
  ipc::Resolver resolver;
  bool multiple;
  // A save dialog: the dialogs that show it again, and its request.
  GtkDialogs* dialogs = nullptr;
  FileRequest save_request;
};

// After a save dialog whose typed name was completed: the path to replace,
// asked about as GTK asks about the name it saw.
struct PendingReplace {
  ipc::Resolver resolver;
  GtkDialogs* dialogs;
  FileRequest save_request;
  std::string path;
};

void on_replace_response(GtkDialog* question, gint response, gpointer data) {
  std::unique_ptr<PendingReplace> pending(static_cast<PendingReplace*>(data));
  gtk_widget_destroy(GTK_WIDGET(question));
  if (response == GTK_RESPONSE_YES) return pending->resolver(nlohmann::json(pending->path).dump());
  // No: back to the save dialog, at the completed name.
  pending->save_request.default_path = pending->path;
  pending->dialogs->save(std::move(pending->save_request), std::move(pending->resolver));
}

// Answers a save dialog with `chosen` (a file name in the file system's
// encoding), completed by the dialog's only filter first. The chooser asks
// nothing itself: a name that exists once completed is asked about here, and
// a bare name whose file exists only without the extension is not.
void answer_save(std::unique_ptr<PendingChooser> pending, GtkWindow* parent, const std::string& chosen) {
  const std::string completed = complete_save_path(chosen, pending->save_request.filters);
  gchar* text = g_filename_display_name(completed.c_str());
  std::string shown(text);
  g_free(text);
  if (!g_file_test(completed.c_str(), G_FILE_TEST_EXISTS)) return pending->resolver(nlohmann::json(shown).dump());
  gchar* base = g_filename_display_basename(completed.c_str());
  GtkWidget* question = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
      GTK_BUTTONS_YES_NO, "A file named \u201c%s\u201d already exists. Do you want to replace it?", base);
  g_free(base);
  auto* replace = new PendingReplace{std::move(pending->resolver), pending->dialogs, std::move(pending->save_request),
                                     std::move(shown)};
  g_signal_connect(question, "response", G_CALLBACK(on_replace_response), replace);
  gtk_widget_show(question);
}

GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingMessage> pending(static_cast<PendingMessage*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (!pending->question) return pending->resolver(std::string("null"));
  const bool yes = response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK;
  pending->resolver(std::string(yes ? "true" : "false"));
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
  // The chooser was created with a reference that this handler releases.
  GObjectPtr<GtkFileChooserNative> owned(GTK_FILE_CHOOSER_NATIVE(dialog));
  if (response != GTK_RESPONSE_ACCEPT) return pending->resolver(std::string("null"));
  if (pending->dialogs != nullptr) {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (chosen == nullptr) return pending->resolver(std::string("null"));
    const std::string name(chosen);
    g_free(chosen);
    GtkWindow* parent = gtk_native_dialog_get_transient_for(dialog);
    return answer_save(std::move(pending), parent, name);
  }
  GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
  nlohmann::json paths = nlohmann::json::array();
  for (GSList* item = files; item != nullptr; item = item->next) {
    // File names are bytes; one that is not UTF-8 cannot travel as JSON text.
    gchar* name = static_cast<gchar*>(item->data);
    gchar* text = g_filename_display_name(name);
    paths.push_back(text);
    g_free(text);
  }
  g_slist_free_full(files, g_free);
  if (paths.empty()) return pending->resolver(std::string("null"));
  pending->resolver(pending->multiple ? paths.dump() : paths[0].dump());
}

}  // namespace

void GtkDialogs::message(MessageRequest request, ipc::Resolver resolver) {
  const bool question = request.question();
  const GtkButtonsType buttons =
      !question ? GTK_BUTTONS_OK : (request.buttons == "YesNo" ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK_CANCEL);
  GtkWidget* dialog =
      gtk_message_dialog_new(parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             message_type(request.kind), buttons, "%s", request.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.value_or("Velmaris").c_str());
  auto* pending = new PendingMessage{std::move(resolver), question};
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending);
  gtk_widget_show(dialog);
}

void GtkDialogs::open(FileRequest request, ipc::Resolver resolver) {
  choose(request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, request,
         std::move(resolver));
}

void GtkDialogs::save(FileRequest request, ipc::Resolver resolver) {
  request.multiple = false;
  choose(GTK_FILE_CHOOSER_ACTION_SAVE, request, std::move(resolver));
}

void GtkDialogs::choose(GtkFileChooserAction action, const FileRequest& request, ipc::Resolver resolver) {
  const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : "_Open";
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(request.title ? request.title->c_str() : nullptr, parent_, action, accept, "_Cancel");
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(as_chooser, request.multiple && action == GTK_FILE_CHOOSER_ACTION_OPEN);
  // A save dialog's replacement question comes after the name is completed
  // (answer_save), as on the browser host.
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, FALSE);
  if (request.default_path) {
    const std::string& path = *request.default_path;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(as_chooser, path.c_str());
    } else if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gchar* folder = g_path_get_dirname(path.c_str());
      gchar* name = g_path_get_basename(path.c_str());
      if (g_file_test(folder, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(as_chooser, folder);
      gtk_file_chooser_set_current_name(as_chooser, name);
      g_free(folder);
      g_free(name);
    } else {
      gtk_file_chooser_set_filename(as_chooser, path.c_str());
    }
  }
  for (const DialogFilter& filter : request.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, extension == "*" ? "*" : ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(as_chooser, gtk_filter);  // takes the floating reference
  }
  auto* pending = new PendingChooser{std::move(resolver), request.multiple, nullptr, {}};
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    pending->dialogs = this;
    pending->save_request = request;
  }
  g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace velmaris::shell::gtk
