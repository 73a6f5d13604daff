#pragma once

// Checking for, downloading and installing a new version of the program.
//
//   check     one GET of the release manifest: the update it offers, or none
//   download  streams the package into a new temporary file beside the
//             installed executable while both signatures are checked over
//             the same bytes; the result holds that file
//   install   only for a download that verified: fsync, the installed file's
//             mode, rename over the executable, fsync of the folder
//
// Never touches the installed executable before install: a failed,
// interrupted or mis-signed download removes its temporary file and leaves
// the executable byte for byte as it was. No privileges are sought: an
// unwritable folder (a system-wide install) fails with its OS text before
// anything is downloaded.
//
// Failure texts: check fails with kNoValidRelease for every fault (its
// deadline passing too); download with the texts of minisign.h, the OS text
// of a failed write, or "Download request failed: {reason}" (for a deadline
// passed: "Download request failed: took longer than 439.6 s"); install with
// the OS text.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/atomic_file_writer.h"
#include "core/fs/file_system.h"
#include "core/result.h"
#include "updater/https_client.h"
#include "updater/release_manifest.h"

namespace velmaris::updater {

struct UpdaterSettings {
  std::string endpoint;    // with {{target}} and {{arch}}
  std::string public_key;  // Base64 of a minisign public-key file
  std::string target = "linux";
  std::string arch;
  std::string current_version;
  std::filesystem::path executable;  // the installed program, read at start-up
  std::uint64_t max_manifest_bytes = 1024 * 1024;
  std::uint64_t max_package_bytes = std::uint64_t{1} << 30;
  // The whole GET of the manifest: 30 s, however the server answers.
  Deadline manifest_deadline{.base = std::chrono::seconds(30)};
  // The whole GET of the package: 30 s plus its announced size at 50 KiB/s
  // (400 kbit/s, a slow but working line: a 20 MiB package may take 439.6 s);
  // without an announced size the body must keep up that rate on average.
  Deadline package_deadline{.base = std::chrono::seconds(30), .bytes_per_second = 50 * 1024};
};

// What a download reports as it goes: its length (when the server gave
// one), every chunk's length, and its end.
struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t>)> started;
  std::function<void(std::uint64_t)> progress;
  std::function<void()> finished;
};

// A downloaded package whose signatures verified, waiting in its temporary
// file; dropping it removes the file.
class VerifiedPackage {
 public:
  explicit VerifiedPackage(AtomicFileWriter writer) : writer_(std::move(writer)) {}
  AtomicFileWriter& writer() { return writer_; }

 private:
  AtomicFileWriter writer_;
};

class Updater {
 public:
  // `client` and `file_system` must outlive the updater.
  Updater(UpdaterSettings settings, HttpsClient& client, fs::FileSystem& file_system)
      : settings_(std::move(settings)), client_(client), file_system_(file_system) {}

  const UpdaterSettings& settings() const { return settings_; }

  Result<std::optional<Release>> check();
  Result<VerifiedPackage> download(const Release& release, const DownloadEvents& events);
  Status install(VerifiedPackage package);

 private:
  UpdaterSettings settings_;
  HttpsClient& client_;
  fs::FileSystem& file_system_;
};

}  // namespace velmaris::updater
