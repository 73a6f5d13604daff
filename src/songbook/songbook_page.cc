/*
 * Builds the songbook as one HTML page, either sent to a writer in pieces or collected into one
 * string. write_songbook_page first works out the counts and the letter groups: group_by_letter
 * sorts entries into buckets by letter_key, keeping their order within each bucket. It then
 * appends the head, header, search bar, letter links, quick-search cards, song sections, footer
 * and script to a single buffer. During the song sections a flush lambda passes the buffer to
 * `write` and empties it whenever it reaches kPieceBytes. The lambda keeps the last status in
 * `written`, which is returned if a write fails. render_songbook_page gives a writer that only
 * appends, so the whole page ends up in one string.
 */
#include "songbook/songbook_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "core/report_format.h"
#include "core/string_interner.h"
#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"

namespace velmaris::songbook {
namespace {

// One quick-search card. The script copies `search` from the card's data-search attribute into the
// search box and runs the search on a click. The three fields go into the page without
// html_escape, unlike every host or entry text.
struct QuickSearchCard {
  std::string_view heading;
  std::string_view description;
  std::string_view search;
};

// Written as they stand: our own texts, not outside input.
constexpr std::array<QuickSearchCard, 6> kCards = {{
    {"🎤 Popular Duets", "Classic duets everyone loves to sing together", "duet"},
    {"🎉 Party Anthems", "Get the crowd on their feet", "party"},
    {"🤠 Country Hits", "Nashville's finest singalongs", "country"},
    {"🎸 Rock Classics", "Stadium rock favorites", "rock"},
    {"🎧 Hip Hop / R&B", "Rhythm and flow", "hip hop"},
    {"✨ Disney / Show Tunes", "Broadway and Disney magic", "disney"},
}};

// Compared with the lower-cased company name in is_branded, so a host named "Velmaris" or
// "VELMARIS" gets the unbranded page with the product credit.
constexpr std::string_view kProductName = "velmaris";

// The header sits above the sticky search bar (z-index 100) but scrolls away:
// a sticky header would cover the search bar (top 0) and the letter bar
// (60 px) below it. A letter section off screen is neither laid out nor
// painted (content-visibility), so a page of 100,000 songs opens and searches
// quickly on a tablet.
constexpr std::string_view kStyle = R"(* { box-sizing: border-box; margin: 0; padding: 0; }
body { background: #000; color: #ece9f5; font-family: 'Inter','SF Pro Display',-apple-system,BlinkMacSystemFont,sans-serif; line-height: 1.4; }
a { color: #3333ff; }
.header { position: relative; z-index: 100; background: linear-gradient(135deg, #0a0a14 0%, #141428 100%); border-bottom: 2px solid #e6e600; padding: 24px 16px 18px; text-align: center; }
.header h1 { color: #e6e600; font-size: 32px; font-weight: 800; letter-spacing: -0.5px; }
.subtitle { color: #6b6b8a; font-size: 13px; letter-spacing: 2px; text-transform: uppercase; margin-top: 2px; }
.contact { font-size: 14px; margin-top: 8px; }
.stats { display: flex; justify-content: center; gap: 40px; margin-top: 14px; }
.stat-value { color: #e6e600; font-size: 24px; font-weight: 800; }
.stat-label { color: #6b6b8a; font-size: 11px; letter-spacing: 1px; text-transform: uppercase; }
.search-wrap { position: sticky; top: 0; z-index: 99; height: 60px; padding: 10px 16px; background: #000; border-bottom: 1px solid #1e1e3c; }
.search-container { position: relative; max-width: 900px; margin: 0 auto; }
.search-icon { position: absolute; left: 14px; top: 50%; transform: translateY(-50%); color: #6b6b8a; pointer-events: none; }
.search-box { width: 100%; height: 40px; padding: 0 120px 0 42px; background: #141428; border: 1px solid #1e1e3c; border-radius: 10px; color: #ece9f5; font-family: inherit; font-size: 16px; outline: none; }
.search-box:focus { border-color: #3333ff; }
.search-box::placeholder { color: #6b6b8a; }
.search-count { position: absolute; right: 14px; top: 50%; transform: translateY(-50%); color: #6b6b8a; font-size: 12px; pointer-events: none; }
.az-nav { position: sticky; top: 60px; z-index: 98; display: flex; flex-wrap: wrap; justify-content: center; gap: 4px; padding: 8px 16px; background: #0a0a14; border-bottom: 1px solid #1e1e3c; }
.az-link { display: inline-flex; align-items: center; justify-content: center; width: 32px; height: 32px; border-radius: 6px; background: #141428; color: #ece9f5; font-size: 14px; font-weight: 700; text-decoration: none; }
.az-link:hover, .az-link:focus { background: #e6e600; color: #000; outline: none; }
.quick-links { max-width: 900px; margin: 24px auto 0; padding: 0 16px; }
.quick-links h3 { color: #e6e600; font-size: 16px; margin-bottom: 12px; }
.category-grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(250px, 1fr)); gap: 12px; }
.category-card { padding: 14px 16px; background: #0a0a14; border: 1px solid #1e1e3c; border-radius: 10px; cursor: pointer; }
.category-card:hover, .category-card:focus { border-color: #3333ff; outline: none; }
.category-card h4 { color: #3333ff; font-size: 15px; margin-bottom: 4px; }
.category-card p { color: #6b6b8a; font-size: 13px; }
.content { max-width: 900px; margin: 0 auto; padding: 8px 16px 16px; }
.letter-section { margin-top: 24px; content-visibility: auto; contain-intrinsic-size: auto 1200px; scroll-margin-top: var(--bars-height, 120px); }
.letter-header { color: #e6e600; font-size: 28px; font-weight: 800; padding-bottom: 6px; margin-bottom: 6px; border-bottom: 1px solid #1e1e3c; }
.song-row { display: grid; grid-template-columns: minmax(120px, 2fr) minmax(120px, 3fr); gap: 16px; padding: 8px 12px; border-bottom: 1px solid #141428; }
.song-row:hover { background: #0a0a14; }
.song-row.hidden { display: none; }
.artist, .title { overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.artist { font-weight: 600; }
.title { color: #6b6b8a; }
.no-results { padding: 48px 16px; color: #6b6b8a; text-align: center; }
.footer { margin-top: 32px; padding: 32px 16px 48px; border-top: 1px solid #1e1e3c; color: #6b6b8a; font-size: 13px; text-align: center; }
.brand { color: #e6e600; font-weight: 700; }
@media (max-width: 640px) {
  .header h1 { font-size: 22px; }
  .song-row { grid-template-columns: 1fr; gap: 2px; }
  .title { padding-left: 12px; }
  .az-link { width: 28px; height: 28px; font-size: 12px; }
  .category-grid { grid-template-columns: 1fr; }
}
)";

// Runs once the page is loaded. All rows are read once; a search compares
// the query with each row's lower-cased texts and touches only the rows
// whose state changes.
constexpr std::string_view kScript = R"(document.addEventListener('DOMContentLoaded', function () {
  var input = document.getElementById('searchInput');
  var count = document.getElementById('searchCount');
  var azNav = document.getElementById('azNav');
  var quickLinks = document.getElementById('quickLinks');
  var content = document.getElementById('songContent');
  var noResults = document.getElementById('noResults');
  var total = 0;
  var groups = Array.prototype.map.call(document.querySelectorAll('.letter-section'), function (section) {
    var rows = Array.prototype.slice.call(section.querySelectorAll('.song-row'));
    total += rows.length;
    return {
      section: section,
      rows: rows,
      artists: rows.map(function (row) { return row.getAttribute('data-artist') || ''; }),
      titles: rows.map(function (row) { return row.getAttribute('data-title') || ''; }),
      shown: rows.map(function () { return true; })
    };
  });
  var timer = null;

  // A letter link scrolls its section (the link's target) to just below the
  // sticky search and letter bars. The letter bar wraps on a narrow window,
  // so the margin is their measured height, measured again whenever their
  // size changes (a hidden letter bar keeps the last margin).
  var searchBar = document.querySelector('.search-wrap');
  function fitScrollMargin() {
    if (azNav.offsetHeight === 0) return;
    var height = searchBar.offsetHeight + azNav.offsetHeight + 8;
    document.documentElement.style.setProperty('--bars-height', height + 'px');
  }
  fitScrollMargin();
  if (typeof ResizeObserver === 'function') {
    var watcher = new ResizeObserver(fitScrollMargin);
    watcher.observe(searchBar);
    watcher.observe(azNav);
  } else {
    window.addEventListener('resize', fitScrollMargin);
  }

  function show(element, visible) {
    element.style.display = visible ? '' : 'none';
  }

  function search() {
    clearTimeout(timer);
    timer = null;
    var query = input.value.trim().toLowerCase();
    var shown = 0;
    groups.forEach(function (group) {
      var inGroup = 0;
      for (var i = 0; i < group.rows.length; i++) {
        var match = query === '' || group.artists[i].indexOf(query) !== -1 || group.titles[i].indexOf(query) !== -1;
        if (match !== group.shown[i]) {
          group.rows[i].classList.toggle('hidden', !match);
          group.shown[i] = match;
        }
        if (match) inGroup++;
      }
      show(group.section, inGroup > 0);
      shown += inGroup;
    });
    if (query === '') {
      show(quickLinks, true);
      show(azNav, true);
      show(content, true);
      show(noResults, false);
      count.textContent = '';
      return;
    }
    show(quickLinks, false);
    count.textContent = shown + ' of ' + total + ' songs';
    show(noResults, shown === 0);
    show(content, shown > 0);
    show(azNav, shown > 0);
  }

  input.addEventListener('input', function () {
    clearTimeout(timer);
    timer = setTimeout(search, 150);
  });

  Array.prototype.forEach.call(document.querySelectorAll('.category-card'), function (card) {
    card.addEventListener('click', function () {
      input.value = card.getAttribute('data-search') || '';
      search();
      input.focus();
    });
  });

  document.addEventListener('keydown', function (event) {
    if (event.key === '/' && document.activeElement !== input) {
      event.preventDefault();
      input.focus();
    } else if (event.key === 'Escape') {
      input.value = '';
      search();
      input.blur();
    }
  });
});
)";

bool starts_with_ascii_caseless(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The raw web site is checked here, but the page shows the escaped form, so the decision about
// making a link never depends on the escaping.
bool is_web_address(std::string_view website) {
  return starts_with_ascii_caseless(website, "http://") || starts_with_ascii_caseless(website, "https://");
}

// Example: an empty name is unbranded; "Velmaris" lower-cases to kProductName and is unbranded
// too; "Star Bar" is branded.
bool is_branded(const SongbookBranding& branding) {
  return !branding.company_name.empty() && text::to_lower(branding.company_name) != kProductName;
}

// The phone and the web site, each when given, in the header.
std::string contact_line(const SongbookBranding& branding) {
  // Parts are joined by the separator only when there are two of them; with no parts the result is
  // empty, and the caller then writes no contact paragraph.
  std::vector<std::string> parts;
  if (!branding.phone.empty()) parts.push_back(html_escape(branding.phone));
  if (!branding.website.empty()) {
    const std::string site = html_escape(branding.website);
    // The same escaped site text fills both the href and the link text (both {0}). Any other site,
    // such as one without a scheme, stays plain text.
    parts.push_back(
        is_web_address(branding.website) ? fmt::format(R"(<a href="{0}" style="color:#3333ff">{0}</a>)", site) : site);
  }
  if (parts.empty()) return {};
  return fmt::format(R"(<p class="contact">{}</p>)", fmt::join(parts, " &nbsp;|&nbsp; "));
}

// `key` is the letter_key of the group's first entry, used for the heading, the section id and the
// letter link. `entries` points into the caller's vector, which must outlive the groups; here that
// holds only within write_songbook_page.
struct LetterGroup {
  std::string key;
  std::vector<const SongbookEntry*> entries;
};

// The groups in the order of their key's code point ("#" before "A").
std::vector<LetterGroup> group_by_letter(const std::vector<SongbookEntry>& entries) {
  // Keyed by the first code point of the letter key, so sections come out in code point order: "#"
  // (U+0023) before the ASCII capitals, and letters of other scripts after them. Because
  // letter_key upper-cases ASCII, "adele" and "ABBA" share the "A" group. Entries keep their input
  // order inside a group.
  std::map<char32_t, LetterGroup> by_code_point;
  for (const SongbookEntry& entry : entries) {
    std::string key = letter_key(entry.artist);
    const char32_t code_point = text::decode_first_code_point(key).code_point;
    LetterGroup& group = by_code_point[code_point];
    // Only the first entry's key is stored; later entries with the same first code point add only
    // their pointer.
    if (group.key.empty()) group.key = std::move(key);
    group.entries.push_back(&entry);
  }
  std::vector<LetterGroup> groups;
  groups.reserve(by_code_point.size());
  // The map iterates in ascending key order, so moving the groups out gives the sections their
  // page order.
  for (auto& [code_point, group] : by_code_point) groups.push_back(std::move(group));
  return groups;
}

std::string letter_navigation(const std::vector<LetterGroup>& groups) {
  std::vector<std::string> links;
  links.reserve(groups.size());
  for (const LetterGroup& group : groups) {
    // Each link targets the id "letter-KEY" that append_song_sections gives the section with the
    // same key; the script sets the scroll margin that keeps the section below the sticky bars.
    links.push_back(fmt::format(R"(<a href="#letter-{0}" class="az-link">{0}</a>)", group.key));
  }
  return fmt::format("{}", fmt::join(links, "\n"));
}

std::string quick_search_cards() {
  std::vector<std::string> cards;
  for (const QuickSearchCard& card : kCards) {
    // The card texts are inserted as they stand (see kCards); only the host's and the entries'
    // texts go through escaping.
    cards.push_back(fmt::format(
        "    <div class=\"category-card\" data-search=\"{}\">\n      <h4>{}</h4>\n      <p>{}</p>\n    </div>",
        card.search, card.heading, card.description));
  }
  return fmt::format("{}", fmt::join(cards, "\n"));
}

// The texts of one artist as its rows show them, made once for the run of
// rows of that artist (the entries are sorted by artist).
struct ArtistTexts {
  // The cached artist is compared by text, not by address, and is declared outside the group loop.
  // So a run of rows by the same artist is escaped once. Example: three "Adele" rows cost one
  // html_escape of "Adele" and one of "adele".
  const std::string* artist = nullptr;
  std::string escaped;
  std::string escaped_lower;
};

// Appends the letter sections; calls `flush(page)` between rows, which may
// empty `page` (it returns false to stop, its failure kept by the caller).
template <class Flush>
bool append_song_sections(std::string& page, const std::vector<LetterGroup>& groups, Flush&& flush) {
  ArtistTexts artist;
  for (const LetterGroup& group : groups) {
    fmt::format_to(std::back_inserter(page),
                   "<div id=\"letter-{0}\" class=\"letter-section\">\n  <h2 class=\"letter-header\">{0}</h2>\n"
                   "  <div class=\"song-grid\">\n",
                   group.key);
    for (const SongbookEntry* entry : group.entries) {
      if (artist.artist == nullptr || *artist.artist != entry->artist) {
        artist.artist = &entry->artist;
        artist.escaped = html_escape(entry->artist);
        artist.escaped_lower = html_escape(text::to_lower(entry->artist));
      }
      // The script lower-cases the query and looks for it with indexOf in data-artist and
      // data-title, so these attributes hold the lower-cased, escaped texts. The spans show the
      // original case.
      page.append("    <div class=\"song-row\" data-artist=\"").append(artist.escaped_lower);
      page.append("\" data-title=\"");
      append_html_escaped(page, text::to_lower(entry->title));
      page.append("\">\n      <span class=\"artist\">").append(artist.escaped);
      page.append("</span>\n      <span class=\"title\">");
      append_html_escaped(page, entry->title);
      page.append("</span>\n    </div>\n");
      // Flushing after each whole row means a piece boundary can fall only between rows. When the
      // flush fails, the function returns at once with the section left open, and the caller
      // returns the failure saved in `written`.
      if (!flush(page)) return false;
    }
    // Closes the song grid and the letter section opened above.
    page.append("  </div>\n</div>\n");
  }
  return true;
}

// An unbranded page credits the product with a link to its site. A branded page names the company,
// which the caller has already escaped, and adds a details line of company, phone and site joined
// by middots. There the site is plain text, never a link.
std::vector<std::string> footer_lines(bool branded, const std::string& company, const SongbookBranding& branding) {
  if (!branded) {
    return {fmt::format(
        R"(<p>Generated by <span class="brand">Velmaris</span> — <a href="{}" style="color:#3333ff">{}</a></p>)",
        kProductSiteAddress, kProductSiteText)};
  }
  std::vector<std::string> details = {company};
  if (!branding.phone.empty()) details.push_back(html_escape(branding.phone));
  if (!branding.website.empty()) details.push_back(html_escape(branding.website));
  return {fmt::format(R"(<p>Songbook by <span class="brand">{}</span></p>)", company),
          fmt::format(R"(<p style="margin-top:4px">{}</p>)", fmt::join(details, " &middot; "))};
}

// The page goes to its writer in pieces of about this size.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

}  // namespace

// Worked cases: "" gives "#"; "adele" gives "A"; "01 Adele" gives "#" because '0' is not a letter;
// "élan" gives "é" unchanged, as the first character's bytes (first.length of them). A first byte
// that does not decode (first.valid false) gives "#".
std::string letter_key(std::string_view artist) {
  if (artist.empty()) return "#";
  const text::DecodedCodePoint first = text::decode_first_code_point(artist);
  const char32_t c = first.code_point;
  if (c >= U'a' && c <= U'z') return std::string(1, static_cast<char>(c - U'a' + U'A'));
  if (c >= U'A' && c <= U'Z') return std::string(1, static_cast<char>(c));
  if (first.valid && text::is_alphabetic(c)) return std::string(artist.substr(0, first.length));
  return "#";
}

std::uint64_t count_distinct_artists(const std::vector<SongbookEntry>& entries) {
  // The interner keeps one copy of each exact text, so its size is the number of distinct artists.
  // "Adele" and "adele" count as two.
  StringInterner artists;
  for (const SongbookEntry& entry : entries) artists.intern(entry.artist);
  return artists.size();
}

// The counts and the groups are computed before anything is written, since the header shows them
// ahead of the songs.
Status write_songbook_page(const std::vector<SongbookEntry>& entries, const SongbookBranding& branding,
                           const std::function<Status(std::string_view)>& write) {
  const bool branded = is_branded(branding);
  const std::string company = html_escape(branding.company_name);
  const std::string songs = format_count(entries.size());
  const std::string artists = format_count(count_distinct_artists(entries));
  const std::vector<LetterGroup> groups = group_by_letter(entries);

  std::string page;
  // One piece plus the style, the script and some room, so the buffer seldom grows: it reaches
  // about kPieceBytes before each flush and also holds the head, or the tail with the script.
  page.reserve(kPieceBytes + kStyle.size() + kScript.size() + 8192);
  const auto out = std::back_inserter(page);
  Status written = Ok();
  // Below kPieceBytes the lambda does nothing and returns true. Otherwise it writes the whole
  // buffer, empties it and keeps the status. Example: 1,048,500 bytes is below 1<<20 (1,048,576)
  // and is kept; one more 200-byte row makes 1,048,700, which is written. A piece is therefore
  // larger than kPieceBytes by less than one row.
  const auto flush = [&](std::string& pending) {
    if (pending.size() < kPieceBytes) return true;
    written = write(pending);
    pending.clear();
    return written.has_value();
  };

  page.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n");
  page.append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n");
  // The branded title uses the escaped company name.
  fmt::format_to(out, "<title>{}</title>\n",
                 branded ? fmt::format("{} — Karaoke Songbook", company) : std::string("Karaoke Songbook"));
  page.append("<style>\n").append(kStyle).append("</style>\n</head>\n<body>\n");

  page.append("<div class=\"header\">\n");
  fmt::format_to(out, "  <h1>{}</h1>\n", branded ? company : std::string("Karaoke Songbook"));
  if (branded) page.append("  <p class=\"subtitle\">Karaoke Songbook</p>\n");
  // The contact paragraph appears only when a phone or a web site is given.
  if (const std::string contact = contact_line(branding); !contact.empty()) fmt::format_to(out, "  {}\n", contact);
  fmt::format_to(out,
                 "  <div class=\"stats\">\n"
                 "    <div class=\"stat\">\n      <div class=\"stat-value\">{}</div>\n"
                 "      <div class=\"stat-label\">Songs</div>\n    </div>\n"
                 "    <div class=\"stat\">\n      <div class=\"stat-value\">{}</div>\n"
                 "      <div class=\"stat-label\">Artists</div>\n    </div>\n"
                 "  </div>\n</div>\n",
                 songs, artists);

  page.append(
      "<div class=\"search-wrap\">\n"
      "  <div class=\"search-container\">\n"
      "    <svg class=\"search-icon\" width=\"18\" height=\"18\" viewBox=\"0 0 24 24\" fill=\"none\" "
      "stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" aria-hidden=\"true\">"
      "<circle cx=\"11\" cy=\"11\" r=\"8\"/><line x1=\"21\" y1=\"21\" x2=\"16.65\" y2=\"16.65\"/></svg>\n"
      "    <input type=\"text\" class=\"search-box\" id=\"searchInput\" placeholder=\"Search songs or artists...\" "
      "autocomplete=\"off\" spellcheck=\"false\">\n"
      "    <div class=\"search-count\" id=\"searchCount\"></div>\n"
      "  </div>\n"
      "</div>\n");

  // The letter links come from the same groups as the sections, so each link has a matching
  // section id.
  fmt::format_to(out, "<div class=\"az-nav\" id=\"azNav\">\n{}\n</div>\n", letter_navigation(groups));
  fmt::format_to(out,
                 "<div class=\"quick-links\" id=\"quickLinks\">\n  <h3>Quick Links</h3>\n"
                 "  <div class=\"category-grid\">\n{}\n  </div>\n</div>\n",
                 quick_search_cards());

  page.append("<div class=\"content\" id=\"songContent\">\n");
  // On a failed write, nothing after the failing piece is written, and that write's status is
  // returned.
  if (!append_song_sections(page, groups, flush)) return written;
  page.append("</div>\n");

  page.append(
      "<div class=\"no-results\" id=\"noResults\" style=\"display:none\">\n"
      "  <p>No songs match your search.</p>\n"
      "  <p style=\"font-size:12px\">Try a different spelling or search for just the artist name.</p>\n"
      "</div>\n");

  page.append("<div class=\"footer\">\n");
  for (const std::string& line : footer_lines(branded, company, branding)) fmt::format_to(out, "  {}\n", line);
  fmt::format_to(out, "  <p style=\"margin-top:8px\">{} songs &middot; {} artists</p>\n</div>\n", songs, artists);

  page.append("<script>\n").append(kScript).append("</script>\n</body>\n</html>\n");
  // The last write sends whatever is left: the whole page when it never reached kPieceBytes,
  // otherwise the tail after the last flush. Its status is the result.
  return write(page);
}

std::string render_songbook_page(const std::vector<SongbookEntry>& entries, const SongbookBranding& branding) {
  std::string page;
  // This writer only appends and always returns Ok, so the flush never stops the sections and the
  // whole page ends up in `page`.
  const Status written = write_songbook_page(entries, branding, [&](std::string_view piece) {
    page.append(piece);
    return Ok();
  });
  (void)written;  // appending to a string never fails
  return page;
}

}  // namespace velmaris::songbook
