#pragma once

// The plug-in services of velmaris-web, which performs no native dialog,
// opener, process or updater action:
// - dialogs answer from a queue that tests fill through POST /test/dialog:
//   every open, save or question takes the oldest queued answer; with nothing
//   queued, they answer kInPageDialog, on which the page asks the user itself
//   (its in-page picker or question) and takes that answer as the dialog's;
//   an alert answers null at once and takes nothing from the queue;
// - the opener accepts what a browser tab can show (BrowserOpener), which the
//   page then opens; the process plug-in acts on nothing (the calls of both
//   are recorded by the CallLog, which GET /test/recorded returns);
// - the updater performs nothing: each of its calls takes the oldest answer
//   that tests queued through POST /test/updater (QueuedUpdater); with none
//   queued it answers like a host without an updater;
// - the window is a fixed 1280 by 800 window whose title set_title changes.
//
// All members are thread-safe (calls arrive on the server's request threads).

#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "shell/plugins/services.h"

namespace velmaris::shell::web {

// The answer of an open, save or question with nothing queued: no dialog
// answer has this form (null, a boolean, a path or a list of paths).
inline constexpr std::string_view kInPageDialog = R"({"in_page":true})";

class QueuedDialogs final : public Dialogs {
 public:
  // Queues the JSON value the next open, save or question answers.
  void enqueue(nlohmann::json answer);
  // Queues the value of the JSON text `body`; fails with the JSON reader's
  // message, or "recursion limit exceeded" (json::parse_dom), and queues
  // nothing when it is not JSON or nests too deep.
  Status enqueue_text(std::string_view body);

  void message(MessageRequest request, ipc::Resolver resolver) override;
  void open(FileRequest request, ipc::Resolver resolver) override;
  void save(FileRequest request, ipc::Resolver resolver) override;

 private:
  // The oldest queued answer as JSON text, or kInPageDialog when the queue is
  // empty.
  std::string take();

  std::mutex mutex_;
  std::deque<nlohmann::json> answers_;
};

class CallLog final : public CallRecorder {
 public:
  void record(std::string_view command, const nlohmann::json& args) override;
  // [{"command": …, "args": …}, …] in call order.
  nlohmann::json recorded() const;

 private:
  mutable std::mutex mutex_;
  nlohmann::json calls_ = nlohmann::json::array();
};

// The queued answers, one JSON value per updater call:
//   null                        check: no update
//   {"error": "text"}           any call: rejected with the text
//   {"version", "date"?, "body"?}
//                               check: this update, under a new rid, answered
//                               as {"rid", "currentVersion", "version", "date",
//                               "body", "rawJson"} (rawJson: the value itself)
//   {"contentLength": n or null, "chunks": [n, …]}
//                               download, download_and_install: the progress
//                               events (Started, a Progress per chunk,
//                               Finished) sent to the page, then null; any
//                               other value sends Started (no length) and
//                               Finished
//   {}                          install: null
// With nothing queued a call is rejected with kNoUpdater.
class QueuedUpdater final : public UpdaterControl {
 public:
  // `events` must outlive the updater.
  explicit QueuedUpdater(ipc::EventSink& events) : events_(events) {}
  // Queues the value of the JSON text `body`; fails with the JSON reader's
  // message, or "recursion limit exceeded" (json::parse_dom), and queues
  // nothing when it is not JSON or nests too deep.
  Status enqueue_text(std::string_view body);

  void check(ipc::Resolver resolver) override;
  void download(unsigned rid, ipc::Resolver resolver) override;
  void install(unsigned rid, ipc::Resolver resolver) override;
  void download_and_install(unsigned rid, ipc::Resolver resolver) override;
  bool close(unsigned rid) override;

 private:
  std::optional<nlohmann::json> take();
  void answer_step(unsigned rid, bool downloads, ipc::Resolver resolver);

  ipc::EventSink& events_;
  std::mutex mutex_;
  std::deque<nlohmann::json> answers_;
  unsigned next_rid_ = 1;
};

// The rejection of an updater call with nothing queued: the text of a host
// without the updater plug-in, which the page takes as "outside the shell".
inline constexpr std::string_view kNoUpdater = "plugin updater not found";

class InertProcess final : public ProcessControl {
 public:
  void exit(int) override {}
  Status restart() override { return Ok(); }
};

class HeadlessWindow final : public WindowControl {
 public:
  void set_title(const std::string& title) override;
  void toggle_maximize() override;
  WindowFacts facts() override;

 private:
  std::mutex mutex_;
  std::string title_ = "Velmaris";
  bool maximized_ = false;
};

}  // namespace velmaris::shell::web
