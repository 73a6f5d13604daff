/*
 * Runs updater work off the calling thread and keeps found releases under resource ids. check
 * registers each found release in entries_ under the next rid and answers with its facts.
 * download, install and download_and_install go through run, which claims the single busy_ slot
 * and runs download_step and then install_step on a launched task. close drops an entry. mutex_
 * guards entries_, next_rid_ and busy_, and is not held while the updater downloads or installs.
 */
#include "shell/updater_service.h"

#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

namespace velmaris::shell {
namespace {

nlohmann::json optional_text(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

UpdaterService::UpdaterService(updater::Updater& updater, ipc::EventSink& events, Launch launch)
    : updater_(updater), events_(events), launch_(std::move(launch)) {
  // With no launcher given, each task runs on a detached thread that captures this, so the service
  // must outlive every task it starts.
  if (!launch_) launch_ = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
}

void UpdaterService::check(ipc::Resolver resolver) {
  launch_([this, resolver = std::move(resolver)] {
    auto found = updater_.check();
    if (!found) return resolver(std::unexpected(found.error()));
    if (!*found) return resolver(std::string("null"));
    const updater::Release& release = **found;
    nlohmann::ordered_json answer;
    {
      std::lock_guard lock(mutex_);
      // rids only increase and are never reused, so a closed rid stays not found.
      const unsigned rid = next_rid_++;
      answer["rid"] = rid;
      entries_.emplace(rid, Entry{release, std::nullopt});
    }
    answer["currentVersion"] = updater_.settings().current_version;
    answer["version"] = release.version;
    answer["date"] = optional_text(release.pub_date);
    answer["body"] = optional_text(release.notes);
    answer["rawJson"] = nlohmann::ordered_json::parse(release.raw_json);
    resolver(answer.dump());
  });
}

void UpdaterService::download(unsigned rid, ipc::Resolver resolver) { run(rid, Steps::kDownload, std::move(resolver)); }
void UpdaterService::install(unsigned rid, ipc::Resolver resolver) { run(rid, Steps::kInstall, std::move(resolver)); }
void UpdaterService::download_and_install(unsigned rid, ipc::Resolver resolver) {
  run(rid, Steps::kBoth, std::move(resolver));
}

bool UpdaterService::close(unsigned rid) {
  std::lock_guard lock(mutex_);
  return entries_.erase(rid) > 0;
}

void UpdaterService::run(unsigned rid, Steps steps, ipc::Resolver resolver) {
  updater::Release release;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(rid);
    if (it == entries_.end()) return resolver(Err("Update resource {} not found", rid));
    // Only one run may be in progress at a time; a second call is rejected at once, not queued.
    if (busy_) return resolver(Err("An update is already being installed"));
    busy_ = true;
    // The release is copied under the lock so the task never reaches into entries_, which close
    // may erase in the meantime.
    release = it->second.release;
  }
  launch_([this, rid, steps, release = std::move(release), resolver = std::move(resolver)] {
    Status outcome = Ok();
    if (steps != Steps::kInstall) outcome = download_step(rid, release);
    // Install runs only if the download, when one was requested, succeeded.
    if (outcome && steps != Steps::kDownload) outcome = install_step(rid);
    {
      std::lock_guard lock(mutex_);
      // busy_ is cleared before answering, so a caller that reacts to the answer can start another
      // run.
      busy_ = false;
    }
    if (!outcome) return resolver(std::unexpected(outcome.error()));
    resolver(std::string("null"));
  });
}

Status UpdaterService::download_step(unsigned rid, const updater::Release& release) {
  auto emit = [this, rid](const char* event, nlohmann::json data) {
    nlohmann::ordered_json payload;
    payload["rid"] = rid;
    payload["event"] = event;
    // Finished passes null, so its payload carries no data key.
    if (!data.is_null()) payload["data"] = std::move(data);
    events_.emit(kUpdaterProgressEvent, payload.dump());
  };
  auto package = updater_.download(
      release, updater::DownloadEvents{
                   .started =
                       [&](std::optional<std::uint64_t> length) {
                         emit("Started", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json()}});
                       },
                   .progress =
                       [&](std::uint64_t chunk) {
                         emit("Progress", {{"chunkLength", chunk}});
                       },
                   .finished = [&] { emit("Finished", nullptr); },
               });
  if (!package) return std::unexpected(package.error());
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(rid);
  // The entry may have been closed during the download; the package is then dropped.
  if (it == entries_.end()) return Err("Update resource {} not found", rid);  // closed meanwhile
  it->second.package.emplace(std::move(*package));
  return Ok();
}

Status UpdaterService::install_step(unsigned rid) {
  std::optional<updater::VerifiedPackage> package;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(rid);
    if (it == entries_.end()) return Err("Update resource {} not found", rid);
    if (!it->second.package) return Err("The update has not been downloaded");
    package.emplace(std::move(*it->second.package));
    it->second.package.reset();
  }
  return updater_.install(std::move(*package));
}

}  // namespace velmaris::shell
