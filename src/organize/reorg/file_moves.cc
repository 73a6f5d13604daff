#include "organize/reorg/file_moves.h"

#include <fmt/format.h>

#include <string_view>

#include "core/fs/move_file.h"
#include "core/fs/temporary_files.h"
#include "core/text/utf8_lossy.h"
#include "organize/folder_spelling.h"

namespace velmaris::organize {
namespace {

// The last component of `source` as a move names it: trailing separators and
// "." components ignored; empty when the path ends in ".." or names the root.
std::string_view final_name(std::string_view source) {
  while (true) {
    while (source.size() > 1 && source.ends_with('/')) source.remove_suffix(1);
    if (source == ".") return {};
    if (source.ends_with("/.")) {
      source.remove_suffix(2);
      if (source.empty()) return {};
      continue;
    }
    break;
  }
  const std::size_t slash = source.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
  if (name == "..") return {};
  return name;
}

// The folder a request's files go to, as the caller named it.
struct AsNamed {
  const std::string& operator()(const std::string& folder) const { return folder; }
};

// The folder as the drive already spells it; the answer for the last folder
// is kept, as a list's requests mostly share one.
class AsSpelt {
 public:
  explicit AsSpelt(fs::FileSystem& file_system) : file_system_(file_system) {}
  const std::string& operator()(const std::string& folder) {
    if (folder != named_ || spelt_.empty()) {
      named_ = folder;
      spelt_ = existing_folder_spelling(file_system_, folder);
    }
    return spelt_;
  }

 private:
  fs::FileSystem& file_system_;
  std::string named_;
  std::string spelt_;
};

template <class Result, class Request, class Folder>
void move_all(fs::FileSystem& file_system, const std::vector<Request>& moves, const MoveTexts& texts,
              std::uint64_t& done, Result& result, Folder&& folder_of) {
  const fs::LeftoverSweep sweep;
  for (const Request& move : moves) {
    std::string error = move_into_folder(file_system, move.source_path, folder_of(move.destination_folder), texts);
    if (error.empty()) {
      ++done;
    } else {
      ++result.failed;
      result.errors.push_back(std::move(error));
    }
  }
}

}  // namespace

std::string move_into_folder(fs::FileSystem& file_system, const std::string& source, const std::string& folder,
                             const MoveTexts& texts) {
  if (!file_system.stat(source)) return fmt::format(fmt::runtime(texts.source_missing), text::utf8_lossy(source));
  if (auto created = file_system.create_folders(folder); !created) {
    return fmt::format(fmt::runtime(texts.cannot_create), text::utf8_lossy(folder), created.error().text);
  }
  const std::string_view name = final_name(source);
  const fs::path target = name.empty() ? fs::path(folder) : fs::path(folder) / name;
  if (file_system.stat(target))
    return fmt::format(fmt::runtime(texts.target_exists), text::utf8_lossy(target.string()));
  if (Status moved = fs::move_file(file_system, source, target); !moved) {
    return fmt::format(fmt::runtime(texts.move_failed), text::utf8_lossy(source), moved.error());
  }
  return {};
}

BulkMoveResult bulk_move_files(fs::FileSystem& file_system, const std::vector<MoveRequest>& moves) {
  BulkMoveResult result;
  move_all(file_system, moves, kBulkMoveTexts, result.moved, result, AsNamed{});
  return result;
}

BatchResult move_scattered_files(fs::FileSystem& file_system, const std::vector<FileMove>& moves) {
  BatchResult result;
  move_all(file_system, moves, kScatteredMoveTexts, result.succeeded, result, AsSpelt(file_system));
  return result;
}

}  // namespace velmaris::organize
