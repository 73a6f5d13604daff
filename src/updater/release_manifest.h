#pragma once

// The release manifest the update endpoint serves (JSON):
//   {"version": "0.8.0", "notes": "…", "pub_date": "…",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "…"}}}
// "version" is a semantic version; "notes" and "pub_date" are optional
// strings (null reads as absent). "platforms" and the running platform's entry
// are required only when the version is newer than the running one. The
// package "url" must be https://: the manifest itself is unsigned.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "updater/semver.h"

namespace velmaris::updater {

// The one text for every fault of fetching or reading the manifest.
inline constexpr std::string_view kNoValidRelease = "Could not fetch a valid release JSON from the remote";

struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
  std::string raw_json;  // the manifest as compact JSON
};

// The update `manifest_text` offers over `current` on `platform` (such as
// "linux-x86_64"), or nothing when its version is not newer. Fails with
// kNoValidRelease.
Result<std::optional<Release>> read_release_manifest(std::string_view manifest_text, const SemVer& current,
                                                     std::string_view platform);

// The endpoint with "{{target}}" and "{{arch}}" replaced.
std::string endpoint_url(std::string_view endpoint, std::string_view target, std::string_view arch);

}  // namespace velmaris::updater
