#pragma once

// FileActionResult: what happened to one file that a quarantine, a restore or
// a deletion was asked to act on.

#include <string>
#include <utility>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct FileActionResult {
  bool success = false;
  std::string message;  // one sentence for the user
  std::string path;     // the file's new path after a move, else the path given
  friend bool operator==(const FileActionResult&, const FileActionResult&) = default;
};
VELMARIS_RECORD(FileActionResult, success, message, path);

}  // namespace velmaris

namespace velmaris::corrupt {

// One result per path, in the order given: `act(path)` for each path in turn,
// an error text becoming {false, the text, the path}. One path's failure
// never stops the others.
template <class Act>
std::vector<FileActionResult> act_on_each(const std::vector<std::string>& paths, Act&& act) {
  std::vector<FileActionResult> results;
  results.reserve(paths.size());
  for (const std::string& path : paths) {
    Result<FileActionResult> result = act(path);
    if (result) {
      results.push_back(std::move(*result));
    } else {
      results.push_back(FileActionResult{false, std::move(result.error()), path});
    }
  }
  return results;
}

}  // namespace velmaris::corrupt
