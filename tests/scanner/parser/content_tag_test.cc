/*
 * Checks content-tag detection against one shared table, in which each case gives a full path, a
 * media type and the expected tag, with the name taken as the path's last component. The
 * per-folder test builds folder facts step by step from the same table, first the root and then
 * each folder below it. It requires that form to agree with the whole-path call, both with the
 * real name and with an empty one. The remaining tests pin the tag texts, the form of the word
 * tables, and the four predicates over a stored media type and tag text.
 */
#include "scanner/parser/content_tag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/parser/content_tag_words.h"

namespace velmaris::scanner {
namespace {

// One row of the detection table; an empty tag means the case expects no tag at all.
struct TagCase {
  std::string path;  // the name is its last component
  MediaType type;
  std::optional<ContentTag> tag;
};

// rfind gives npos when there is no slash, and npos + 1 wraps to 0, so a bare name comes back
// whole; "/d/Song Karaoke.mp3" gives "Song Karaoke.mp3".
std::string last_component(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A function-local static, so the table is built once; the per-folder test copies it before
// appending its own case.
const std::vector<TagCase>& tag_cases() {
  // Among the promo cases, "MV1234-Hits" tags even a readme of type other, while "MV-1234", "MVP"
  // and "MV1234" tag nothing. A karaoke folder above "Promo Only" wins over it, and a clean-edit
  // name inside "Promo Only" tags as a DJ service.
  static const std::vector<TagCase> cases = {
      {"/d/Lady (Clean).mp3", MediaType::kAudio, ContentTag::kDjService},
      {"/d/Lady (Clean).jpg", MediaType::kVisual, std::nullopt},  // rule 1 is for videos and audio
      {"/d/Sunfly Karaoke Vol 3/Band - Song (clean).mp4", MediaType::kMusicVideo, ContentTag::kKaraokeVideo},
      {"/d/Song Karaoke.mp3", MediaType::kAudio, ContentTag::kKaraokeVideo},
      {"/d/SONG KARAFUN.MP4", MediaType::kMusicVideo, ContentTag::kKaraokeVideo},
      {"/d/Sunfly Karaoke/SF001-01.cdg", MediaType::kKaraoke, std::nullopt},
      {"/Volumes/Zoom Karaoke Drive/Pop/Any Song.mp4", MediaType::kMusicVideo, ContentTag::kKaraokeVideo},
      {"/d/Hype (Hype Intro Dirty).mp3", MediaType::kAudio, ContentTag::kDjService},
      {"/d/Track (Trans 128-100).mp3", MediaType::kAudio, ContentTag::kDjService},
      {"/d/Track (transfer).mp3", MediaType::kAudio, std::nullopt},
      {"/d/Track (Transition).mp3", MediaType::kAudio, ContentTag::kDjService},
      {"/d/Artist - Song (BPM Supreme Edit).mp3", MediaType::kAudio, ContentTag::kDjService},
      {"/d/Artist - Song [Ultimix].m4a", MediaType::kOther, std::nullopt},  // other: rule 1 does not apply
      {"/d/MV1234-Hits/clip.mp4", MediaType::kMusicVideo, ContentTag::kPromoPack},
      {"/d/MV1234-Hits/readme.txt", MediaType::kOther, ContentTag::kPromoPack},
      {"/d/MV-1234/clip.mp4", MediaType::kMusicVideo, std::nullopt},
      {"/d/MVP/clip.mp4", MediaType::kMusicVideo, std::nullopt},
      {"/d/MV1234/clip.mp4", MediaType::kMusicVideo, std::nullopt},  // no hyphen after the prefix
      {"/d/Hits HD 2019/clip.mp4", MediaType::kMusicVideo, ContentTag::kPromoPack},
      {"/d/Promo Only/cover.jpg", MediaType::kVisual, ContentTag::kPromoPack},
      {"/d/x/DMV12-Dance.mp4", MediaType::kMusicVideo, ContentTag::kPromoPack},  // the file name is a component
      {"/d/Promo Only/Song (Clean).mp4", MediaType::kMusicVideo, ContentTag::kDjService},  // rule 1 first
      {"/d/Sunfly Karaoke/Promo Only/clip.mp4", MediaType::kMusicVideo, ContentTag::kKaraokeVideo},
      {"/d/plain/clip.mp4", MediaType::kMusicVideo, std::nullopt},
      {"/d/\u00c7a Karaoke.mp3", MediaType::kAudio, ContentTag::kKaraokeVideo},
      {"/d/SUNFLY KARAOKE \u0130/x.mp3", MediaType::kAudio, ContentTag::kKaraokeVideo},
      {"/d/\uFFFD/UV7-set/\uFFFD.mp3", MediaType::kAudio, ContentTag::kPromoPack},
  };
  return cases;
}

// One assertion serves every row, so the trace carries the path to show which row failed.
TEST(DetectContentTagTest, Cases) {
  for (const TagCase& c : tag_cases()) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(detect_content_tag(last_component(c.path), c.path, c.type), c.tag);
  }
}

TEST(DetectContentTagTest, NameThatIsNotUtf8CountsOnlyThroughThePath) {
  // The name is empty, the path keeps the replaced name.
  EXPECT_EQ(detect_content_tag("", "/d/\uFFFD Karaoke.mp3", MediaType::kAudio), std::nullopt);
  // A bare "Karaoke" in the path tags nothing without a name, but the producer words in the path
  // still tag it.
  EXPECT_EQ(detect_content_tag("", "/d/\uFFFD Sunfly Karaoke.mp3", MediaType::kAudio), ContentTag::kKaraokeVideo);
  // "MV1-" sits only in the file's own path component, which the path rule reads like a folder, as
  // in the "DMV12-Dance" case.
  EXPECT_EQ(detect_content_tag("", "/d/MV1-\uFFFD.mp3", MediaType::kAudio), ContentTag::kPromoPack);
}

// The walk's per-folder form must agree with the whole-path rule.
TEST(DetectContentTagTest, PerFolderFactsAgreeWithTheWholePath) {
  // The appended case's expected tag is never read here; only the agreement of the two forms is
  // checked.
  std::vector<TagCase> cases = tag_cases();
  cases.push_back({"/d/\u03a3\u039f\u03a3/Hits.mp3", MediaType::kAudio, std::nullopt});
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.path);
    // Root: the first two components; the rest are folders and the file.
    std::vector<std::string> parts;
    // Starting at 1 skips the leading slash; the last find gives npos, min clamps it to the size,
    // and start then passes the size. "/d/x/a.mp3" splits into "d", "x", "a.mp3".
    std::size_t start = 1;
    while (start <= c.path.size()) {
      const std::size_t end = std::min(c.path.find('/', start), c.path.size());
      parts.push_back(c.path.substr(start, end - start));
      start = end + 1;
    }
    // The root facts come from "/" plus the first part, for example "/d", and each middle part is
    // then added as a child. The bound i + 1 < size stops before the last part, which is the file
    // name.
    FolderTagFacts facts = folder_tag_facts_of_root("/" + parts[0]);
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) facts = folder_tag_facts_of_child(facts, parts[i]);
    const std::string name = parts.back();
    EXPECT_EQ(detect_content_tag_in_folder(facts, name, name, c.type), detect_content_tag(name, c.path, c.type));
    // An empty name with the file's component still given mirrors a name that could not be
    // decoded, and it must match the whole-path call made with an empty name.
    EXPECT_EQ(detect_content_tag_in_folder(facts, "", name, c.type), detect_content_tag("", c.path, c.type));
  }
}

TEST(ContentTagTest, TextsAndWordTables) {
  EXPECT_EQ(content_tag_text(ContentTag::kDjService), "dj_service");
  EXPECT_EQ(content_tag_text(ContentTag::kPromoPack), "promo_pack");
  EXPECT_EQ(content_tag_text(ContentTag::kKaraokeVideo), "karaoke_video");
  // Parsing takes only the exact lower-case texts, so a text of another tag or a capitalised form
  // gives no tag.
  EXPECT_EQ(content_tag_from_text("karaoke_video"), ContentTag::kKaraokeVideo);
  EXPECT_EQ(content_tag_from_text("music_video"), std::nullopt);
  EXPECT_EQ(content_tag_from_text("DJ_SERVICE"), std::nullopt);

  // True only for a non-empty word with no ASCII capital; bytes outside ASCII pass.
  const auto lower_case_only = [](std::string_view word) {
    for (char c : word) {
      if (c >= 'A' && c <= 'Z') return false;
    }
    return !word.empty();
  };
  for (std::string_view word : kDjServiceNames) EXPECT_TRUE(lower_case_only(word)) << word;
  for (std::string_view word : kPromoServiceNames) EXPECT_TRUE(lower_case_only(word)) << word;
  // Producer names are checked only for slashes, not for case.
  for (std::string_view word : kKaraokeProducerNames) EXPECT_EQ(word.find('/'), std::string_view::npos) << word;
}

// The rows show the three tag predicates hold on the exact tag text whatever the media type, as
// "audio" with "promo_pack" shows. A plain music video needs "music_video" with a NULL tag.
TEST(StoredTagPredicatesTest, Cases) {
  struct Case {
    std::string media_type;
    std::optional<std::string> tag;
    bool dj, promo, karaoke, plain;
  };
  const std::vector<Case> cases = {
      {"music_video", std::nullopt, false, false, false, true},
      {"music_video", "dj_service", true, false, false, false},
      {"audio", "promo_pack", false, true, false, false},
      {"music_video", "karaoke_video", false, false, true, false},
      {"audio", std::nullopt, false, false, false, false},
      {"music_video", "Karaoke_Video", false, false, false, false},  // exact texts only
      {"music_video", "", false, false, false, false},               // empty text is not NULL
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media_type + " / " + c.tag.value_or("NULL"));
    // The view points into c.tag, which outlives the checks of this iteration.
    const std::optional<std::string_view> tag = c.tag ? std::optional<std::string_view>(*c.tag) : std::nullopt;
    EXPECT_EQ(matches_dj_service(c.media_type, tag), c.dj);
    EXPECT_EQ(matches_promo_pack(c.media_type, tag), c.promo);
    EXPECT_EQ(matches_karaoke_video(c.media_type, tag), c.karaoke);
    EXPECT_EQ(matches_plain_music_video(c.media_type, tag), c.plain);
  }
}

}  // namespace
}  // namespace velmaris::scanner
