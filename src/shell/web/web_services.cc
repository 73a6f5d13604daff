#include "shell/web/web_services.h"

#include <utility>

namespace velmaris::shell::web {

void QueuedDialogs::enqueue(nlohmann::json answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

Status QueuedDialogs::enqueue_text(std::string_view body) {
  try {
    enqueue(nlohmann::json::parse(body));
  } catch (const nlohmann::json::exception& error) {
    return Err("{}", error.what());
  }
  return Ok();
}

std::string QueuedDialogs::take() {
  std::lock_guard lock(mutex_);
  if (answers_.empty()) return std::string(kInPageDialog);
  nlohmann::json answer = std::move(answers_.front());
  answers_.pop_front();
  return answer.dump();
}

void QueuedDialogs::message(MessageRequest request, ipc::Resolver resolver) {
  if (!request.question()) return resolver(std::string("null"));
  resolver(take());
}

void QueuedDialogs::open(FileRequest, ipc::Resolver resolver) { resolver(take()); }

void QueuedDialogs::save(FileRequest, ipc::Resolver resolver) { resolver(take()); }

void CallLog::record(std::string_view command, const nlohmann::json& args) {
  std::lock_guard lock(mutex_);
  calls_.push_back({{"command", std::string(command)}, {"args", args}});
}

nlohmann::json CallLog::recorded() const {
  std::lock_guard lock(mutex_);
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
  facts.inner_size = {1280, 800};
  facts.outer_size = {1280, 800};
  facts.maximized = maximized_;
  facts.focused = true;
  facts.monitors.push_back({"headless", {1920, 1080}, {0, 0}, 1.0});
  facts.primary_monitor = 0;
  facts.current_monitor = 0;
  return facts;
}

}  // namespace velmaris::shell::web
