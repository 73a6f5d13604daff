/*
 * Tests that a command name is a plugin command when it begins with the case-sensitive prefix
 * "plugin:", and that its plugin name is the text after that prefix, up to the first "|" or the
 * end. reject_unknown_plugin answers through its callback before it returns, with an error that
 * names the plugin.
 */
#include "shell/plugin_call.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::shell {
namespace {

TEST(PluginCallTest, RecognisesPluginNamesAndTheirPluginName) {
  struct Case {
    std::string_view name;
    bool plugin;
    std::string_view plugin_name;
  };
  const Case cases[] = {
      {"plugin:dialog|message", true, "dialog"},
      {"plugin:fs|read_file", true, "fs"},
      {"plugin:updater", true, "updater"},
      {"plugin:a|b|c", true, "a"},
      {"plugin:|open", true, ""},
      {"plugin:", true, ""},
      {"Plugin:dialog|message", false, ""},
      {"get_app_info", false, ""},
      {"plugin", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_plugin_command(c.name), c.plugin);
    if (c.plugin) {
      // plugin_name_of is checked only for names that is_plugin_command accepts; an empty plugin
      // name is still a plugin command.
      EXPECT_EQ(plugin_name_of(c.name), c.plugin_name);
    }
  }
}

TEST(PluginCallTest, UnknownPluginIsRejectedWithItsName) {
  std::optional<Result<std::string>> answer;
  reject_unknown_plugin("plugin:dialog|message", ipc::JsonArgs{"{}"},
                        [&](Result<std::string> result) { answer = std::move(result); });
  // The answer is present as soon as the call returns, so the rejection is given synchronously.
  ASSERT_TRUE(answer.has_value());
  EXPECT_ERR(*answer, "plugin dialog not found");
}

}  // namespace
}  // namespace velmaris::shell
