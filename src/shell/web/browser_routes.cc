/*
 * Dispatches the picker, file-address and opened-file routes to the file system and the opener,
 * and writes each answer into the given HttpResponse through send_identity or send_file. Picker
 * routes read their parameters with query_value. They report listing and folder-making failures as
 * status 200 JSON with an "error" field, not as an error status. Opened-file answers add headers
 * that keep the file in a sandboxed origin. They pass the Range header on to send_file only when
 * no If-Range is present.
 */
#include "shell/web/browser_routes.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "shell/web/percent_encoding.h"
#include "shell/web/picker_listing.h"
#include "shell/web/request_target.h"
#include "shell/web/response_body.h"

namespace velmaris::shell::web {
namespace {

constexpr std::string_view kJsonType = "application/json";

constexpr std::string_view kMakeFolderRoute = "mkdir";

// nlohmann escapes the text, so quotes or control characters in a file system message cannot break
// the JSON object.
std::string listing_error_json(const std::string& error) { return nlohmann::json{{"error", error}}.dump(); }

}  // namespace

bool is_picker_write_route(std::string_view path) {
  // The whole remainder after the prefix must equal the route name, so "/browse/mkdirs" and
  // "/browse/mkdir/x" give false.
  return path.starts_with(kBrowsePrefix) && path.substr(kBrowsePrefix.size()) == kMakeFolderRoute;
}

void serve_picker_route(fs::FileSystem& file_system, std::string_view path, std::string_view target,
                        HttpResponse& response) {
  // The caller routes only paths under kBrowsePrefix here, so this leaves just the route name,
  // e.g. "list" for "/browse/list".
  const std::string_view route = path.substr(kBrowsePrefix.size());
  if (route == "places") return send_identity(response, 200, picker_places_json(picker_places(file_system)), kJsonType);
  // Only "list" and "mkdir" get past here, and both need a path parameter.
  if (route != "list" && route != kMakeFolderRoute) return send_identity(response, 404, "Not Found", kTextType);
  const std::optional<std::string> folder = query_value(target, "path");
  // A missing path parameter gets the same shape of answer as a folder that cannot be listed,
  // still with status 200.
  if (!folder) return send_identity(response, 200, listing_error_json("Not an absolute path"), kJsonType);
  if (route == kMakeFolderRoute) {
    // An absent name is passed as an empty string, which leaves make_picker_folder to accept or
    // refuse it.
    Result<std::string> made = make_picker_folder(file_system, *folder, query_value(target, "name").value_or(""));
    if (!made) return send_identity(response, 200, listing_error_json(made.error()), kJsonType);
    return send_identity(response, 200, picker_folder_json(*made), kJsonType);
  }
  // Only the exact value "1" shows hidden entries; a missing parameter compares unequal, and so
  // does "true".
  const bool show_hidden = query_value(target, "hidden") == "1";
  Result<PickerListing> listing = list_picker_folder(file_system, *folder, show_hidden);
  if (!listing) return send_identity(response, 200, listing_error_json(listing.error()), kJsonType);
  send_identity(response, 200, picker_listing_json(*listing), kJsonType);
}

void serve_opened_file_address(BrowserOpener& opener, std::string_view target, HttpResponse& response) {
  const std::optional<std::string> path = query_value(target, "path");
  // token_of is asked only when a path was given; otherwise token stays empty and the route falls
  // through to 404 below.
  const std::optional<std::string> token = path ? opener.token_of(*path) : std::nullopt;
  if (token) {
    // Serializing a std::string yields a quoted, escaped JSON string literal such as "/file/abc".
    return send_identity(response, 200, nlohmann::json(std::string(kOpenedFilePrefix) + *token).dump(), kJsonType);
  }
  // An accepted folder has no token, and this check tells it apart from an unknown path, which
  // gets 404.
  if (path && opener.is_opened_folder(*path)) return send_identity(response, 200, R"({"in_page":true})", kJsonType);
  send_identity(response, 404, "Not Found", kTextType);
}

void serve_opened_file(BrowserOpener& opener, std::string_view path, const HttpRequest& request,
                       HttpResponse& response) {
  // Strips "/file/" so that open_accepted receives only the token.
  Result<ServedFile> served = opener.open_accepted(path.substr(kOpenedFilePrefix.size()));
  if (!served) return send_identity(response, 404, served.error(), kTextType);
  // Only the literal origin "null" is echoed; any other Origin gets no Access-Control-Allow-Origin
  // header.
  if (request.value("Origin") == "null") response.set_header("Access-Control-Allow-Origin", "null");
  response.set_header("Content-Security-Policy", std::string(kOpenedFilePolicy));
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_header("Cache-Control", "no-store");
  // The filename* form with percent-encoding lets non-ASCII characters and quotes in the name pass
  // through the header.
  response.set_header("Content-Disposition", "inline; filename*=UTF-8''" + encode_uri_component(served->name));
  // No validator is sent, so no If-Range matches, an empty one included.
  const std::string range = request.has("If-Range") ? "" : request.value("Range");
  // FileBody holds the file through a shared pointer, because the body is read after this function
  // returns, as the client takes the bytes.
  send_file(response, std::make_shared<fs::File>(std::move(served->file)), served->size, range, served->content_type);
}

}  // namespace velmaris::shell::web
