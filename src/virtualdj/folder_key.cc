/*
 * Splits a path at slashes, keeping only its first three non-empty pieces, and picks the folder
 * key from how many there are and what the first one is.
 */
#include "virtualdj/folder_key.h"

#include <array>
#include <cstddef>

namespace velmaris::virtualdj {

std::string folder_key(std::string_view path) {
  // Only the first three pieces and whether there are more decide the key.
  std::array<std::string_view, 3> pieces;
  std::size_t count = 0;
  std::size_t position = 0;
  while (count < pieces.size() && position < path.size()) {
    const std::size_t slash = path.find('/', position);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    // Skips the empty piece that a leading or doubled slash leaves.
    if (end > position) pieces[count++] = path.substr(position, end - position);
    position = end + 1;
  }
  if (count == 3 && pieces[0] == "Volumes") return std::string(pieces[2]);
  if (count >= 2) return std::string(pieces[0]);
  if (count == 1) return path.starts_with('/') ? "/" : "";
  return "(root)";
}

}  // namespace velmaris::virtualdj
