/*
 * Answers only the exact path "/" with a fixed HTML page, with no extra headers and no brotli
 * stream. Any other path, "/index.html" included, gives nullopt and so a 404.
 */
#include "shell/web/web_asset.h"

namespace velmaris::shell::web {

std::optional<WebAsset> placeholder_page(std::string_view path) {
  if (path != "/") return std::nullopt;
  return WebAsset{
      .content_type = "text/html; charset=utf-8",
      .body = "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Velmaris</title></head>\n"
              "<body><h1>Velmaris</h1></body>\n</html>\n",
      .headers = {},
  };
}

}  // namespace velmaris::shell::web
