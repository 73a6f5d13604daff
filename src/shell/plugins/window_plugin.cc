/*
 * Answers the window plug-in by turning the host's WindowFacts snapshot into JSON. set_title and
 * internal_toggle_maximize act on the WindowControl, and monitor_from_point searches the monitors
 * for a point. Every other name goes to query, which maps each known query to a field, a fixed
 * value or a monitor object; names query does not know are answered as not found. ordered_json
 * keeps keys in insertion order, so objects serialize as width/height, x/y and
 * name/size/position/scaleFactor.
 */
#include <nlohmann/json.hpp>

#include "shell/plugins/plugins.h"

namespace velmaris::shell {
namespace {

using nlohmann::ordered_json;

ordered_json size_json(PhysicalSize size) { return {{"width", size.width}, {"height", size.height}}; }
ordered_json position_json(PhysicalPosition position) { return {{"x", position.x}, {"y", position.y}}; }

ordered_json monitor_json(const MonitorFacts& monitor) {
  return {{"name", monitor.name},
          {"size", size_json(monitor.size)},
          {"position", position_json(monitor.position)},
          {"scaleFactor", monitor.scale_factor}};
}

ordered_json monitor_at(const WindowFacts& facts, std::optional<std::size_t> index) {
  // An absent index and an index past the end of the list both answer JSON null, so an index that
  // outlives its monitor list never reads out of range.
  if (!index || *index >= facts.monitors.size()) return nullptr;
  return monitor_json(facts.monitors[*index]);
}

ordered_json monitor_containing(const WindowFacts& facts, int x, int y) {
  for (const MonitorFacts& monitor : facts.monitors) {
    // Bounds are half-open: for a monitor at x 0 with width 1920, x 1919 is inside and 1920 is
    // not. When monitors overlap, the first match wins.
    if (x >= monitor.position.x && x < monitor.position.x + monitor.size.width && y >= monitor.position.y &&
        y < monitor.position.y + monitor.size.height) {
      return monitor_json(monitor);
    }
  }
  return nullptr;
}

// The answer of a query, or nothing for a name that is not a query.
std::optional<ordered_json> query(std::string_view command, const WindowFacts& facts) {
  if (command == "title") return facts.title;
  if (command == "inner_size") return size_json(facts.inner_size);
  if (command == "outer_size") return size_json(facts.outer_size);
  if (command == "inner_position") return position_json(facts.inner_position);
  if (command == "outer_position") return position_json(facts.outer_position);
  if (command == "scale_factor") return facts.scale_factor;
  if (command == "is_fullscreen") return facts.fullscreen;
  if (command == "is_maximized") return facts.maximized;
  if (command == "is_minimized") return facts.minimized;
  if (command == "is_focused") return facts.focused;
  if (command == "is_visible") return facts.visible;
  // Fixed by the window's configuration.
  if (command == "is_decorated" || command == "is_resizable" || command == "is_maximizable" ||
      command == "is_minimizable" || command == "is_closable" || command == "is_enabled") {
    return true;
  }
  if (command == "is_always_on_top") return false;
  if (command == "theme") return facts.theme;
  // Only the single window labelled main is reported.
  if (command == "get_all_windows") return ordered_json::array({"main"});
  if (command == "cursor_position") return position_json(facts.cursor);
  if (command == "primary_monitor") return monitor_at(facts, facts.primary_monitor);
  if (command == "current_monitor") return monitor_at(facts, facts.current_monitor);
  if (command == "available_monitors") {
    ordered_json monitors = ordered_json::array();
    for (const MonitorFacts& monitor : facts.monitors) monitors.push_back(monitor_json(monitor));
    return monitors;
  }
  return std::nullopt;
}

}  // namespace

void window_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver) {
  WindowControl& window = context.services.window;
  if (command == "set_title") {
    auto title = args.string("value");
    if (!title) return resolver(std::unexpected(title.error()));
    window.set_title(*title);
    return resolver(std::string("null"));
  }
  if (command == "internal_toggle_maximize") {
    window.toggle_maximize();
    return resolver(std::string("null"));
  }
  if (command == "monitor_from_point") {
    // Missing coordinates read as 0, so a call with no arguments asks for the monitor that
    // contains the origin.
    auto x = args.optional_i32("x", 0);
    if (!x) return resolver(std::unexpected(x.error()));
    auto y = args.optional_i32("y", 0);
    if (!y) return resolver(std::unexpected(y.error()));
    return resolver(monitor_containing(window.facts(), *x, *y).dump());
  }
  // facts() is fetched even for an unknown command, before that command is reported as not found.
  if (auto answer = query(command, window.facts())) return resolver(answer->dump());
  resolver(Err(plugin_command_not_found("window", command)));
}

}  // namespace velmaris::shell
