#include "shell/web/web_services.h"

#include <utility>

#include "core/json/dom_parse.h"
#include "core/version.h"

namespace velmaris::shell::web {

void QueuedDialogs::enqueue(nlohmann::json answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

// Parsing happens before any lock is taken, so a body that fails to parse leaves the queue
// untouched.
Status QueuedDialogs::enqueue_text(std::string_view body) {
  Result<nlohmann::json> answer = json::parse_dom(body);
  if (!answer) return Err(std::move(answer.error()));
  enqueue(std::move(*answer));
  return Ok();
}

std::string QueuedDialogs::take() {
  std::lock_guard lock(mutex_);
  // The in-page marker is returned as the raw constant, not re-serialized.
  if (answers_.empty()) return std::string(kInPageDialog);
  nlohmann::json answer = std::move(answers_.front());
  answers_.pop_front();
  // The queued value is serialized, so a queued string "C:/a.txt" answers as the JSON text
  // "\"C:/a.txt\"".
  return answer.dump();
}

void QueuedDialogs::message(MessageRequest request, ipc::Resolver resolver) {
  // Returning before take() keeps an alert from consuming an answer queued for a later question.
  if (!request.question()) return resolver(std::string("null"));
  resolver(take());
}

void QueuedDialogs::open(FileRequest, ipc::Resolver resolver) { resolver(take()); }

void QueuedDialogs::save(FileRequest, ipc::Resolver resolver) { resolver(take()); }

Status QueuedUpdater::enqueue_text(std::string_view body) {
  Result<nlohmann::json> answer = json::parse_dom(body);
  if (!answer) return Err(std::move(answer.error()));
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(*answer));
  return Ok();
}

// Unlike the dialog queue, emptiness is reported as nullopt, so callers can tell "nothing queued"
// from a queued null.
std::optional<nlohmann::json> QueuedUpdater::take() {
  std::lock_guard lock(mutex_);
  if (answers_.empty()) return std::nullopt;
  nlohmann::json answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

namespace {

// The rejection text of a queued {"error": …}, if that is what it is.
std::optional<std::string> queued_error(const nlohmann::json& answer) {
  // Only an object whose "error" is a string counts, so {"error": 5} is treated as an ordinary
  // answer.
  if (!answer.is_object()) return std::nullopt;
  const auto it = answer.find("error");
  if (it == answer.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

nlohmann::json field_or_null(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nlohmann::json(nullptr) : *it;
}

}  // namespace

void QueuedUpdater::check(ipc::Resolver resolver) {
  std::optional<nlohmann::json> answer = take();
  // Emptiness is tested before the error form, so an empty queue always rejects with kNoUpdater.
  if (!answer) return resolver(Err("{}", kNoUpdater));
  if (auto error = queued_error(*answer)) return resolver(Err("{}", *error));
  // Any non-object answer, such as null or a number, reports no update and consumes no rid.
  if (!answer->is_object()) return resolver(std::string("null"));
  nlohmann::ordered_json update;
  {
    // take() has already released the lock, so the counter is locked again; ids start at 1 and
    // rise by one per reported update.
    std::lock_guard lock(mutex_);
    update["rid"] = next_rid_++;
  }
  // ordered_json keeps insertion order, so the text lists rid, currentVersion, version, date, body
  // and rawJson in that order.
  update["currentVersion"] = std::string(kProductVersion);
  update["version"] = field_or_null(*answer, "version");
  update["date"] = field_or_null(*answer, "date");
  update["body"] = field_or_null(*answer, "body");
  update["rawJson"] = *answer;
  resolver(update.dump());
}

void QueuedUpdater::answer_step(unsigned rid, bool downloads, ipc::Resolver resolver) {
  std::optional<nlohmann::json> answer = take();
  if (!answer) return resolver(Err("{}", kNoUpdater));
  if (auto error = queued_error(*answer)) return resolver(Err("{}", *error));
  // Install passes false here, so it consumes one answer and resolves null without events.
  if (downloads) {
    // As the desktop updater does: a download that succeeds has sent
    // Started and Finished before it answers.
    auto emit = [&](const char* event, nlohmann::json data) {
      nlohmann::ordered_json payload;
      payload["rid"] = rid;
      payload["event"] = event;
      // A null payload drops the "data" key, which is how Finished gets sent as only rid and
      // event.
      if (!data.is_null()) payload["data"] = std::move(data);
      events_.emit(kUpdaterProgressEvent, payload.dump());
    };
    const bool listed = answer->is_object();
    emit("Started", {{"contentLength", listed ? field_or_null(*answer, "contentLength") : nlohmann::json()}});
    // Each chunk is forwarded as-is; chunks [10, 20] emit Progress with chunkLength 10, then 20.
    if (listed && answer->contains("chunks") && (*answer)["chunks"].is_array()) {
      for (const nlohmann::json& chunk : (*answer)["chunks"]) emit("Progress", {{"chunkLength", chunk}});
    }
    emit("Finished", nullptr);
  }
  // The resolver runs only after every event has been emitted.
  resolver(std::string("null"));
}

void QueuedUpdater::download(unsigned rid, ipc::Resolver resolver) { answer_step(rid, true, std::move(resolver)); }
void QueuedUpdater::install(unsigned rid, ipc::Resolver resolver) { answer_step(rid, false, std::move(resolver)); }
void QueuedUpdater::download_and_install(unsigned rid, ipc::Resolver resolver) {
  answer_step(rid, true, std::move(resolver));
}
// The rid is ignored and closing always reports success.
bool QueuedUpdater::close(unsigned) { return true; }

void CallLog::record(std::string_view command, const nlohmann::json& args) {
  std::lock_guard lock(mutex_);
  calls_.push_back({{"command", std::string(command)}, {"args", args}});
}

nlohmann::json CallLog::recorded() const {
  std::lock_guard lock(mutex_);
  // Returning by value copies the log under the lock, so recording can continue while the caller
  // reads.
  return calls_;
}

void HeadlessWindow::set_title(const std::string& title) {
  std::lock_guard lock(mutex_);
  title_ = title;
}

void HeadlessWindow::toggle_maximize() {
  std::lock_guard lock(mutex_);
  maximized_ = !maximized_;
}

WindowFacts HeadlessWindow::facts() {
  std::lock_guard lock(mutex_);
  WindowFacts facts;
  facts.title = title_;
  // Both sizes stay fixed whatever maximized_ says; toggling only flips the reported flag.
  facts.inner_size = {1280, 800};
  facts.outer_size = {1280, 800};
  facts.maximized = maximized_;
  facts.focused = true;
  // A single monitor, so index 0 is both the primary and the current monitor.
  facts.monitors.push_back({"headless", {1920, 1080}, {0, 0}, 1.0});
  facts.primary_monitor = 0;
  facts.current_monitor = 0;
  return facts;
}

}  // namespace velmaris::shell::web
