#include "shell/gtk/gio_opener.h"

#include <gio/gio.h>

namespace velmaris::shell::gtk {
namespace {

constexpr std::string_view kFilePrefix = "file://";

}  // namespace

Result<std::string> launch_uri_for(const std::string& target) {
  if (!target.starts_with(kFilePrefix)) return target;
  // The interface hands files over as "file://" + the plain path, which may
  // hold spaces, "#" or "%" that a URI must escape.
  const std::string path = target.substr(kFilePrefix.size());
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (uri == nullptr) {
    std::string message = error != nullptr ? error->message : "invalid file path";
    g_clear_error(&error);
    return Err(std::move(message));
  }
  std::string result(uri);
  g_free(uri);
  return result;
}

Status GioOpener::open(const std::string& target) {
  auto uri = launch_uri_for(target);
  if (!uri) return std::unexpected(uri.error());
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri->c_str(), nullptr, &error)) {
    std::string message = error != nullptr ? error->message : "cannot open " + *uri;
    g_clear_error(&error);
    return Err(std::move(message));
  }
  return Ok();
}

}  // namespace velmaris::shell::gtk
