#include "organize/reorg/file_moves.h"

#include <fmt/format.h>

#include <span>
#include <string_view>

#include "core/fs/move_file.h"
#include "core/fs/temporary_files.h"
#include "core/text/utf8_lossy.h"
#include "organize/folder_spelling.h"
#include "organize/karaoke_pairs.h"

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

// The folder as the drive already spells it (each parent listed once for
// the whole list); the answer for the last folder is kept, as a list's
// requests mostly share one.
class AsSpelt {
 public:
  explicit AsSpelt(fs::FileSystem& file_system) : speller_(file_system) {}
  const std::string& operator()(const std::string& folder) {
    if (folder != named_ || spelt_.empty()) {
      named_ = folder;
      spelt_ = speller_.spelt(folder);
    }
    return spelt_;
  }

 private:
  FolderSpeller speller_;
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

// move_scattered_files' requests that carry the halves of one MP3+G pair
// (judged on the sources' paths and names) to one folder, as named.
TracksToMove scattered_tracks(const std::vector<FileMove>& moves) {
  return find_tracks_to_move(moves.size(), [&moves](std::size_t i) {
    const FileMove& move = moves[i];
    return FileToMove{move.source_path, final_name(move.source_path), move.destination_folder};
  });
}

// Moves the halves `members` of one track into `folder`, all or none: every
// source is looked at, the folder made and every target looked at before the
// first move, and a move that fails puts the halves already moved back. A
// half that is refused fails with its own message; the others with the first
// message of the track. `messages` is indexed like the requests.
void move_track(fs::FileSystem& file_system, const std::vector<FileMove>& moves, std::span<const std::size_t> members,
                const std::string& folder, std::vector<std::string>& messages) {
  const MoveTexts& texts = kScatteredMoveTexts;
  std::string first;  // the track's first refusal
  auto refuse = [&](std::size_t member, std::string message) {
    if (first.empty()) first = message;
    messages[member] = std::move(message);
  };
  for (std::size_t member : members) {
    const std::string& source = moves[member].source_path;
    if (!file_system.stat(source))
      refuse(member, fmt::format(fmt::runtime(texts.source_missing), text::utf8_lossy(source)));
  }
  if (first.empty()) {
    if (auto created = file_system.create_folders(folder); !created) {
      for (std::size_t member : members) {
        refuse(member, fmt::format(fmt::runtime(texts.cannot_create), text::utf8_lossy(folder), created.error().text));
      }
    }
  }
  if (first.empty()) {
    for (std::size_t member : members) {
      const fs::path target = fs::path(folder) / final_name(moves[member].source_path);
      if (file_system.stat(target)) {
        refuse(member, fmt::format(fmt::runtime(texts.target_exists), text::utf8_lossy(target.string())));
      }
    }
  }
  if (!first.empty()) {
    for (std::size_t member : members) {
      if (messages[member].empty()) messages[member] = first;
    }
    return;
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string& source = moves[members[i]].source_path;
    Status moved = fs::move_file(file_system, source, fs::path(folder) / final_name(source));
    if (moved) continue;
    refuse(members[i], fmt::format(fmt::runtime(texts.move_failed), text::utf8_lossy(source), moved.error()));
    // The halves moved so far go back (one that cannot stays moved, and
    // counts as carried out); the later ones are not tried.
    for (std::size_t back = 0; back < i; ++back) {
      const std::string& moved_source = moves[members[back]].source_path;
      if (fs::move_file(file_system, fs::path(folder) / final_name(moved_source), moved_source)) {
        messages[members[back]] = first;
      }
    }
    for (std::size_t later = i + 1; later < members.size(); ++later) messages[members[later]] = first;
    return;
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
  const TracksToMove tracks = scattered_tracks(moves);
  const fs::LeftoverSweep sweep;
  AsSpelt folder_of(file_system);
  std::vector<std::string> messages(moves.size());
  std::vector<bool> handled(moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (handled[i]) continue;
    const std::string& folder = folder_of(moves[i].destination_folder);
    const std::span<const std::size_t> track = tracks.of(i);
    if (track.empty()) {
      messages[i] = move_into_folder(file_system, moves[i].source_path, folder, kScatteredMoveTexts);
      continue;
    }
    move_track(file_system, moves, track, folder, messages);
    for (std::size_t member : track) handled[member] = true;
  }
  BatchResult result;
  for (std::string& message : messages) {
    if (message.empty()) {
      ++result.succeeded;
    } else {
      ++result.failed;
      result.errors.push_back(std::move(message));
    }
  }
  return result;
}

}  // namespace velmaris::organize
