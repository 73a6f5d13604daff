#pragma once

// The desktop host's updater plug-in over updater::Updater: the updates that
// check finds are kept under resource ids; the work runs through `launch`
// (a thread of its own by default), so the GTK loop never waits for the
// network. One download or install at a time: another call while one runs is
// rejected with "An update is already being installed".
//
// Rejection texts besides the Updater's: "Update resource {rid} not found"
// for an unknown or closed id; "The update has not been downloaded" for an
// install before a download verified.

#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "ipc/event_sink.h"
#include "shell/plugins/services.h"
#include "updater/updater.h"

namespace velmaris::shell {

class UpdaterService final : public UpdaterControl {
 public:
  using Launch = std::function<void(std::function<void()>)>;
  // `updater` and `events` must outlive the service. The default `launch`
  // starts a detached thread.
  UpdaterService(updater::Updater& updater, ipc::EventSink& events, Launch launch = {});

  void check(ipc::Resolver resolver) override;
  void download(unsigned rid, ipc::Resolver resolver) override;
  void install(unsigned rid, ipc::Resolver resolver) override;
  void download_and_install(unsigned rid, ipc::Resolver resolver) override;
  bool close(unsigned rid) override;

 private:
  struct Entry {
    updater::Release release;
    std::optional<updater::VerifiedPackage> package;
  };
  enum class Steps { kDownload, kInstall, kBoth };
  void run(unsigned rid, Steps steps, ipc::Resolver resolver);
  Status download_step(unsigned rid, const updater::Release& release);
  Status install_step(unsigned rid);

  updater::Updater& updater_;
  ipc::EventSink& events_;
  Launch launch_;
  std::mutex mutex_;
  std::map<unsigned, Entry> entries_;
  unsigned next_rid_ = 1;
  bool busy_ = false;
};

}  // namespace velmaris::shell
