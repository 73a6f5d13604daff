#pragma once

// Content tags: "karaoke_video" and "dj_service" for music videos and audio
// from words in their names and paths, "promo_pack" for any file below a
// folder of a promotional video service.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json/record.h"
#include "scanner/media_type.h"

namespace velmaris {

enum class ContentTag : std::uint8_t { kDjService, kPromoPack, kKaraokeVideo };
VELMARIS_ENUM_NAMED(ContentTag, (kDjService, "dj_service"), (kPromoPack, "promo_pack"),
                    (kKaraokeVideo, "karaoke_video"));

// "dj_service", "promo_pack", "karaoke_video".
std::string_view content_tag_text(ContentTag tag);

// The tag of one of those texts, nullopt for any other text ("music_video" is
// never a content tag).
std::optional<ContentTag> content_tag_from_text(std::string_view text);

}  // namespace velmaris

namespace velmaris::scanner {

// The tag of a file, by the first rule that holds:
//   1. music videos and audio only, on the lower-cased `name` and `path`:
//      a karaoke word in the name, or a karaoke producer in the path, gives
//      karaoke_video; a DJ edit marker or DJ service name in the name gives
//      dj_service;
//   2. any type: a path component (the root "/" and the file name included)
//      that, lower-cased, contains a promotional service name, or begins with
//      a release-code prefix followed by an ASCII digit and has a hyphen-minus
//      somewhere after the prefix, gives promo_pack.
// `name` is the file's name (empty when it is not valid UTF-8); `path` its
// full path text. Invalid UTF-8 in either reads as U+FFFD.
std::optional<ContentTag> detect_content_tag(std::string_view name, std::string_view path, MediaType type);

// What the path of a folder contributes to the tags of the files in it, so
// that a walk looks at each folder's name once instead of at every file's
// whole path. detect_content_tag_in_folder with the facts of a file's folder
// gives exactly what detect_content_tag gives for its whole path.
struct FolderTagFacts {
  bool producer_in_path = false;  // a karaoke producer name in the path
  bool promo_in_path = false;     // a component that makes promo_pack
};

// The facts of the scanned folder itself, from its path text.
FolderTagFacts folder_tag_facts_of_root(std::string_view root_path);
// The facts of a folder named `name_text` inside a folder with `parent`'s.
FolderTagFacts folder_tag_facts_of_child(const FolderTagFacts& parent, std::string_view name_text);
// The tag of a file in a folder with `folder`'s facts. `name` as for
// detect_content_tag; `name_text` the last component of its path text (the
// name on disk with invalid UTF-8 replaced).
std::optional<ContentTag> detect_content_tag_in_folder(const FolderTagFacts& folder, std::string_view name,
                                                       std::string_view name_text, MediaType type);

// Predicates over a stored media_files row (exact, case-sensitive texts; a
// NULL tag is nullopt and matches none of the first three).
bool matches_dj_service(std::string_view media_type, std::optional<std::string_view> content_tag);
bool matches_promo_pack(std::string_view media_type, std::optional<std::string_view> content_tag);
bool matches_karaoke_video(std::string_view media_type, std::optional<std::string_view> content_tag);
// A music video with no tag at all.
bool matches_plain_music_video(std::string_view media_type, std::optional<std::string_view> content_tag);

}  // namespace velmaris::scanner
