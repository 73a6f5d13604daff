#include "drivehealth/mount_table.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <utility>

namespace velmaris::drivehealth {
namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t end = line.find(' ', start);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    if (stop > start) fields.push_back(line.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

bool parse_number(std::string_view text, std::uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<MountEntry> parse_line(std::string_view line) {
  const std::vector<std::string_view> fields = split_fields(line);
  // id, parent, MAJ:MIN, root, mount point, options, then optional fields up
  // to the separator "-", then type, source and super options.
  if (fields.size() < 10) return std::nullopt;
  std::size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  if (separator + 2 >= fields.size()) return std::nullopt;

  MountEntry entry;
  if (!parse_number(fields[0], entry.id) || !parse_number(fields[1], entry.parent_id)) return std::nullopt;
  const std::string_view device = fields[2];
  const std::size_t colon = device.find(':');
  if (colon == std::string_view::npos || !parse_number(device.substr(0, colon), entry.major) ||
      !parse_number(device.substr(colon + 1), entry.minor)) {
    return std::nullopt;
  }
  entry.mount_point = decode_mount_escapes(fields[4]);
  if (!entry.mount_point.starts_with('/')) return std::nullopt;
  entry.fs_type = decode_mount_escapes(fields[separator + 1]);
  entry.source = decode_mount_escapes(fields[separator + 2]);
  return entry;
}

}  // namespace

std::string decode_mount_escapes(std::string_view field) {
  std::string decoded;
  decoded.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three octal digits of at most 0377 make one byte.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        is_octal(field[i + 2]) && is_octal(field[i + 3])) {
      decoded.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      decoded.push_back(field[i]);
    }
  }
  return decoded;
}

std::vector<MountEntry> parse_mount_info(std::string_view text) {
  std::vector<MountEntry> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (std::optional<MountEntry> entry = parse_line(text.substr(start, end - start))) {
      entries.push_back(std::move(*entry));
    }
    start = end + 1;
  }
  return entries;
}

bool is_path_prefix(std::string_view prefix, std::string_view path) {
  if (!path.starts_with(prefix)) return false;
  if (path.size() == prefix.size() || prefix.ends_with('/')) return true;
  return path[prefix.size()] == '/';
}

std::vector<const MountEntry*> reachable_mounts(const std::vector<MountEntry>& entries) {
  std::unordered_map<std::uint32_t, std::size_t> by_id;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> children;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    by_id.emplace(entries[i].id, i);
    children[entries[i].parent_id].push_back(i);
  }

  // Whether something is mounted over entry i's root: a mount on the same
  // mount point whose parent is entry i.
  const auto stacked_over = [&](std::size_t i) {
    const auto on_top = children.find(entries[i].id);
    if (on_top == children.end()) return false;
    return std::ranges::any_of(on_top->second, [&](std::size_t child) {
      return child != i && entries[child].mount_point == entries[i].mount_point;
    });
  };

  // Whether another mount of entry i's parent covers entry i's mount point:
  // on a folder above it, or on the same point and listed later.
  const auto covered_by_sibling = [&](std::size_t i) {
    const MountEntry& entry = entries[i];
    // Entries whose parent is not listed are no siblings: they hang from
    // different places outside the process's view.
    if (!by_id.contains(entry.parent_id)) return false;
    return std::ranges::any_of(children[entry.parent_id], [&](std::size_t sibling) {
      if (sibling == i) return false;
      const std::string& point = entries[sibling].mount_point;
      return point == entry.mount_point ? sibling > i : is_path_prefix(point, entry.mount_point);
    });
  };

  // Whether a path walk reaches the place where entry i is mounted: no
  // sibling covers it, nor any of its parents. 0 unknown, 1 yes, 2 no; a
  // parent chain that loops is not reached.
  std::vector<int> state(entries.size(), 0);
  const auto place_reached = [&](std::size_t start) {
    std::vector<std::size_t> chain;
    std::size_t i = start;
    int answer = 1;
    for (;;) {
      if (state[i] != 0) {
        answer = state[i];
        break;
      }
      if (std::ranges::find(chain, i) != chain.end() || covered_by_sibling(i)) {
        answer = 2;
        break;
      }
      chain.push_back(i);
      const auto parent = by_id.find(entries[i].parent_id);
      if (parent == by_id.end() || parent->second == i) break;
      i = parent->second;
    }
    for (std::size_t walked : chain) state[walked] = answer;
    if (state[i] == 0) state[i] = answer;
    return answer == 1;
  };

  std::vector<const MountEntry*> result;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (place_reached(i) && !stacked_over(i)) result.push_back(&entries[i]);
  }
  return result;
}

const MountEntry* mount_holding(const std::vector<MountEntry>& entries, std::string_view real_path) {
  const MountEntry* holding = nullptr;
  for (const MountEntry* entry : reachable_mounts(entries)) {
    if (!is_path_prefix(entry->mount_point, real_path)) continue;
    if (holding == nullptr || entry->mount_point.size() > holding->mount_point.size()) holding = entry;
  }
  return holding;
}

}  // namespace velmaris::drivehealth
