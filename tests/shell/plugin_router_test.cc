/*
 * Tests CallRouter, which passes program commands to a dispatcher function and answers "plugin:"
 * commands itself through the host services in ShellServices: dialogs, a system opener, process
 * control, a window, an event sink and a call log. The host classes here record every request and
 * hold dialog resolvers, so a test can see what reached the host and answer later. Plugin calls
 * meet, in turn, an ACL, a check that the plugin exists, and argument checks, and the host is only
 * touched after all of these pass. The last tests cover web::QueuedDialogs and web::QueuedUpdater,
 * which answer from queued values and refuse values nested too deeply.
 */
#include "shell/plugin_router.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/web/web_services.h"
#include "support/assert_ok.h"

namespace velmaris::shell {
namespace {

// Every resolver is kept unanswered in pending, so a dialog call stays open until a test invokes
// it.
class FakeDialogs final : public Dialogs {
 public:
  void message(MessageRequest request, ipc::Resolver resolver) override {
    messages.push_back(request);
    pending.push_back(std::move(resolver));
  }
  void open(FileRequest request, ipc::Resolver resolver) override {
    opens.push_back(request);
    pending.push_back(std::move(resolver));
  }
  void save(FileRequest request, ipc::Resolver resolver) override {
    saves.push_back(request);
    pending.push_back(std::move(resolver));
  }
  std::vector<MessageRequest> messages;
  std::vector<FileRequest> opens, saves;
  std::vector<ipc::Resolver> pending;
};

class FakeOpener final : public SystemOpener {
 public:
  // Every target is recorded, even when failure is set and the open then returns that text as an
  // error.
  Status open(const std::string& target) override {
    opened.push_back(target);
    if (failure) return Err(*failure);
    return Ok();
  }
  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

class FakeProcess final : public ProcessControl {
 public:
  // exit only records the code, so the test process keeps running.
  void exit(int code) override { exits.push_back(code); }
  Status restart() override {
    ++restarts;
    return Ok();
  }
  std::vector<int> exits;
  int restarts = 0;
};

class FakeEvents final : public ipc::EventSink {
 public:
  // Keeps each event name with its payload text, in emit order.
  void emit(std::string_view event, std::string payload) override { emitted.emplace_back(event, payload); }
  std::vector<std::pair<std::string, std::string>> emitted;
};

class PluginRouterTest : public ::testing::Test {
 protected:
  // Routes one call and returns its answer, which must have come at once.
  Result<std::string> result(std::string_view name, std::string args = "{}") {
    // The callback captures answer by reference, so it must run before route returns; an answer
    // that came later would leave answer empty and fail the check.
    std::optional<Result<std::string>> answer;
    router_.route(name, ipc::JsonArgs{std::move(args)}, [&](Result<std::string> result) { answer = result; });
    EXPECT_TRUE(answer.has_value()) << name << " was not answered at once";
    // A missing answer becomes an error, so callers still get a Result to inspect.
    if (!answer) return Err("unanswered");
    return *answer;
  }

  // The answer of a call that must succeed.
  std::string call(std::string_view name, std::string args = "{}") {
    Result<std::string> answer = result(name, std::move(args));
    EXPECT_TRUE(answer.has_value()) << name << ": " << answer.error();
    // After a failure, already reported above, value_or gives an empty string.
    return answer.value_or("");
  }

  FakeDialogs dialogs_;
  FakeOpener opener_;
  FakeProcess process_;
  // HeadlessWindow keeps window state in memory: a title, fixed sizes and one monitor.
  web::HeadlessWindow window_;
  FakeEvents events_;
  web::CallLog log_;
  std::vector<std::string> dispatched_;
  // The dispatcher accepts only get_app_info, answers it at once and records it. For any other
  // name it returns false, and the router then answers "Command ... not found".
  CallRouter router_{ShellServices{dialogs_, opener_, process_, window_, events_, &log_},
                     [this](std::string_view name, ipc::IpcArgs, ipc::Resolver resolver) {
                       if (name != "get_app_info") return false;
                       dispatched_.emplace_back(name);
                       resolver(std::string(R"({"name":"Velmaris"})"));
                       return true;
                     }};
};

TEST_F(PluginRouterTest, ProgramCommandsGoToTheDispatcher) {
  EXPECT_EQ(call("get_app_info"), R"({"name":"Velmaris"})");
  // Matching is case-sensitive, and "plugins:" lacks the exact "plugin:" prefix, so both names go
  // to the dispatcher, which refuses them before recording anything.
  EXPECT_ERR(result("Get_app_info"), "Command Get_app_info not found");
  EXPECT_ERR(result("plugins:dialog|open"), "Command plugins:dialog|open not found");
  EXPECT_EQ(dispatched_, std::vector<std::string>{"get_app_info"});
}

TEST_F(PluginRouterTest, FixedAnswersInOrderAclThenPluginLookup) {
  struct Case {
    std::string_view name;
    std::string args;
    std::string_view error;
  };
  // A plugin command with no ACL entry is refused by name even before its arguments are parsed. An
  // allowed plugin that does not exist gives "plugin ... not found". An fs read outside the
  // permitted paths gives "forbidden path", with an empty path when none is given.
  for (const Case& c : {
           Case{"plugin:dialog|confirm", R"({"message":"Sure?"})", "Command plugin:dialog|confirm not allowed by ACL"},
           Case{"plugin:window|set_size", "{}", "Command plugin:window|set_size not allowed by ACL"},
           Case{"plugin:window|close", "{}", "Command plugin:window|close not allowed by ACL"},
           Case{"plugin:nothing|x", "{}", "Command plugin:nothing|x not allowed by ACL"},
           // The ACL comes first even when the arguments are not JSON.
           Case{"plugin:fs|write_file", "not json", "Command plugin:fs|write_file not allowed by ACL"},
           Case{"plugin:updater|check", "{}", "plugin updater not found"},
           Case{"plugin:updater|download_and_install", "{}", "plugin updater not found"},
           Case{"plugin:menu|new", "{}", "plugin menu not found"},
           Case{"plugin:tray|new", "{}", "plugin tray not found"},
           Case{"plugin:image|new", "{}", "plugin image not found"},
           Case{"plugin:path|join", "{}", "plugin path not found"},
           Case{"plugin:webview|webview_size", "{}", "plugin webview not found"},
           Case{"plugin:fs|read_text_file", R"({"path":"/etc/passwd"})", "forbidden path: /etc/passwd"},
           Case{"plugin:fs|exists", R"({"path":"/home/dj/Music"})", "forbidden path: /home/dj/Music"},
           Case{"plugin:fs|read_dir", "{}", "forbidden path: "},
           Case{"plugin:app|bundle_type", "{}", "Command plugin:app|bundle_type not found"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_ERR(result(c.name, c.args), std::string(c.error));
  }
  // None of these refusals reached the dialogs host.
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(PluginRouterTest, AppAnswersTheIdentity) {
  // Answers are JSON values, so the strings keep their quotes.
  EXPECT_EQ(call("plugin:app|name"), R"("Velmaris")");
  EXPECT_EQ(call("plugin:app|version"), R"("0.7.2")");
  EXPECT_EQ(call("plugin:app|identifier"), R"("com.velmaris.app")");
}

TEST_F(PluginRouterTest, DialogsReachTheHostWithTheirOptions) {
  std::optional<Result<std::string>> answer;
  // The message dialog stays open: route returns without answering until the host calls the stored
  // resolver.
  router_.route("plugin:dialog|message",
                ipc::JsonArgs{R"({"message":"Delete?","title":"Velmaris","kind":"warning","buttons":"YesNo"})"},
                [&](Result<std::string> result) { answer = result; });
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].message, "Delete?");
  EXPECT_EQ(dialogs_.messages[0].title, "Velmaris");
  EXPECT_EQ(dialogs_.messages[0].kind, "warning");
  // With YesNo buttons the request counts as a question. With no buttons given, as below, it does
  // not, and kind defaults to info.
  EXPECT_TRUE(dialogs_.messages[0].question());
  EXPECT_FALSE(answer.has_value());  // answered when the user chooses
  // The host's answer reaches the page unchanged.
  dialogs_.pending[0](std::string("true"));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value_or(""), "true");

  router_.route("plugin:dialog|message", ipc::JsonArgs{R"({"message":"Done"})"}, [](Result<std::string>) {});
  EXPECT_FALSE(dialogs_.messages[1].question());
  EXPECT_EQ(dialogs_.messages[1].kind, "info");

  // The page's camelCase keys are read into the request, e.g. defaultPath into default_path, and
  // each filter keeps its extensions in order.
  router_.route(
      "plugin:dialog|open",
      ipc::JsonArgs{
          R"({"multiple":true,"directory":false,"defaultPath":"/media","filters":[{"name":"Video","extensions":["mp4","mkv"]}]})"},
      [](Result<std::string>) {});
  ASSERT_EQ(dialogs_.opens.size(), 1u);
  EXPECT_TRUE(dialogs_.opens[0].multiple);
  EXPECT_EQ(dialogs_.opens[0].default_path, "/media");
  ASSERT_EQ(dialogs_.opens[0].filters.size(), 1u);
  EXPECT_EQ(dialogs_.opens[0].filters[0].extensions, (std::vector<std::string>{"mp4", "mkv"}));

  // save builds a FileRequest the same way as open and reaches the host.
  router_.route("plugin:dialog|save", ipc::JsonArgs{R"({"directory":true})"}, [](Result<std::string>) {});
  ASSERT_EQ(dialogs_.saves.size(), 1u);
}

TEST_F(PluginRouterTest, BadPluginArgumentsAreRejectedBeforeTheHostActs) {
  struct Case {
    std::string_view name;
    std::string args;
    std::string_view error;
  };
  // Each error names the argument and the short command name after "|", so "plugin:shell|open"
  // reports as command `open`. An event name with a line break is refused by its allowed character
  // set.
  for (const Case& c : {
           Case{"plugin:dialog|message", "{}",
                "invalid args `message` for command `message`: command message missing required key message"},
           Case{"plugin:dialog|message", R"({"message":3})",
                "invalid args `message` for command `message`: invalid type: number, expected a string"},
           Case{"plugin:dialog|message", R"({"message":"x","buttons":"Maybe"})",
                "invalid args `buttons` for command `message`: unknown variant `Maybe`, expected one of `Ok`, "
                "`OkCancel`, `YesNo`"},
           Case{"plugin:dialog|open", R"({"multiple":"yes"})",
                "invalid args `multiple` for command `open`: invalid type: string, expected a boolean"},
           Case{"plugin:shell|open", "{}",
                "invalid args `path` for command `open`: command open missing required key path"},
           Case{"plugin:event|emit", R"({"event":"scan-progress\nevent: x","payload":1})",
                "invalid args `event` for command `emit`: Event name must include only alphanumeric characters, "
                "`-`, `/`, `:` and `_`."},
           Case{"plugin:process|exit", R"({"code":"1"})",
                "invalid args `code` for command `exit`: invalid type: string, expected i32"},
       }) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    EXPECT_ERR(result(c.name, c.args), std::string(c.error));
  }
  // After all these refusals, no host service was touched.
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(dialogs_.opens.empty());
  EXPECT_TRUE(opener_.opened.empty());
  EXPECT_TRUE(events_.emitted.empty());
  EXPECT_TRUE(process_.exits.empty());

  std::optional<Result<std::string>> answer;
  // A bytes payload has no named keys, so the dialog cannot read its message from it.
  router_.route("plugin:dialog|message", ipc::BytesPayload{"abc"}, [&](Result<std::string> r) { answer = r; });
  ASSERT_TRUE(answer.has_value());
  EXPECT_ERR(*answer,
             "invalid args `message` for command `message`: command message expected a value for key message but "
             "the IPC call used a bytes payload");
  // Text that is not JSON is refused too; only the failure is checked here, not its text.
  EXPECT_FALSE(result("plugin:dialog|open", "{not json").has_value());
}

TEST_F(PluginRouterTest, OpenerActsOnlyOnAdmittedTargets) {
  // A successful open answers null.
  EXPECT_EQ(call("plugin:shell|open", R"({"path":"https://example.com"})"), "null");
  EXPECT_EQ(call("plugin:shell|open", R"({"path":"file:///home/dj/report.html"})"), "null");
  // A plain path does not match the anchored pattern, and the refusal quotes the pattern in full.
  EXPECT_ERR(result("plugin:shell|open", R"({"path":"/home/dj/report.html"})"),
             "Scoped command argument at position 0 was found, but failed regex validation "
             R"(^^((mailto:\w+)|(tel:\w+)|(https?://\w+)|(file:///.+)).+$)");
  // Only the two accepted targets reached the opener; the refused path never did.
  EXPECT_EQ(opener_.opened, (std::vector<std::string>{"https://example.com", "file:///home/dj/report.html"}));
  opener_.failure = "No application knows how to open this";
  // A host failure reaches the page as its error text.
  EXPECT_ERR(result("plugin:shell|open", R"({"path":"https://example.com"})"), "No application knows how to open this");
}

TEST_F(PluginRouterTest, ProcessExitAndRestartReachTheHost) {
  EXPECT_EQ(call("plugin:process|exit", R"({"code":3})"), "null");
  // When code is absent, the exit code is 0.
  EXPECT_EQ(call("plugin:process|exit", "{}"), "null");
  EXPECT_EQ(call("plugin:process|restart"), "null");
  EXPECT_EQ(process_.exits, (std::vector<int>{3, 0}));
  EXPECT_EQ(process_.restarts, 1);
}

TEST_F(PluginRouterTest, EventsReachThePage) {
  // listen answers a new id for each call, here 1 and then 2, and unlisten takes one of these ids.
  // Neither one emits anything.
  EXPECT_EQ(call("plugin:event|listen", R"({"event":"scan-progress","handler":7})"), "1");
  EXPECT_EQ(call("plugin:event|listen", R"({"event":"scan-progress","handler":8})"), "2");
  EXPECT_EQ(call("plugin:event|unlisten", R"({"event":"scan-progress","eventId":1})"), "null");
  // The payload reaches the sink as compact JSON text; emit_to below has no payload and sends
  // null.
  EXPECT_EQ(call("plugin:event|emit", R"({"event":"velmaris:ping","payload":{"a":[1,"x"]}})"), "null");
  EXPECT_EQ(call("plugin:event|emit_to", R"({"target":{"kind":"Any"},"event":"other"})"), "null");
  EXPECT_EQ(events_.emitted, (std::vector<std::pair<std::string, std::string>>{{"velmaris:ping", R"({"a":[1,"x"]})"},
                                                                               {"other", "null"}}));
}

TEST_F(PluginRouterTest, WindowTitleAndQueries) {
  // The first title comes from the window's initial state; set_title changes what title reports
  // afterwards.
  EXPECT_EQ(call("plugin:window|title"), R"("Velmaris")");
  EXPECT_EQ(call("plugin:window|set_title", R"({"label":"main","value":"Velmaris — Dashboard"})"), "null");
  EXPECT_EQ(call("plugin:window|title"), R"("Velmaris — Dashboard")");
  EXPECT_EQ(call("plugin:window|inner_size"), R"({"width":1280,"height":800})");
  EXPECT_EQ(call("plugin:window|is_resizable"), "true");
  EXPECT_EQ(call("plugin:window|is_always_on_top"), "false");
  EXPECT_EQ(call("plugin:window|get_all_windows"), R"(["main"])");
  EXPECT_EQ(call("plugin:window|scale_factor"), "1.0");
  EXPECT_EQ(call("plugin:window|primary_monitor"),
            R"({"name":"headless","size":{"width":1920,"height":1080},"position":{"x":0,"y":0},"scaleFactor":1.0})");
  // A point outside the single headless monitor (1920 wide at x 0) gives null.
  EXPECT_EQ(call("plugin:window|monitor_from_point", R"({"x":5000,"y":0})"), "null");
  EXPECT_EQ(call("plugin:window|is_maximized"), "false");
  // internal_toggle_maximize flips the state that is_maximized reports.
  EXPECT_EQ(call("plugin:window|internal_toggle_maximize"), "null");
  EXPECT_EQ(call("plugin:window|is_maximized"), "true");
}

TEST_F(PluginRouterTest, RecordsDialogOpenerProcessAndUpdaterCallsInOrder) {
  (void)call("plugin:shell|open", R"({"path":"https://example.com"})");
  (void)call("plugin:window|set_title", R"({"value":"x"})");
  (void)result("plugin:updater|check");
  (void)result("plugin:dialog|confirm", R"({"message":"refused, so never recorded"})");
  // This open dialog is never answered, but it is still recorded.
  router_.route("plugin:dialog|open", ipc::JsonArgs{R"({"directory":true})"}, [](Result<std::string>) {});
  (void)call("plugin:process|restart");
  (void)call("plugin:event|emit", R"({"event":"x"})");
  // Only the shell, updater, dialog and process calls are recorded, in call order. The window and
  // event calls are not, and neither is the confirm that the ACL refused, while the updater check
  // is recorded although it is then refused.
  EXPECT_EQ(log_.recorded(), nlohmann::json::parse(R"([
    {"command":"plugin:shell|open","args":{"path":"https://example.com"}},
    {"command":"plugin:updater|check","args":{}},
    {"command":"plugin:dialog|open","args":{"directory":true}},
    {"command":"plugin:process|restart","args":{}}
  ])"));
}

// Arguments nested past the commands' depth limit are refused before they are
// recorded: the log (copied, compared and written by recursion) stays whole.
TEST_F(PluginRouterTest, ArgumentsNestedPastTheDepthLimitAreRecordedAsNullAndRefused) {
  // Two hundred thousand nested arrays.
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  EXPECT_ERR(result("plugin:shell|open", deep), "recursion limit exceeded");
  // The call is still recorded, but its args are stored as null in place of the nested value.
  EXPECT_EQ(log_.recorded().dump(), R"([{"args":null,"command":"plugin:shell|open"}])");
  // The opener was never reached.
  EXPECT_TRUE(opener_.opened.empty());
}

TEST(QueuedDialogs, AnswersFromTheQueueOldestFirst) {
  // QueuedDialogs answers each request from the front of its queue; when the queue is empty it
  // answers kInPageDialog, which leaves the choice to the page.
  web::QueuedDialogs dialogs;
  std::vector<std::string> answers;
  const auto collect = [&](Result<std::string> result) { answers.push_back(result.value_or("error")); };
  MessageRequest alert{"Saved", std::nullopt, "info", "Ok"};
  MessageRequest question{"Delete?", std::nullopt, "warning", "YesNo"};

  // Nothing queued: the page asks the user itself.
  dialogs.open({}, collect);
  dialogs.save({}, collect);
  dialogs.message(question, collect);
  dialogs.enqueue("/media/A");
  dialogs.enqueue(true);
  dialogs.enqueue(nlohmann::json::array({"/a", "/b"}));
  // An alert with Ok buttons answers null and leaves the queue as it is.
  dialogs.message(alert, collect);  // an alert takes nothing
  dialogs.save({}, collect);
  dialogs.message(question, collect);
  dialogs.open({}, collect);
  dialogs.open({}, collect);
  const std::string in_page(web::kInPageDialog);
  // Trace: the three calls before anything is queued give kInPageDialog, and the alert gives null.
  // The save takes "/media/A", the question takes true and the first open takes the array; the
  // second open then finds the queue empty.
  EXPECT_EQ(answers, (std::vector<std::string>{in_page, in_page, in_page, "null", R"("/media/A")", "true",
                                               R"(["/a","/b"])", in_page}));
}

// A queued answer nested past the depth limit is refused and queues nothing.
TEST(QueuedAnswers, RefuseNestingPastTheDepthLimit) {
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  web::QueuedDialogs dialogs;
  // enqueue_text parses the text, and nesting this deep is an error that queues nothing, so open
  // still falls back to the page.
  EXPECT_ERR(dialogs.enqueue_text(deep), "recursion limit exceeded");
  std::string answer;
  dialogs.open({}, [&](Result<std::string> result) { answer = result.value_or("error"); });
  EXPECT_EQ(answer, web::kInPageDialog);

  FakeEvents events;
  // QueuedUpdater refuses deep text in the same way and sends its events through the given sink.
  web::QueuedUpdater updater(events);
  EXPECT_ERR(updater.enqueue_text(deep), "recursion limit exceeded");
  // Starting as a different error makes a callback that never ran fail the check below.
  Result<std::string> checked = Err("unanswered");
  updater.check([&](Result<std::string> result) { checked = std::move(result); });
  // With nothing queued, check answers with the kNoUpdater error.
  EXPECT_ERR(checked, std::string(web::kNoUpdater));
}

}  // namespace
}  // namespace velmaris::shell
