#pragma once

// The word tables of the content tags, all lower case, each matched as a
// substring of a lower-cased text.

#include <array>
#include <string_view>

namespace velmaris::scanner {

// KARAOKE_NAME_WORDS: searched in the file name.
inline constexpr std::array<std::string_view, 5> kKaraokeNameWords = {
    "karaoke", "karafun", "karaoke version", "karaoke instrumental", "video_karaoke_with_a_colored_background",
};

// KARAOKE_PRODUCER_NAMES: karaoke producers and labels, searched in the whole
// path. None contains "/", so a match always lies within one component.
inline constexpr std::array<std::string_view, 36> kKaraokeProducerNames = {
    "all hits karaoke",
    "all star karaoke",
    "ameri-sing karaoke",
    "american idol karaoke",
    "american karaoke",
    "australian karaoke",
    "backstage karaoke",
    "big fish christian karaoke",
    "big hits karaoke",
    "bright spark karaoke",
    "chartbuster karaoke",
    "coast to coast karaoke",
    "country karaoke",
    "country starz karaoke",
    "dk karaoke",
    "everbody's karaoke",
    "forever karaoke",
    "gospel karaoke",
    "karaoke bay",
    "karaoke cloud",
    "karaoke entertainment",
    "karaoke party",
    "karaoke star",
    "mr entertainer karaoke",
    "pop hits monthly",
    "power karaoke",
    "singer's dream karaoke",
    "singing machine karaoke",
    "stingray karaoke",
    "sunfly karaoke",
    "super cdg",
    "sweet georgia brown",
    "top hits monthly",
    "top tunes karaoke",
    "zoom karaoke",
    "rap karaoke",
};

// DJ_EDIT_TAGS: edit markers searched in the file name. Some lack their
// closing parenthesis on purpose ("(re-drum" covers "(re-drum intro)"), and
// "(trans " ends in a space.
inline constexpr std::array<std::string_view, 20> kDjEditTags = {
    "(clean)",      "(dirty)",    "(extended)",   "(instrumental)", "(acapella)",    "(remix)",     "(edit)",
    "(radio edit)", "(club mix)", "(quick edit)", "(intro edit)",   "(intro outro)", "(re-drum",    "(redrum",
    "(hype intro",  "(hype edit", "(acap out)",   "(aca out)",      "(trans ",       "(transition",
};

// DJ_SERVICE_NAMES: DJ record pools, edit services and edit series as their
// names appear in the names of their files; searched in the file name.
inline constexpr std::array<std::string_view, 25> kDjServiceNames = {
    "bpm supreme",
    "bpm latino",
    "djcity",
    "dj city",
    "club killers",
    "crack4djs",
    "ultimix",
    "x-mix",
    "heavy hits",
    "digital dj pool",
    "zipdj",
    "franchise record pool",
    "late night record pool",
    "barbangerz",
    "mastermix",
    "funkymix",
    "hot tracks",
    "xtendamix",
    "direct music service",
    "disco mix club",
    "music worx",
    "my mp3 pool",
    "hype jams",
    "dmc commercial collection",
    "dj beatbreaker",
};

// PROMO_SERVICE_NAMES: promotional video services and their series, searched
// in each component of the path.
inline constexpr std::array<std::string_view, 14> kPromoServiceNames = {
    "promo only",  "express video", "dance mix video",  "hits hd",           "country top 20",
    "rock top 20", "urban top 20",  "latin top 20",     "mainstream top 20", "video top 20",
    "danceclub",   "latin video",   "mainstream radio", "urban video",
};

// PROMO_CODE_PREFIXES: release-code prefixes of promotional video series
// ("mv1234-hits").
inline constexpr std::array<std::string_view, 10> kPromoCodePrefixes = {
    "hv", "clv", "cv", "uv", "mv", "dmv", "ev", "alv", "pmv", "urv",
};

}  // namespace velmaris::scanner
