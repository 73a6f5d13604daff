/*
 * Tests the plug-in command access list. acl_admits decides whether a full
 * 'plugin:<name>|<command>' string may run, admitted_plugin_commands lists every admitted name,
 * and split_plugin_command breaks a name into plug-in and command. The expected set is rebuilt
 * here from a per-plug-in list, so any change to the implementation's table shows up as a set
 * difference.
 */
#include "shell/acl.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/plugin_call.h"

namespace velmaris::shell {
namespace {

// The capability's commands, written out per plug-in independently of the
// implementation's table.
std::set<std::string> expected_admitted() {
  const std::vector<std::pair<std::string, std::vector<std::string>>> by_plugin = {
      {"dialog", {"message", "open", "save"}},
      {"shell", {"open"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
      {"process", {"exit", "restart"}},
      {"resources", {"close"}},
      {"event", {"listen", "unlisten", "emit", "emit_to"}},
      {"window",
       {"set_title",
        "available_monitors",
        "current_monitor",
        "cursor_position",
        "get_all_windows",
        "inner_position",
        "inner_size",
        "internal_toggle_maximize",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "scale_factor",
        "theme",
        "title"}},
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version", "shell_version"}},
      {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"fs",
       {"exists", "mkdir", "read", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "scope-app-index", "scope-app-recursive"}},
  };
  // Joins each pair as 'plugin:' + plug-in + '|' + command, giving for example
  // 'plugin:dialog|open'.
  std::set<std::string> names;
  for (const auto& [plugin, commands] : by_plugin) {
    for (const std::string& command : commands) names.insert("plugin:" + plugin + "|" + command);
  }
  return names;
}

// The size check guards the hand-written list: it must hold 109 distinct names. The set comparison
// then catches extra and missing names in both directions, and each expected name must also pass
// acl_admits.
TEST(Acl, AdmitsExactlyTheCapabilitysCommands) {
  const std::set<std::string> expected = expected_admitted();
  ASSERT_EQ(expected.size(), 109u);
  std::set<std::string> actual;
  for (std::string_view name : admitted_plugin_commands()) actual.emplace(name);
  EXPECT_EQ(actual, expected);
  for (const std::string& name : expected) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(acl_admits(name));
  }
}

// The refused names cover unlisted commands of admitted plug-ins, unlisted plug-ins, other letter
// case, a trailing space or newline, missing parts and an extra '|' segment. These cases show that
// matching is exact.
TEST(Acl, RefusesEverythingElse) {
  for (std::string_view name : {
           "plugin:dialog|confirm", "plugin:dialog|ask",   "plugin:window|set_size", "plugin:window|set_position",
           "plugin:window|hide",    "plugin:window|close", "plugin:window|destroy",  "plugin:fs|write_file",
           "plugin:fs|remove",      "plugin:log|log",      "plugin:Dialog|open",     "plugin:dialog|Open",
           "plugin:dialog|open ",   "plugin:dialog|",      "plugin:dialog",          "plugin:",
           "plugin:shell|execute",  "plugin:shell|spawn",  "plugin:dialog|open|x",   "plugin:process|exit\n",
       }) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(acl_admits(name));
  }
  // The refusal text embeds the full command name unchanged.
  EXPECT_EQ(acl_refusal("plugin:window|set_size"), "Command plugin:window|set_size not allowed by ACL");
}

// Splitting cuts at the first '|' after the 'plugin:' prefix. Without a '|' the command is empty,
// and any later '|' characters stay in the command. The prefix check is case-sensitive and needs
// the exact text 'plugin:'.
TEST(Acl, SplitsPluginNames) {
  struct Case {
    std::string_view name, plugin, command;
  };
  for (const Case& c : {Case{"plugin:dialog|open", "dialog", "open"}, Case{"plugin:updater", "updater", ""},
                        Case{"plugin:a|b|c", "a", "b|c"}, Case{"plugin:", "", ""}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(is_plugin_command(c.name));
    const PluginCommandName split = split_plugin_command(c.name);
    EXPECT_EQ(split.plugin, c.plugin);
    EXPECT_EQ(split.command, c.command);
  }
  EXPECT_FALSE(is_plugin_command("plugins:dialog|open"));
  EXPECT_FALSE(is_plugin_command("Plugin:dialog|open"));
  EXPECT_FALSE(is_plugin_command("get_app_info"));
}

}  // namespace
}  // namespace velmaris::shell
