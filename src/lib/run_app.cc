#include "lib/run_app.h"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "commands/all_commands.h"
#include "commands/start_up.h"
#include "ipc/dispatch.h"
#include "ipc/registry.h"
#include "ipc/runtime.h"
#include "shell/gtk/desktop_process.h"
#include "shell/gtk/desktop_window.h"
#include "shell/gtk/gio_opener.h"
#include "shell/gtk/gtk_dialogs.h"
#include "shell/invoke_key.h"
#include "shell/opener_rule.h"
#include "shell/page_scripts.h"
#include "shell/plugin_router.h"
#include "shell/shell_context.h"
#include "shell/startup_program.h"
#include "shell/updater_service.h"
#include "core/fs/posix_file_system.h"
#include "updater/https_client.h"
#include "updater/updater.h"
#include "updater/updater_settings.h"

namespace velmaris {
namespace {

[[noreturn]] void fail(const std::string& message) {
  fmt::print(stderr, "{}\n", message);
  std::fflush(stderr);
  std::abort();
}

// Builds the configuration on a thread of its own with an 8 MiB stack and
// waits for it.
shell::ShellContext build_context_on_startup_thread() {
  struct Work {
    std::optional<shell::ShellContext> context;
  } work;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
  pthread_t thread;
  const int error = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        static_cast<Work*>(data)->context.emplace(shell::build_generated_context(shell::embedded_assets()));
        return nullptr;
      },
      &work);
  pthread_attr_destroy(&attributes);
  if (error != 0)
    fail(fmt::format("unable to create thread with 8MiB stack: {} (os error {})", std::strerror(error), error));
  pthread_join(thread, nullptr);
  return std::move(*work.context);
}

}  // namespace

bool setup_app() { return true; }

void exit_on_close_requested() { shell::gtk::end_process(0); }

void run_app() {
  // Read before anything can replace the executable: an installed update
  // renames a new file over it, and the restart must start that one.
  auto program = shell::read_startup_program();
  if (!program) fail(fmt::format("Cannot read the program's path: {}", program.error()));
  auto key = shell::generate_invoke_key();
  if (!key) fail(key.error());
  const std::string bridge_script = shell::compose_bridge_script(*key);

  // The built-in configuration, then the application under it.
  const shell::ShellContext context = build_context_on_startup_thread();
  if (!gtk_init_check(nullptr, nullptr)) fail("Failed to setup app: cannot open the display");
  g_set_prgname(std::string(context.identifier).c_str());
  g_set_application_name(std::string(context.product_name).c_str());

  // Lives until the process ends (it never returns from the event loop).
  static shell::gtk::DesktopWindow window(context, *key, bridge_script);
  window.set_close_handler(&exit_on_close_requested);

  // The plug-ins, in the order dialog, file system, shell opener, updater,
  // process; the opener compiles its rule at set-up. The file system and
  // updater plug-ins hold no state.
  static shell::gtk::GtkDialogs dialogs(window.gtk_window());
  static shell::gtk::GioOpener opener;
  (void)shell::check_opener_target("");
  static updater::HttplibHttpsClient https_client;
  static updater::Updater updater(
      updater::UpdaterSettings{.endpoint = std::string(updater::kUpdaterEndpoint),
                               .public_key = std::string(updater::kUpdaterPublicKey),
                               .target = std::string(updater::kUpdaterTarget),
                               .arch = std::string(updater::kUpdaterArch),
                               .current_version = std::string(context.version),
                               .executable = program->executable},
      https_client, fs::PosixFileSystem::instance());
  static shell::UpdaterService updater_service(updater, window);
  static shell::gtk::DesktopProcess process(*program);

  commands::remove_stale_store_temporaries();
  static ipc::Registry registry;
  commands::register_all_commands(registry);
  static ipc::Dispatcher dispatcher(registry, ipc::Runtime::shared(), window);
  static shell::CallRouter router(shell::ShellServices{dialogs, opener, process, window, window, nullptr, &updater_service},
                                  [](std::string_view name, ipc::IpcArgs args, ipc::Resolver resolver) {
                                    return dispatcher.dispatch_command(name, std::move(args), std::move(resolver));
                                  });
  window.set_call_handler([](std::string_view name, ipc::IpcArgs args, ipc::Resolver resolver) {
    router.route(name, std::move(args), std::move(resolver));
  });

  window.show();
  if (!setup_app()) fail("Failed to setup app: setup step failed");
  gtk_main();
  // The loop ends only through gtk_main_quit, which nothing calls.
  shell::gtk::end_process(0);
}

}  // namespace velmaris
