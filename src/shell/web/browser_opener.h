#pragma once

// The opener of velmaris-web. The desktop hands an admitted target to the
// desktop's default handler; here the page opens it in a new browser tab once
// the call is answered, or shows a folder in its own folder view, so this
// side only decides what the page can show and remembers which local files
// the /file route may serve: exactly the files that accepted opener calls
// named, each as it was when accepted, read-only.
//
// Each accepted path gets a token of its own, random and valid for the run:
// the tab's address carries that token, never the run's key, so a page shown
// in the tab that reads its own address learns nothing but the way back to
// the same file.
//
// Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/fs/file.h"
#include "core/fs/file_system.h"
#include "core/result.h"
#include "shell/invoke_key.h"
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

// What open_accepted answers when the accepted path no longer leads to the
// accepted file: another file (or folder) stands there, or a link stands
// where none was.
inline constexpr std::string_view kNotTheOpenedFile = "No longer the file that was opened";

// The length of a file's token: 16 random bytes as lower-case hex digits.
inline constexpr std::size_t kFileTokenLength = 32;

class BrowserOpener final : public SystemOpener {
 public:
  // REQUIRES: `file_system` outlives the opener. `random` is the entropy
  // source of the tokens.
  explicit BrowserOpener(fs::FileSystem& file_system, GetrandomFn random = system_getrandom);

  // Called after the opener rule admitted `target`. Ok for "http://",
  // "https://" and "mailto:" targets; for "file://" followed by the path of a
  // regular file (a symlink to one counts), which the /file route serves from
  // then on: the file it names now, its links followed this once, known by
  // its device and inode; and for "file://" followed by the path of a folder
  // (or a symlink to one), which the page shows itself (nothing is served for
  // it). A path accepted before is accepted afresh, as what it is now (a
  // file's token stays). Fails, naming the target, with:
  //   "No such file: {path}"        a path that names nothing (a dangling link too)
  //   "velmaris-web cannot open {path}: it is neither a file nor a folder"
  //                                 a device, FIFO or socket
  //   "velmaris-web cannot open {path}: {reason}"
  //                                 a path that cannot be followed ("Permission
  //                                 denied", "Too many levels of symbolic links")
  //   "velmaris-web cannot open {target}: it opens web and mail addresses, files and folders"
  //                                 any other target ("tel:")
  // and with fill_random's text when there is no entropy for a token.
  Status open(const std::string& target) override;

  // The token of `path` when open() last accepted "file://" + `path` as a
  // file; nullopt for any other path.
  std::optional<std::string> token_of(std::string_view path);

  // True when open() last accepted "file://" + `path` as a folder.
  bool is_opened_folder(std::string_view path);

  // The file behind `token` opened read-only. Fails with "Not Found" for a
  // token that open() did not give; with the system's description ("No such
  // file or directory", "Permission denied") when the file cannot be
  // reached; with kNotTheOpenedFile when the way to it now holds a link that
  // was not there when it was accepted (or a file where a folder was), or it
  // leads to another file (another device or inode) or to no regular file. Tokens are compared in time that
  // does not depend on where they differ. Never blocks on a FIFO, never
  // follows a link and never writes.
  Result<ServedFile> open_accepted(std::string_view token);

 private:
  struct Accepted {
    std::string token;
    std::string name;     // the last component of the accepted path
    std::string reached;  // the path with its links resolved when accepted
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };

  fs::FileSystem& file_system_;
  const GetrandomFn random_;
  std::mutex mutex_;
  // By the accepted path, as the opener call gave it; a path is in one of
  // the two at most.
  std::map<std::string, Accepted, std::less<>> accepted_files_;
  std::set<std::string, std::less<>> accepted_folders_;
};

}  // namespace velmaris::shell::web
