#include "core/fs/temporary_name.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include <fmt/format.h>

#include "core/text/file_names.h"

namespace velmaris::fs {
namespace {

constexpr std::string_view kMarker = ".velmaris-tmp-";
constexpr std::string_view kDownloadMarker = ".velmaris-download-";
// The random suffix: 64 bits in lower-case hexadecimal, always 16 digits.
constexpr std::size_t kSuffixDigits = 16;
// The part of the target's name kept in the temporary name, so that the whole
// stays well under the 255-byte limit of a name on Linux file systems.
constexpr std::size_t kMaxKeptNameBytes = 200;

std::uint64_t random_suffix() {
  thread_local std::mt19937_64 generator([] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }());
  return generator();
}

std::filesystem::path hidden_sibling(const std::filesystem::path& target, std::string_view marker) {
  const std::string name(text::utf8_prefix(target.filename().native(), kMaxKeptNameBytes));
  return target.parent_path() / fmt::format(".{}{}{:0{}x}", name, marker, random_suffix(), kSuffixDigits);
}

}  // namespace

std::filesystem::path temporary_sibling(const std::filesystem::path& target) { return hidden_sibling(target, kMarker); }

std::filesystem::path download_sibling(const std::filesystem::path& target) {
  return hidden_sibling(target, kDownloadMarker);
}

bool is_temporary_name(const std::filesystem::path& file_name) {
  return is_temporary_file_name(file_name.filename().native());
}

bool is_temporary_file_name(std::string_view name) {
  // "." + at least one byte of the name + marker + suffix.
  if (name.size() < 2 + kMarker.size() + kSuffixDigits || name.front() != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kSuffixDigits);
  const std::string_view marker = name.substr(name.size() - kSuffixDigits - kMarker.size(), kMarker.size());
  return marker == kMarker &&
         std::ranges::all_of(suffix, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool passes_through_temporary_name(std::string_view path_text) {
  // Most paths hold no marker at all: one search settles them.
  if (path_text.find(kMarker) == std::string_view::npos) return false;
  while (!path_text.empty()) {
    const std::size_t slash = path_text.find('/');
    if (is_temporary_file_name(path_text.substr(0, slash))) return true;
    if (slash == std::string_view::npos) break;
    path_text.remove_prefix(slash + 1);
  }
  return false;
}

}  // namespace velmaris::fs
