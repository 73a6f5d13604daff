#pragma once

// The opener of velmaris-web. The desktop hands an admitted target to the
// desktop's default handler; here the page opens it in a new browser tab once
// the call is answered, so this side only decides what a tab can show and
// remembers which local files the /file route may serve: exactly those that
// an accepted opener call named, read-only.
//
// Thread-safe.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/fs/file.h"
#include "core/fs/file_system.h"
#include "core/result.h"
#include "shell/plugins/services.h"

namespace velmaris::shell::web {

// A local file opened read-only for one response.
struct ServedFile {
  fs::File file;
  std::uint64_t size = 0;
  std::string content_type;  // content_type_for(name)
  std::string name;          // the last component of the path
};

// The Content-Type a browser tab gets for a file of this name, by its
// extension (case-insensitive): HTML, text, JSON, CSV, XML, PDF, the common
// image, audio and video types; "application/octet-stream" for the rest.
std::string content_type_for(std::string_view file_name);

class BrowserOpener final : public SystemOpener {
 public:
  // REQUIRES: `file_system` outlives the opener.
  explicit BrowserOpener(fs::FileSystem& file_system);

  // Called after the opener rule admitted `target`. Ok for "http://",
  // "https://" and "mailto:" targets, and for "file://" followed by the path
  // of a regular file (a symlink to one counts), which the /file route serves
  // from then on. A file path that names nothing (a dangling link too) fails
  // with "No such file: {path}"; anything else (a folder, "tel:") fails with
  // opener_refusal().
  Status open(const std::string& target) override;

  // The file at `path` opened read-only, when open() accepted "file://" +
  // `path` before. Fails with "Not Found" for any other path, and with the
  // system's description ("No such file or directory") or "Not a regular
  // file" when the path no longer names a readable regular file. Never blocks
  // on a FIFO and never writes.
  Result<ServedFile> open_accepted(std::string_view path);

 private:
  fs::FileSystem& file_system_;
  std::mutex mutex_;
  std::set<std::string, std::less<>> accepted_files_;
};

}  // namespace velmaris::shell::web
