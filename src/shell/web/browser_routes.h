#pragma once

// The routes behind velmaris-web's own forms of the dialog and opener
// plug-ins. The host checks Host/Origin, and the key of those that take it,
// before it calls these.
//
//   GET /browse/places               200 application/json picker_places_json
//   GET /browse/list?path=P[&hidden=1]
//                                    200 application/json: picker_listing_json,
//                                    or {"error": text} when the folder cannot
//                                    be listed (a normal answer for a picker,
//                                    which the browser should not log as a
//                                    failed request)
//   POST /browse/mkdir?path=P&name=N 200 application/json: {"path": the new
//                                    folder} (make_picker_folder), or
//                                    {"error": text} when it was not made
//   GET /file-address?path=P         (key in X-Velmaris-Key) where a tab
//                                    shows a file the opener accepted: 200
//                                    application/json "/file/TOKEN"; for a
//                                    folder it accepted, {"in_page": true}
//                                    (the page shows it in its own folder
//                                    view); 404 for a path it did not accept
//   GET /file/TOKEN                  (no key: a tab sends no header, and its
//                                    address must not hold the key) that
//                                    file, read-only, as it was when
//                                    accepted (BrowserOpener::open_accepted):
//                                    200 with its type, kOpenedFilePolicy and
//                                    no Referer for what it loads, or 404
//                                    text/plain with the reason; a Range
//                                    header is answered as send_file says
//                                    (206 with one range cut at the end, 416
//                                    for one outside the file, 200 whole for
//                                    several), except beside an If-Range
//                                    (an empty one too): this route sends
//                                    no validator, so none matches, and the
//                                    file goes out whole, 200.
//                                    For "Origin: null" (a page in the
//                                    file's sandboxed tab, playing it), the
//                                    answer (200, 206, 416) says
//                                    "Access-Control-Allow-Origin: null",
//                                    without credentials.
//
// Query values are percent-decoded (as encodeURIComponent writes them).

#include <string_view>

#include "core/fs/file_system.h"
#include "shell/web/browser_opener.h"
#include "shell/web/http_message.h"

namespace velmaris::shell::web {

inline constexpr std::string_view kBrowsePrefix = "/browse/";
inline constexpr std::string_view kOpenedFilePrefix = "/file/";
inline constexpr std::string_view kOpenedFileAddressPath = "/file-address";

// Every opened file is its own sandboxed origin: its scripts run, but it can
// reach neither the page's storage nor the server, nor fetch anything.
inline constexpr std::string_view kOpenedFilePolicy = "sandbox allow-scripts; connect-src 'none'";

// True for the picker route that changes something (POST); the others are
// read with GET (or HEAD).
bool is_picker_write_route(std::string_view path);

// `path` is the request's path (under kBrowsePrefix), `target` the whole
// request target with its query. The host has checked the method.
void serve_picker_route(fs::FileSystem& file_system, std::string_view path, std::string_view target,
                        HttpResponse& response);

// `target` as for serve_picker_route.
void serve_opened_file_address(BrowserOpener& opener, std::string_view target, HttpResponse& response);

// `path` is the request's path (under kOpenedFilePrefix); its Range,
// If-Range and Origin headers are read from `request`.
void serve_opened_file(BrowserOpener& opener, std::string_view path, const HttpRequest& request,
                       HttpResponse& response);

}  // namespace velmaris::shell::web
