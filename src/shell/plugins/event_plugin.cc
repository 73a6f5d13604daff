/*
 * Checks the event plug-in's arguments and answers its four commands without keeping a listener
 * table. listen hands out a fresh id from the context's shared atomic counter. unlisten only
 * checks its arguments. emit and emit_to pass the payload's compact JSON text to the host's event
 * sink under the checked name. Each branch answers the resolver once: with an argument error, a
 * result, or the not-found text.
 */
#include <fmt/format.h>

#include <algorithm>

#include "shell/plugins/plugins.h"

namespace velmaris::shell {
namespace {

// Event names travel into the page's script and into the event stream's
// "event:" line, so only a plain alphabet is accepted.
bool valid_event_name(std::string_view name) {
  // Empty names are rejected, and the check goes byte by byte, so any non-ASCII byte fails.
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

Result<std::string> read_event_name(const PluginArgs& args) {
  auto name = args.string("event");
  // A missing-key or wrong-type error from PluginArgs is passed on unchanged.
  if (!name) return name;
  if (!valid_event_name(*name)) {
    return Err(
        "invalid args `event` for command `{}`: Event name must include only alphanumeric characters, `-`, "
        "`/`, `:` and `_`.",
        args.command());
  }
  return name;
}

}  // namespace

void event_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver) {
  if (command == "listen") {
    auto name = read_event_name(args);
    if (!name) return resolver(std::unexpected(name.error()));
    auto handler = args.u32("handler");
    if (!handler) return resolver(std::unexpected(handler.error()));
    // fetch_add returns the value from before the increment and the counter starts at 1, so the
    // first listen answers the JSON number text "1".
    return resolver(fmt::format("{}", context.next_event_id.fetch_add(1)));
  }
  if (command == "unlisten") {
    auto name = read_event_name(args);
    if (!name) return resolver(std::unexpected(name.error()));
    auto id = args.u32("eventId");
    if (!id) return resolver(std::unexpected(id.error()));
    return resolver(std::string("null"));
  }
  if (command == "emit" || command == "emit_to") {
    if (command == "emit_to") {
      auto target = args.value("target");
      // The target is only checked for readability: an absent one reads as null and passes, and
      // its value is never used.
      if (!target) return resolver(std::unexpected(target.error()));
    }
    auto name = read_event_name(args);
    if (!name) return resolver(std::unexpected(name.error()));
    auto payload = args.value("payload");
    if (!payload) return resolver(std::unexpected(payload.error()));
    // The page is the only listener there is: every target reaches it.
    context.services.events.emit(*name, payload->dump());
    return resolver(std::string("null"));
  }
  resolver(Err(plugin_command_not_found("event", command)));
}

}  // namespace velmaris::shell
