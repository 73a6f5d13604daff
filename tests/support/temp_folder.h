#pragma once

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes away. Plus small helpers for test fixtures.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace velmaris::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmaris-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }

 private:
  std::filesystem::path path_;
};

// Creates (or replaces) a file with exactly these bytes, creating its folders.
inline void write_test_file(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a file ("" when it cannot be read).
inline std::string read_test_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything below `root`, symlinks not followed: relative path -> "folder",
// "file:{bytes}", "link:{text}" or "other". Compares whole trees in one
// EXPECT_EQ.
inline std::map<std::string, std::string> tree_snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> snapshot;
  if (!std::filesystem::exists(std::filesystem::symlink_status(root))) return snapshot;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const auto relative = it->path().lexically_relative(root).string();
    const auto status = it->symlink_status();
    if (std::filesystem::is_symlink(status)) {
      snapshot[relative] = "link:" + std::filesystem::read_symlink(it->path()).string();
    } else if (std::filesystem::is_directory(status)) {
      snapshot[relative] = "folder";
    } else if (std::filesystem::is_regular_file(status)) {
      snapshot[relative] = "file:" + read_test_file(it->path());
    } else {
      snapshot[relative] = "other";
    }
  }
  return snapshot;
}

// tree_snapshot without the folders: where the files (and links) are.
inline std::map<std::string, std::string> files_snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files = tree_snapshot(root);
  std::erase_if(files, [](const auto& item) { return item.second == "folder"; });
  return files;
}

}  // namespace velmaris::testing
