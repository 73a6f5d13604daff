/*
 * Tests the path a message takes from the page into the shell. read_bridge_message accepts a JSON
 * object only when its key equals this run's key exactly and it names a command; it turns "args"
 * text into JsonArgs and base64 "bytes" into BytesPayload. The parsed call is then run through a
 * dispatch harness that holds every registered command, showing that argument text reaches
 * commands unchanged. bridge_reply wraps a result as an ok/value or ok/error object, and the page
 * scripts are checked for how they embed the key, the channel and event names.
 */
#include "shell/bridge_message.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/all_commands.h"
#include "ipc/dispatch_harness.h"
#include "shell/page_scripts.h"
#include "support/assert_ok.h"

namespace velmaris::shell {
namespace {

// The message literals below repeat this text verbatim, so any change here must be made in them
// too.
constexpr std::string_view kRunKey = "HelloWorld.-:+=^!/*?&";

TEST(BridgeMessage, ReadsACallThatCarriesThisRunsKey) {
  auto call =
      read_bridge_message(R"({"key":"HelloWorld.-:+=^!/*?&","name":"scan_drive","args":"{\"path\":\"/m\"}"})", kRunKey);
  ASSERT_OK(call);
  EXPECT_EQ(call->name, "scan_drive");
  ASSERT_TRUE(std::holds_alternative<ipc::JsonArgs>(call->args));
  // The args field is a JSON string, so its content arrives as unparsed text.
  EXPECT_EQ(std::get<ipc::JsonArgs>(call->args).text, R"({"path":"/m"})");

  auto without_args = read_bridge_message(R"({"key":"HelloWorld.-:+=^!/*?&","name":"get_app_info"})", kRunKey);
  ASSERT_OK(without_args);
  // A missing args field becomes an empty object.
  EXPECT_EQ(std::get<ipc::JsonArgs>(without_args->args).text, "{}");

  auto bytes = read_bridge_message(R"({"key":"HelloWorld.-:+=^!/*?&","name":"x","bytes":"AAEC/w=="})", kRunKey);
  ASSERT_OK(bytes);
  ASSERT_TRUE(std::holds_alternative<ipc::BytesPayload>(bytes->args));
  // The expected string is built with an explicit length of 4 because it holds a zero byte, which
  // would otherwise end the literal.
  EXPECT_EQ(std::get<ipc::BytesPayload>(bytes->args).bytes, std::string("\x00\x01\x02\xff", 4));
}

// The page's arguments reach the commands as sent: JSON that is not an
// object is refused there, as over velmaris-web.
TEST(BridgeMessage, ArgumentsThatAreNotAnObjectAreRefusedByTheCommand) {
  // harness.call returns an optional answer, which each case requires to be present before its
  // error is checked.
  ipc::testing::DispatchHarness harness;
  commands::register_all_commands(harness.registry());
  const struct {
    const char* args;  // the "args" text as the page posts it, JSON-escaped
    const char* rejection;
  } cases[] = {
      {"[]", "invalid args `limit` for command `get_activity_log`: invalid type: sequence, expected a map"},
      {"null", "invalid args `limit` for command `get_activity_log`: invalid type: null, expected a map"},
      {"42", "invalid args `limit` for command `get_activity_log`: invalid type: integer `42`, expected a map"},
      {R"(\"s\")", "invalid args `limit` for command `get_activity_log`: invalid type: string \"s\", expected a map"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.args);
    // fmt::format needs doubled braces for the JSON braces; the single {} takes the case's
    // already-escaped args text.
    auto call = read_bridge_message(
        fmt::format(R"({{"key":"HelloWorld.-:+=^!/*?&","name":"get_activity_log","args":"{}"}})", test_case.args),
        kRunKey);
    ASSERT_OK(call);
    auto answer = harness.call(call->name, std::move(call->args));
    ASSERT_TRUE(answer.has_value());
    // The JSON type of the args decides the rejection text, since the command expects a map and
    // refuses anything else.
    EXPECT_ERR(*answer, test_case.rejection);
  }
  auto empty = read_bridge_message(R"({"key":"HelloWorld.-:+=^!/*?&","name":"get_activity_log"})", kRunKey);
  ASSERT_OK(empty);
  auto answer = harness.call(empty->name, std::move(empty->args));
  ASSERT_TRUE(answer.has_value());
  // With no args the command receives an empty object and answers an empty list.
  EXPECT_EQ(*answer, "[]");
}

TEST(BridgeMessage, RefusesCallsWithoutThisRunsKey) {
  // A missing or wrong key, a missing name, a non-object and text that is not JSON all give the
  // same error, so the reply does not show which check failed.
  for (std::string_view message : {
           R"({"name":"get_app_info"})",
           R"({"key":"","name":"get_app_info"})",
           R"({"key":"HelloWorld.-:+=^!/*?","name":"get_app_info"})",    // a prefix
           R"({"key":"HelloWorld.-:+=^!/*?&x","name":"get_app_info"})",  // longer
           R"({"key":"helloWorld.-:+=^!/*?&","name":"get_app_info"})",   // another run's
           R"({"key":null,"name":"get_app_info"})",
           R"({"key":"HelloWorld.-:+=^!/*?&"})",  // no name
           R"(["HelloWorld.-:+=^!/*?&","get_app_info"])",
           "not json",
           "",
       }) {
    SCOPED_TRACE(message);
    EXPECT_ERR(read_bridge_message(message, kRunKey), "invalid invoke key");
  }
  // Once the key and name pass, a base64 payload that does not decode gets its own error.
  EXPECT_ERR(read_bridge_message(R"({"key":"HelloWorld.-:+=^!/*?&","name":"x","bytes":"A=B="})", kRunKey),
             "invalid byte payload");
}

TEST(BridgeMessage, RepliesCarryTheValueOrTheTextUnchanged) {
  // A success value is spliced in as raw JSON, not quoted, while an error text is JSON-escaped:
  // its quote becomes \".
  EXPECT_EQ(bridge_reply(std::string(R"({"name":"Velmaris"})")), R"({"ok":true,"value":{"name":"Velmaris"}})");
  EXPECT_EQ(bridge_reply(std::string("null")), R"({"ok":true,"value":null})");
  EXPECT_EQ(bridge_reply(Err("Command x\"y not found")), R"({"ok":false,"error":"Command x\"y not found"})");
}

TEST(PageScripts, BridgeCarriesTheKeyAsAStringLiteral) {
  // Z85 keys hold characters that matter in scripts; the key travels as a
  // JSON string, so none of them can end it.
  const std::string script = compose_bridge_script("ab\"c\\d</script>");
  // The quote and backslash in the key are escaped, so the key stays one string literal.
  EXPECT_NE(script.find(R"(var key = "ab\"c\\d</script>";)"), std::string::npos);
  EXPECT_NE(script.find(R"(os: "linux")"), std::string::npos);
  EXPECT_NE(script.find(R"(window.webkit.messageHandlers["velmaris_ipc"])"), std::string::npos);
  // None of the three placeholder tokens is left after composition.
  EXPECT_EQ(script.find("__VELMARIS_KEY__"), std::string::npos);
  EXPECT_EQ(script.find("__VELMARIS_OS__"), std::string::npos);
  EXPECT_EQ(script.find("__VELMARIS_CHANNEL__"), std::string::npos);
  // The script depends on the key, so each run's key yields a different script.
  EXPECT_NE(compose_bridge_script("k1"), compose_bridge_script("k2"));
}

TEST(PageScripts, EventDeliveryQuotesTheName) {
  // The event name goes in as a quoted string and the payload as a raw JSON value. The && skips
  // the call when the page has not defined its handler.
  EXPECT_EQ(event_delivery_script("scan-progress", R"({"files_scanned":500})"),
            R"(window.__VELMARIS_EVENT__ && window.__VELMARIS_EVENT__("scan-progress", {"files_scanned":500});)");
}

}  // namespace
}  // namespace velmaris::shell
