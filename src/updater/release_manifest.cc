/*
 * Turns the JSON text served by the update endpoint into the release it offers, and builds that
 * endpoint's address from a template. read_release_manifest parses without exceptions and checks
 * the fields every manifest needs. It then compares the version with the running one, and only
 * after that requires the platform entry, so an older or equal manifest needs no platforms at all.
 * Every malformed input maps to the single kNoValidRelease text through invalid().
 */
#include "updater/release_manifest.h"

#include <nlohmann/json.hpp>

namespace velmaris::updater {
namespace {

std::unexpected<std::string> invalid() { return std::unexpected(std::string(kNoValidRelease)); }

// An optional string field: absent or null is nothing; another type fails.
bool optional_string(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The next search starts after the inserted text, so a replacement that itself contains `from`
  // is not replaced again and the loop ends; "a{{arch}}b" with arch "x86_64" gives "ax86_64b".
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

Result<std::optional<Release>> read_release_manifest(std::string_view manifest_text, const SemVer& current,
                                                     std::string_view platform) {
  // Passing false makes a syntax error yield a discarded value rather than throw, which the next
  // check tests.
  nlohmann::json manifest = nlohmann::json::parse(manifest_text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return invalid();
  const auto version_field = manifest.find("version");
  if (version_field == manifest.end() || !version_field->is_string()) return invalid();
  Release release;
  release.version = version_field->get<std::string>();
  const std::optional<SemVer> version = parse_semver(release.version);
  if (!version) return invalid();
  if (!optional_string(manifest, "notes", release.notes) || !optional_string(manifest, "pub_date", release.pub_date)) {
    return invalid();
  }
  // An equal or older version is not an error: the result is an empty optional, and "platforms" is
  // never looked at.
  if (compare_semver(*version, current) <= 0) return std::optional<Release>();

  const auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) return invalid();
  const auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object()) return invalid();
  const auto url = entry->find("url");
  const auto signature = entry->find("signature");
  if (url == entry->end() || !url->is_string() || signature == entry->end() || !signature->is_string()) {
    return invalid();
  }
  release.url = url->get<std::string>();
  release.signature = signature->get<std::string>();
  if (!release.url.starts_with("https://")) return invalid();
  // dump() with no indent gives the compact form of the whole parsed manifest, not only the fields
  // kept above.
  release.raw_json = manifest.dump();
  return std::optional<Release>(std::move(release));
}

std::string endpoint_url(std::string_view endpoint, std::string_view target, std::string_view arch) {
  std::string url(endpoint);
  replace_all(url, "{{target}}", target);
  replace_all(url, "{{arch}}", arch);
  return url;
}

}  // namespace velmaris::updater
