// velmaris-web: the application's commands and web interface for a browser,
// on 127.0.0.1 only: on the port given with --port (0: a free one), else on
// the port of its last run when that is free (web_args.h:
// remembered_port_path), else on a free one. Prints one line,
// http://127.0.0.1:PORT/#key=KEY, with a new key every run, and
// serves until SIGINT or SIGTERM (exit status 0), which cancel the scans
// and end the process within 3 s (commands/process_end.h). Bad usage: exit
// status 2; a failure to start or to serve: exit status 1. Started with
// VELMARIS_TEST_HOOKS=1 in its environment, it also serves the /test/ routes
// and keeps the log of plug-in calls they read.

#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "commands/all_commands.h"
#include "commands/process_end.h"
#include "commands/start_up.h"
#include "core/fs/posix_file_system.h"
#include "core/process/exit_status_keeper.h"
#include "ipc/dispatch.h"
#include "ipc/registry.h"
#include "ipc/runtime.h"
#include "shell/assets/asset_table.h"
#include "shell/invoke_key.h"
#include "shell/plugin_router.h"
#include "shell/standard_streams.h"
#include "shell/web/embedded_asset_lookup.h"
#include "shell/web/event_hub.h"
#include "shell/web/percent_encoding.h"
#include "shell/web/scan_hold.h"
#include "shell/web/web_args.h"
#include "shell/web/web_host.h"
#include "shell/web/web_services.h"

namespace {

using velmaris::ipc::IpcArgs;
using velmaris::ipc::Resolver;
namespace shell = velmaris::shell;
namespace web = velmaris::shell::web;

int run(int argc, char** argv) {
  // Nothing to report to when the streams cannot be prepared; carry on.
  (void)shell::prepare_standard_streams();
  ::signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  velmaris::Result<std::optional<int>> requested = web::parse_web_port(args);
  if (!requested) {
    fmt::print(stderr, "velmaris-web: {}\n{}\n", requested.error(), web::kWebUsage);
    return 2;
  }

  // Blocked before any thread starts, so every thread inherits the mask and
  // only the waiting thread below takes these signals.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  velmaris::Result<std::string> key = shell::generate_invoke_key();
  if (!key) {
    fmt::print(stderr, "velmaris-web: {}\n", key.error());
    return 1;
  }

  velmaris::commands::remove_stale_store_temporaries();

  static const auto events = std::make_shared<web::EventHub>();
  // Commands may still be running when the process ends: the registry, the
  // dispatcher and the plug-ins' services live as long as the process, like
  // the shared runtime.
  static velmaris::ipc::Registry registry;
  velmaris::commands::register_all_commands(registry);
  // Scans' events pass the tests' hold on their way to the page.
  static web::ScanHold scan_hold(*events);
  static velmaris::ipc::Dispatcher dispatcher(registry, velmaris::ipc::Runtime::shared(), scan_hold);
  auto dispatch = [](std::string_view name, IpcArgs args, Resolver resolver) {
    return dispatcher.dispatch_command(name, std::move(args), std::move(resolver));
  };

  // The plug-ins act on nothing here: dialogs answer from the test queue or
  // leave the question to the page, the opener only accepts what the page
  // will open in a tab, and the process and updater calls are only recorded
  // (for tests; otherwise nothing is kept).
  const bool test_hooks = web::test_hooks_requested(std::getenv(web::kTestHooksVariable));
  static web::QueuedDialogs dialogs;
  static web::BrowserOpener opener(velmaris::fs::PosixFileSystem::instance());
  static web::InertProcess process;
  static web::HeadlessWindow window;
  static web::CallLog call_log;
  static web::QueuedUpdater updater(*events);
  static shell::CallRouter router(
      shell::ShellServices{dialogs, opener, process, window, *events, test_hooks ? &call_log : nullptr, &updater},
      dispatch);
  static const shell::AssetProvider assets(shell::embedded_assets());

  web::WebHostOptions options;
  options.plugin_call = [](std::string_view name, IpcArgs args, const Resolver& resolver) {
    router.route(name, std::move(args), resolver);
  };
  options.assets = web::embedded_asset_lookup(assets);
  options.picker_file_system = &velmaris::fs::PosixFileSystem::instance();
  options.browser_opener = &opener;
  if (test_hooks) {
    options.test_routes.queue_dialog_answer = [](std::string body) { return dialogs.enqueue_text(body); };
    options.test_routes.queue_updater_answer = [](std::string body) { return updater.enqueue_text(body); };
    options.test_routes.recorded_calls = [] { return call_log.recorded().dump(); };
    options.test_routes.hold_next_scan = [] { scan_hold.arm(); };
    options.test_routes.release_scan = [] { scan_hold.release(); };
  }
  // Without --port: the port of the last run when it is free (the page's
  // origin, and with it its local storage, stays the same), else a free one,
  // which is then remembered. A host binds once, so a new one takes the free
  // port.
  velmaris::fs::FileSystem& disk = velmaris::fs::PosixFileSystem::instance();
  const std::filesystem::path port_file = web::remembered_port_path();
  // 0: no port remembered, or one was given.
  const int remembered = *requested ? 0 : web::read_remembered_port(disk, port_file).value_or(0);
  const auto new_host = [&] { return std::make_unique<web::WebHost>(*key, dispatch, events, options); };
  std::unique_ptr<web::WebHost> host = new_host();
  velmaris::Result<int> bound = host->bind(requested->value_or(remembered));
  if (!bound && remembered != 0) {
    host = new_host();
    bound = host->bind(0);
  }
  if (!bound) {
    fmt::print(stderr, "velmaris-web: {}\n", bound.error());
    return 1;
  }
  // Only a convenience for the next run: a data folder that cannot be
  // written leaves this run as it is.
  if (*bound != remembered) (void)web::remember_port(disk, port_file, *bound);

  fmt::print(stdout, "http://127.0.0.1:{}/#key={}\n", *bound, web::encode_uri_component(*key));
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    fmt::print(stderr, "velmaris-web: cannot write the address to standard output\n");
    return 1;
  }

  // At a stop signal the scans are cancelled at once, before the server
  // stops, and a scan held for the tests goes on to see that.
  std::chrono::steady_clock::time_point signal_time;
  std::atomic<bool> signalled = false;
  std::thread([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    signal_time = std::chrono::steady_clock::now();
    signalled = true;
    velmaris::commands::process_scans().stop();
    scan_hold.release();
    host->stop();
  }).detach();  // ends with the process

  // Returns at a stop signal once the server has stopped (within its grace),
  // or when serving failed.
  velmaris::Status served = host->serve();
  host->stop();
  scan_hold.release();
  if (!served) fmt::print(stderr, "velmaris-web: {}\n", served.error());
  // Never returns: nothing of this function or of the process is destroyed
  // under a command still running.
  const auto stopped = signalled ? signal_time : std::chrono::steady_clock::now();
  velmaris::commands::end_process(served ? 0 : 1, stopped + velmaris::commands::kScanEndWait);
}

}  // namespace

int main(int argc, char** argv) {
  // Started again as the waiting parent of a sync's rsync: that and nothing else.
  if (const auto kept = velmaris::process::run_exit_status_keeper(argc, argv)) return *kept;
  return run(argc, argv);
}
