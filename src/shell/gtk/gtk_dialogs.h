#pragma once

// Native dialogs of the desktop host: GTK message and question dialogs and
// the GTK file chooser for open, save and folder. Each dialog is modal to the
// window but does not block the event loop; its call is answered when the
// user closes it. Main thread only.

#include <gtk/gtk.h>

#include "shell/plugins/services.h"

namespace velmaris::shell::gtk {

class GtkDialogs final : public Dialogs {
 public:
  // `parent` must outlive every dialog (it is the application's window).
  explicit GtkDialogs(GtkWindow* parent) : parent_(parent) {}

  void message(MessageRequest request, ipc::Resolver resolver) override;
  void open(FileRequest request, ipc::Resolver resolver) override;
  void save(FileRequest request, ipc::Resolver resolver) override;

 private:
  void choose(GtkFileChooserAction action, const FileRequest& request, ipc::Resolver resolver);

  GtkWindow* parent_;
};

}  // namespace velmaris::shell::gtk
