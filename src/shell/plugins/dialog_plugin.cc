/*
 * Turns the arguments of dialog plug-in calls into MessageRequest and FileRequest values and
 * passes each, with the resolver, to the host's Dialogs. Each reader validates all of its fields
 * before filling the request. The first invalid field decides the error, and no half-filled
 * request reaches a dialog.
 */
#include <utility>

#include "shell/plugins/plugins.h"

namespace velmaris::shell {
namespace {

Result<std::vector<DialogFilter>> read_filters(const PluginArgs& args) {
  auto value = args.value("filters");
  if (!value) return std::unexpected(value.error());
  std::vector<DialogFilter> filters;
  // A null filters value means no filters; any other non-array is refused, naming its JSON type.
  if (value->is_null()) return filters;
  const auto invalid = [&] {
    return Err("invalid args `filters` for command `{}`: invalid type: {}, expected a sequence", args.command(),
               value->type_name());
  };
  if (!value->is_array()) return invalid();
  for (const nlohmann::json& entry : *value) {
    if (!entry.is_object()) return invalid();
    DialogFilter filter;
    // Inside an object entry, a missing or mistyped name or extensions is ignored rather than
    // refused: [{"name":"Text","extensions":["txt",5]}] gives one filter "Text" with the single
    // extension "txt".
    if (auto name = entry.find("name"); name != entry.end() && name->is_string()) filter.name = *name;
    if (auto extensions = entry.find("extensions"); extensions != entry.end() && extensions->is_array()) {
      for (const nlohmann::json& extension : *extensions) {
        if (extension.is_string()) filter.extensions.push_back(extension);
      }
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

Result<FileRequest> read_file_request(const PluginArgs& args) {
  FileRequest request;
  auto title = args.optional_string("title");
  if (!title) return std::unexpected(title.error());
  auto default_path = args.optional_string("defaultPath");
  if (!default_path) return std::unexpected(default_path.error());
  // directory and multiple default to false when absent.
  auto directory = args.optional_bool("directory", false);
  if (!directory) return std::unexpected(directory.error());
  auto multiple = args.optional_bool("multiple", false);
  if (!multiple) return std::unexpected(multiple.error());
  auto filters = read_filters(args);
  if (!filters) return std::unexpected(filters.error());
  request.title = std::move(*title);
  request.default_path = std::move(*default_path);
  request.directory = *directory;
  request.multiple = *multiple;
  request.filters = std::move(*filters);
  return request;
}

Result<MessageRequest> read_message_request(const PluginArgs& args) {
  MessageRequest request;
  auto message = args.string("message");
  if (!message) return std::unexpected(message.error());
  auto title = args.optional_string("title");
  if (!title) return std::unexpected(title.error());
  auto kind = args.optional_string("kind");
  if (!kind) return std::unexpected(kind.error());
  auto buttons = args.optional_string("buttons");
  if (!buttons) return std::unexpected(buttons.error());
  request.message = std::move(*message);
  request.title = std::move(*title);
  // An unknown kind quietly becomes "info", whereas an unknown buttons value below is refused:
  // "Yes" fails with the list of the three accepted variants.
  request.kind = kind->value_or("info");
  if (request.kind != "info" && request.kind != "warning" && request.kind != "error") request.kind = "info";
  request.buttons = buttons->value_or("Ok");
  if (request.buttons != "Ok" && request.buttons != "OkCancel" && request.buttons != "YesNo") {
    return Err(
        "invalid args `buttons` for command `{}`: unknown variant `{}`, expected one of `Ok`, `OkCancel`, "
        "`YesNo`",
        args.command(), request.buttons);
  }
  return request;
}

}  // namespace

void dialog_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver) {
  Dialogs& dialogs = context.services.dialogs;
  if (command == "message") {
    auto request = read_message_request(args);
    if (!request) return resolver(std::unexpected(request.error()));
    // The resolver moves to the dialog, which answers when the user closes it.
    return dialogs.message(std::move(*request), std::move(resolver));
  }
  if (command == "open" || command == "save") {
    auto request = read_file_request(args);
    if (!request) return resolver(std::unexpected(request.error()));
    if (command == "open") return dialogs.open(std::move(*request), std::move(resolver));
    return dialogs.save(std::move(*request), std::move(resolver));
  }
  // Any command other than message, open or save ends here with the dialog plug-in's not-found
  // refusal.
  resolver(Err(plugin_command_not_found("dialog", command)));
}

}  // namespace velmaris::shell
