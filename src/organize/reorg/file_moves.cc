#include "organize/reorg/file_moves.h"

#include <fmt/format.h>

#include <string_view>

#include "core/fs/move_file.h"
#include "core/fs/temporary_files.h"
#include "core/text/utf8_lossy.h"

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

template <class Result, class Request>
void move_all(fs::FileSystem& file_system, const std::vector<Request>& moves, const MoveTexts& texts,
              std::uint64_t& done, Result& result) {
  const fs::LeftoverSweep sweep;
  for (const Request& move : moves) {
    std::string error = move_into_folder(file_system, move.source_path, move.destination_folder, texts);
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
  move_all(file_system, moves, kBulkMoveTexts, result.moved, result);
  return result;
}

BatchResult move_scattered_files(fs::FileSystem& file_system, const std::vector<FileMove>& moves) {
  BatchResult result;
  move_all(file_system, moves, kScatteredMoveTexts, result.succeeded, result);
  return result;
}

}  // namespace velmaris::organize
