/*
 * Converts content tags to and from their stored texts, detects the tag of a scanned file, and
 * tests stored rows for a tag. detect_content_tag lower-cases the name and the whole path. It
 * applies the karaoke and DJ rules to audio and music videos, then the promo rule to each path
 * component. The folder functions split the same work across a walk. folder_tag_facts_of_root and
 * folder_tag_facts_of_child carry the producer and promo findings down the walk, and
 * detect_content_tag_in_folder adds only the file's own name.
 */
#include "scanner/parser/content_tag.h"

#include <array>
#include <string>

#include "core/text/unicode.h"
#include "core/text/utf8_lossy.h"
#include "scanner/parser/content_tag_words.h"

namespace velmaris {
namespace {

// Ordered as the enum: kDjService 0, kPromoPack 1, kKaraokeVideo 2.
constexpr std::array<std::string_view, 3> kTagTexts = {"dj_service", "promo_pack", "karaoke_video"};

}  // namespace

std::string_view content_tag_text(ContentTag tag) { return kTagTexts[static_cast<std::size_t>(tag)]; }

std::optional<ContentTag> content_tag_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kTagTexts.size(); ++i) {
    if (kTagTexts[i] == text) return static_cast<ContentTag>(i);
  }
  return std::nullopt;
}

}  // namespace velmaris

namespace velmaris::scanner {
namespace {

template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& words) {
  for (std::string_view word : words) {
    // A plain substring search, so a word found inside a longer word also counts.
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

bool is_audio_or_video(MediaType type) { return type == MediaType::kMusicVideo || type == MediaType::kAudio; }

// Rule 2 for one lower-cased component.
bool component_makes_promo(std::string_view component) {
  if (contains_any(component, kPromoServiceNames)) return true;
  for (std::string_view prefix : kPromoCodePrefixes) {
    // For a prefix P, "P7-x" and "P7x-" match, while "P7x" (no hyphen), "Px-1" (no digit next) and
    // "P" alone do not.
    if (!component.starts_with(prefix) || component.size() <= prefix.size()) continue;
    const char next = component[prefix.size()];
    if (next >= '0' && next <= '9' && component.find('-', prefix.size()) != std::string_view::npos) return true;
  }
  return false;
}

bool any_component_makes_promo(std::string_view path) {
  std::size_t start = 0;
  // The `<=` lets the loop reach the part after the last slash; empty components are skipped by
  // end > start. For "/a//b", only "a" and "b" are checked.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Each component is made valid UTF-8 and lower-cased on its own before the promo test.
    if (end > start && component_makes_promo(text::to_lower(text::utf8_lossy(path.substr(start, end - start))))) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Rule 1 without its path part: the words of the lower-cased name.
std::optional<ContentTag> tag_from_name(std::string_view lower_name, bool producer_in_path) {
  // The order sets precedence: a karaoke word or producer wins, so a name that also has a DJ
  // marker is still karaoke_video.
  if (contains_any(lower_name, kKaraokeNameWords)) return ContentTag::kKaraokeVideo;
  if (producer_in_path) return ContentTag::kKaraokeVideo;
  if (contains_any(lower_name, kDjEditTags)) return ContentTag::kDjService;
  if (contains_any(lower_name, kDjServiceNames)) return ContentTag::kDjService;
  return std::nullopt;
}

bool has_tag(std::optional<std::string_view> content_tag, ContentTag tag) {
  return content_tag.has_value() && *content_tag == content_tag_text(tag);
}

}  // namespace

std::optional<ContentTag> detect_content_tag(std::string_view name, std::string_view path, MediaType type) {
  if (is_audio_or_video(type)) {
    // The lowered whole path includes the file name, so a producer name in the name itself counts
    // as well.
    const bool producer_in_path = contains_any(text::to_lower(text::utf8_lossy(path)), kKaraokeProducerNames);
    if (std::optional<ContentTag> tag = tag_from_name(text::to_lower(text::utf8_lossy(name)), producer_in_path)) {
      return tag;
    }
  }
  // Reached for every type outside rule 1, and for audio or video that got no tag from rule 1.
  if (any_component_makes_promo(path)) return ContentTag::kPromoPack;
  return std::nullopt;
}

FolderTagFacts folder_tag_facts_of_root(std::string_view root_path) {
  return {contains_any(text::to_lower(text::utf8_lossy(root_path)), kKaraokeProducerNames),
          any_component_makes_promo(root_path)};
}

FolderTagFacts folder_tag_facts_of_child(const FolderTagFacts& parent, std::string_view name_text) {
  // Lower-casing a path component by component gives the lower case of the
  // whole path: "/" is neither cased nor case-ignorable, so no case rule
  // (the final sigma) looks across it.
  const std::string lower_name = text::to_lower(name_text);
  // Facts are ORed down the walk, so once a folder sets one, every folder below it keeps it.
  return {parent.producer_in_path || contains_any(lower_name, kKaraokeProducerNames),
          parent.promo_in_path || component_makes_promo(lower_name)};
}

std::optional<ContentTag> detect_content_tag_in_folder(const FolderTagFacts& folder, std::string_view name,
                                                       std::string_view name_text, MediaType type) {
  std::string lower_name_text;
  bool lowered = false;
  if (is_audio_or_video(type)) {
    lower_name_text = text::to_lower(name_text);
    lowered = true;
    // The file's own name is checked for a producer as well, because in detect_content_tag the
    // whole path includes it.
    const bool producer_in_path = folder.producer_in_path || contains_any(lower_name_text, kKaraokeProducerNames);
    // The name is its path component unless it is empty (not valid UTF-8).
    std::string lower_name_storage;
    std::string_view lower_name = lower_name_text;
    // When the two differ, the name words are matched against the lowered `name`, while the
    // producer and promo checks keep using name_text.
    if (name != name_text) {
      lower_name_storage = text::to_lower(name);
      lower_name = lower_name_storage;
    }
    if (std::optional<ContentTag> tag = tag_from_name(lower_name, producer_in_path)) return tag;
  }
  if (folder.promo_in_path) return ContentTag::kPromoPack;
  // Lowering is skipped for rule-1 types, which did it above, and for files in a promo folder,
  // which returned early.
  if (!lowered) lower_name_text = text::to_lower(name_text);
  if (component_makes_promo(lower_name_text)) return ContentTag::kPromoPack;
  return std::nullopt;
}

bool matches_dj_service(std::string_view, std::optional<std::string_view> content_tag) {
  return has_tag(content_tag, ContentTag::kDjService);
}

bool matches_promo_pack(std::string_view, std::optional<std::string_view> content_tag) {
  return has_tag(content_tag, ContentTag::kPromoPack);
}

bool matches_karaoke_video(std::string_view, std::optional<std::string_view> content_tag) {
  return has_tag(content_tag, ContentTag::kKaraokeVideo);
}

// media_type must equal "music_video" exactly, and any tag, promo_pack included, excludes the row.
bool matches_plain_music_video(std::string_view media_type, std::optional<std::string_view> content_tag) {
  return media_type == media_type_text(MediaType::kMusicVideo) && !content_tag.has_value();
}

}  // namespace velmaris::scanner
