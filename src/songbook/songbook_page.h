#pragma once

// The karaoke songbook as one self-contained HTML page: every entry listed
// by artist under letter headings, with live search, letter navigation and
// quick-search cards. The style and the script are inline; the page loads
// nothing, so it works from a file:// address with no network.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "songbook/songbook_entries.h"

namespace velmaris::songbook {

// The host's details as typed; any of them may be empty.
struct SongbookBranding {
  std::string company_name;
  std::string phone;
  std::string website;
};

// The address of the product's web site in the credit of an unbranded page.
inline constexpr std::string_view kProductSiteAddress = "https://velmaris.app";
inline constexpr std::string_view kProductSiteText = "velmaris.app";

// The group of an artist: its first character, upper-cased when it is an
// ASCII letter, as it is when it is any other letter; "#" for anything else
// and for an empty artist.
std::string letter_key(std::string_view artist);

// How many different artist texts `entries` hold (compared exactly).
std::uint64_t count_distinct_artists(const std::vector<SongbookEntry>& entries);

// The page for `entries` (in songbook order). Branded when the company name
// is non-empty and its lower-case form is not "velmaris". Every text of the
// branding and of the entries goes through html_escape. The web site is a
// link only when it begins with "http://" or "https://" (in any letter case);
// anything else is shown as plain text, so no other kind of address (such as
// "javascript:") ever becomes a link.
std::string render_songbook_page(const std::vector<SongbookEntry>& entries, const SongbookBranding& branding);

// The same page handed to `write` in pieces of about a mebibyte, in order,
// so that a large songbook is never held whole. Stops at the first failure
// of `write` and returns it.
[[nodiscard]] Status write_songbook_page(const std::vector<SongbookEntry>& entries, const SongbookBranding& branding,
                                         const std::function<Status(std::string_view)>& write);

}  // namespace velmaris::songbook
