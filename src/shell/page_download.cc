/*
 * Decides which page addresses are downloads and where they land. download_folder picks the folder
 * and download_file_name reduces the page's suggestion to a plain name. place_download moves the
 * finished temporary file in, trying numbered_file_name variants until a name is free.
 */
#include "shell/page_download.h"

#include <fmt/format.h>

#include <cerrno>

#include "core/data_dir.h"
#include "core/fs/rename_without_replacing.h"

namespace velmaris::shell {
namespace {

// Past this many names taken, something else is wrong with the folder.
constexpr unsigned kMostNumberedNames = 10'000;

}  // namespace

bool is_page_download(std::string_view uri, std::string_view origin) {
  if (uri.starts_with("data:")) return true;
  if (!uri.starts_with("blob:")) return false;
  uri.remove_prefix(5);
  return uri.starts_with(origin) && uri.substr(origin.size()).starts_with("/");
}

std::filesystem::path download_folder(const char* desktop_download_dir) {
  if (desktop_download_dir != nullptr) {
    const std::filesystem::path folder(desktop_download_dir);
    if (folder.is_absolute()) return folder;
  }
  return home_dir() / "Downloads";
}

std::string download_file_name(std::string_view suggested) {
  // Only the text after the last "/" is kept, so "a/b/.." leaves "..", which then falls back to
  // "download".
  if (const std::size_t slash = suggested.rfind('/'); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  std::string name;
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    name.push_back(c);
  }
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::string numbered_file_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  std::size_t dot = name.rfind('.');
  // A leading dot belongs to the name, not to an extension; "archive.tar.gz" with 3 gives
  // "archive.tar (3).gz".
  if (dot == std::string_view::npos || dot == 0) dot = name.size();
  return fmt::format("{} ({}){}", name.substr(0, dot), n, name.substr(dot));
}

Result<std::filesystem::path> place_download(fs::FileSystem& file_system, const std::filesystem::path& temporary,
                                             const std::filesystem::path& folder, std::string_view name) {
  // Up to 10,001 names are tried, n = 0 first; only EEXIST moves on to the next number, and any
  // other failure is returned at once.
  for (unsigned n = 0; n <= kMostNumberedNames; ++n) {
    std::filesystem::path target = folder / numbered_file_name(name, n);
    fs::FsStatus moved = fs::rename_without_replacing(file_system, temporary, target);
    if (moved) return target;
    if (moved.error_code() != EEXIST) return Err(moved.error().text);
  }
  return Err(fs::fs_error(EEXIST).error().text);
}

}  // namespace velmaris::shell
