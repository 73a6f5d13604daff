/*
 * Checks the songbook page renderer by comparing exact pieces of its HTML output.
 * render_songbook_page takes the song entries and a branding triple of company, phone and website,
 * and returns the whole page as one string. write_songbook_page hands the same page to a callback
 * in pieces, and letter_key picks the section an artist falls under. Each test cuts out only the
 * region it is about with slice, or searches for it with contains, so unrelated markup can change
 * without breaking it. Expected text is spelled out literally, indentation and newlines included,
 * so any whitespace change in the renderer shows up here.
 */
#include "songbook/songbook_page.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmaris::songbook {
namespace {

// The text between the first `from` and the next `to` after it, both
// included; "" when either is missing.
std::string slice(const std::string& page, const std::string& from, const std::string& to) {
  // The search for `to` starts after the end of `from`, so a `to` that occurs inside `from` itself
  // is not taken as the end. For example, slice("<a></a>", "<a", ">") starts at 0, looks for ">"
  // from index 2, finds it there and returns "<a>".
  const std::size_t start = page.find(from);
  if (start == std::string::npos) return "";
  const std::size_t end = page.find(to, start + from.size());
  if (end == std::string::npos) return "";
  // The length runs to the end of `to`, so both markers are in the result and an expected string
  // must spell them out.
  return page.substr(start, end + to.size() - start);
}

// The whole page is searched, so a fragment must be distinctive enough not to match some other
// part of it.
bool contains(const std::string& page, const std::string& fragment) { return page.find(fragment) != std::string::npos; }

// Two rows share one artist, so four songs give three artists. One artist starts with a non-ASCII
// digit and one with a non-ASCII letter, which exercises the "#" section and a section key beyond
// Z.
const std::vector<SongbookEntry> kSmallScan = {
    {"٣ Doors", "Kryptonite"},
    {"Adele", "Hello"},
    {"Adele", "Rolling in the Deep"},
    {"Ömer", "Şarkı"},
};

// Sections come in code-point order of their keys: '#' is 0x23, 'A' 0x41 and 'Ö' U+00D6, so the
// digit section leads and Ö follows the Latin letters. The data attributes carry lower-cased
// copies for searching, non-ASCII letters included, while the spans keep the text as given.
TEST(SongbookPageTest, ListsTheEntriesUnderLetterSectionsInCodePointOrder) {
  const std::string page = render_songbook_page(kSmallScan, {});
  // The letter bar holds only links, so the first closing div after its start is its own.
  EXPECT_EQ(slice(page, "<div class=\"az-nav\"", "</div>\n"),
            "<div class=\"az-nav\" id=\"azNav\">\n"
            "<a href=\"#letter-#\" class=\"az-link\">#</a>\n"
            "<a href=\"#letter-A\" class=\"az-link\">A</a>\n"
            "<a href=\"#letter-Ö\" class=\"az-link\">Ö</a>\n"
            "</div>\n");
  // Ending at the close that is followed by the no-results block skips the nested section and grid
  // closes and takes the whole content area.
  EXPECT_EQ(slice(page, "<div class=\"content\" id=\"songContent\">\n", "</div>\n<div class=\"no-results\""),
            "<div class=\"content\" id=\"songContent\">\n"
            "<div id=\"letter-#\" class=\"letter-section\">\n"
            "  <h2 class=\"letter-header\">#</h2>\n"
            "  <div class=\"song-grid\">\n"
            "    <div class=\"song-row\" data-artist=\"٣ doors\" data-title=\"kryptonite\">\n"
            "      <span class=\"artist\">٣ Doors</span>\n"
            "      <span class=\"title\">Kryptonite</span>\n"
            "    </div>\n"
            "  </div>\n"
            "</div>\n"
            "<div id=\"letter-A\" class=\"letter-section\">\n"
            "  <h2 class=\"letter-header\">A</h2>\n"
            "  <div class=\"song-grid\">\n"
            "    <div class=\"song-row\" data-artist=\"adele\" data-title=\"hello\">\n"
            "      <span class=\"artist\">Adele</span>\n"
            "      <span class=\"title\">Hello</span>\n"
            "    </div>\n"
            "    <div class=\"song-row\" data-artist=\"adele\" data-title=\"rolling in the deep\">\n"
            "      <span class=\"artist\">Adele</span>\n"
            "      <span class=\"title\">Rolling in the Deep</span>\n"
            "    </div>\n"
            "  </div>\n"
            "</div>\n"
            "<div id=\"letter-Ö\" class=\"letter-section\">\n"
            "  <h2 class=\"letter-header\">Ö</h2>\n"
            "  <div class=\"song-grid\">\n"
            "    <div class=\"song-row\" data-artist=\"ömer\" data-title=\"şarkı\">\n"
            "      <span class=\"artist\">Ömer</span>\n"
            "      <span class=\"title\">Şarkı</span>\n"
            "    </div>\n"
            "  </div>\n"
            "</div>\n"
            "</div>\n<div class=\"no-results\"");
  // Each distinct artist name is counted once, so the two rows of one artist make 3 artists out of
  // 4 songs.
  EXPECT_TRUE(contains(page, "<div class=\"stat-value\">4</div>\n      <div class=\"stat-label\">Songs</div>"));
  EXPECT_TRUE(contains(page, "<div class=\"stat-value\">3</div>\n      <div class=\"stat-label\">Artists</div>"));
  EXPECT_TRUE(contains(page, "<p style=\"margin-top:8px\">4 songs &middot; 3 artists</p>"));
}

// The cards are fixed text, so an empty scan with no branding still shows all six.
TEST(SongbookPageTest, WritesTheSixCardsAsTheyStand) {
  const std::string page = render_songbook_page({}, {});
  // The end marker starts with a two-space indent, which matches only the grid's close and not a
  // card's four-space close.
  EXPECT_EQ(slice(page, "<div class=\"category-grid\">\n", "\n  </div>\n</div>\n"),
            "<div class=\"category-grid\">\n"
            "    <div class=\"category-card\" data-search=\"duet\">\n"
            "      <h4>🎤 Popular Duets</h4>\n"
            "      <p>Classic duets everyone loves to sing together</p>\n"
            "    </div>\n"
            "    <div class=\"category-card\" data-search=\"party\">\n"
            "      <h4>🎉 Party Anthems</h4>\n"
            "      <p>Get the crowd on their feet</p>\n"
            "    </div>\n"
            "    <div class=\"category-card\" data-search=\"country\">\n"
            "      <h4>🤠 Country Hits</h4>\n"
            "      <p>Nashville's finest singalongs</p>\n"
            "    </div>\n"
            "    <div class=\"category-card\" data-search=\"rock\">\n"
            "      <h4>🎸 Rock Classics</h4>\n"
            "      <p>Stadium rock favorites</p>\n"
            "    </div>\n"
            "    <div class=\"category-card\" data-search=\"hip hop\">\n"
            "      <h4>🎧 Hip Hop / R&B</h4>\n"
            "      <p>Rhythm and flow</p>\n"
            "    </div>\n"
            "    <div class=\"category-card\" data-search=\"disney\">\n"
            "      <h4>✨ Disney / Show Tunes</h4>\n"
            "      <p>Broadway and Disney magic</p>\n"
            "    </div>\n"
            "  </div>\n</div>\n");
}

// With no entries the letter bar keeps an empty line between its tags, the content area closes at
// once, and both counts print as 0.
TEST(SongbookPageTest, AnEmptyScanHasNoSectionsAndZeroCounts) {
  const std::string page = render_songbook_page({}, {});
  EXPECT_TRUE(contains(page, "<div class=\"az-nav\" id=\"azNav\">\n\n</div>\n"));
  EXPECT_TRUE(contains(page, "<div class=\"content\" id=\"songContent\">\n</div>\n"));
  EXPECT_TRUE(contains(page, "<p style=\"margin-top:8px\">0 songs &middot; 0 artists</p>"));
}

// An empty company and the product's own name in any of three casings all give the unbranded
// header and the credit footer; SCOPED_TRACE names which company failed.
TEST(SongbookPageTest, UnbrandedPagesCarryTheProductCredit) {
  for (const std::string company : {"", "Velmaris", "VELMARIS", "velmaris"}) {
    SCOPED_TRACE(company);
    // The third argument is company, phone and website in that order; phone and website stay empty
    // here, so no contact line shows.
    const std::string page = render_songbook_page(kSmallScan, {company, "", ""});
    EXPECT_TRUE(contains(page, "<title>Karaoke Songbook</title>\n"));
    EXPECT_TRUE(contains(page, "<div class=\"header\">\n  <h1>Karaoke Songbook</h1>\n  <div class=\"stats\">"));
    EXPECT_FALSE(contains(page, "class=\"subtitle\""));
    EXPECT_EQ(slice(page, "<div class=\"footer\">\n", "</div>\n"),
              "<div class=\"footer\">\n"
              "  <p>Generated by <span class=\"brand\">Velmaris</span> — <a href=\"https://velmaris.app\" "
              "style=\"color:#3333ff\">velmaris.app</a></p>\n"
              "  <p style=\"margin-top:8px\">4 songs &middot; 3 artists</p>\n"
              "</div>\n");
  }
}

// The company keeps its trailing space and has &, <, > and " escaped in the title, the heading and
// both footer lines.
TEST(SongbookPageTest, BrandedPagesEscapeTheCompanyEverywhere) {
  const std::string page = render_songbook_page(kSmallScan, {"A&B <Karaoke> \"Co\" ", "", ""});
  const std::string escaped = "A&amp;B &lt;Karaoke&gt; &quot;Co&quot; ";
  // A branded title puts the company before a dash and the fixed words, which move to a subtitle
  // under the heading.
  EXPECT_TRUE(contains(page, fmt::format("<title>{} — Karaoke Songbook</title>\n", escaped)));
  EXPECT_TRUE(contains(page, fmt::format("<div class=\"header\">\n  <h1>{}</h1>\n"
                                         "  <p class=\"subtitle\">Karaoke Songbook</p>\n  <div class=\"stats\">",
                                         escaped)));
  EXPECT_EQ(slice(page, "<div class=\"footer\">\n", "</div>\n"),
            fmt::format("<div class=\"footer\">\n"
                        "  <p>Songbook by <span class=\"brand\">{0}</span></p>\n"
                        "  <p style=\"margin-top:4px\">{0}</p>\n"
                        "  <p style=\"margin-top:8px\">4 songs &middot; 3 artists</p>\n"
                        "</div>\n",
                        escaped));
  // The product credit appears on unbranded pages only.
  EXPECT_FALSE(contains(page, "Generated by"));
}

// A website becomes a link only when it starts with http or https, matched without regard to case.
// A leading space, a missing scheme or any other scheme leaves it as text. Phone and website are
// joined by a non-breaking bar in the header, and by middle dots after the company in the footer.
TEST(SongbookPageTest, ContactLineAndFooterDetailsForEachCombination) {
  struct Case {
    std::string company;
    std::string phone;
    std::string website;
    std::string contact;         // "" for no contact line
    std::string footer_details;  // "" for an unbranded page
  };
  // The phone "555 & 1" and the quoted query show that both the shown text and the href are
  // escaped.
  const Case cases[] = {
      {"DJ Co", "", "", "", "DJ Co"},
      {"DJ Co", "555 & 1", "", "<p class=\"contact\">555 &amp; 1</p>", "DJ Co &middot; 555 &amp; 1"},
      {"", "555", "", "<p class=\"contact\">555</p>", ""},
      {"DJ Co", "", "https://dj.example/?a=1&b=\"2\"",
       "<p class=\"contact\"><a href=\"https://dj.example/?a=1&amp;b=&quot;2&quot;\" style=\"color:#3333ff\">"
       "https://dj.example/?a=1&amp;b=&quot;2&quot;</a></p>",
       "DJ Co &middot; https://dj.example/?a=1&amp;b=&quot;2&quot;"},
      {"", "(555) 123", "HTTP://dj.example",
       "<p class=\"contact\">(555) 123 &nbsp;|&nbsp; <a href=\"HTTP://dj.example\" "
       "style=\"color:#3333ff\">HTTP://dj.example</a></p>",
       ""},
      // Anything that is not an http or https address is text, never a link.
      {"DJ Co", "555", "javascript:alert(1)", "<p class=\"contact\">555 &nbsp;|&nbsp; javascript:alert(1)</p>",
       "DJ Co &middot; 555 &middot; javascript:alert(1)"},
      {"", "", "www.dj.example", "<p class=\"contact\">www.dj.example</p>", ""},
      {"", "", " https://dj.example", "<p class=\"contact\"> https://dj.example</p>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone + " / " + c.website);
    const std::string page = render_songbook_page(kSmallScan, {c.company, c.phone, c.website});
    // The header region ends where the stats begin, so a contact line must sit directly before the
    // stats to match below.
    const std::string header = slice(page, "<div class=\"header\">\n", "  <div class=\"stats\">");
    if (c.contact.empty()) {
      // Only the first case has neither phone nor website, and then no contact line appears at
      // all.
      EXPECT_FALSE(contains(header, "contact"));
    } else {
      EXPECT_TRUE(contains(header, "\n  " + c.contact + "\n  <div class=\"stats\">")) << header;
    }
    // Without a company there is no branded footer line, so footer details are checked only for
    // branded cases.
    if (!c.footer_details.empty()) {
      EXPECT_TRUE(contains(page, "<p style=\"margin-top:4px\">" + c.footer_details + "</p>\n"));
    }
    // This is checked for every case, not just the javascript one, so no combination of inputs
    // yields a script link.
    EXPECT_FALSE(contains(page, "href=\"javascript"));
  }
}

// A single entry whose artist and title hold every character the page escapes.
TEST(SongbookPageTest, EscapesArtistAndTitleInTextAndAttributes) {
  const std::string page = render_songbook_page({{"Tom & \"The\" <Cats>", "A > B"}}, {});
  // Attributes are lower-cased after escaping, which leaves the entity names as they are because
  // they are already lower case.
  EXPECT_TRUE(contains(page,
                       "    <div class=\"song-row\" data-artist=\"tom &amp; &quot;the&quot; &lt;cats&gt;\" "
                       "data-title=\"a &gt; b\">\n"
                       "      <span class=\"artist\">Tom &amp; &quot;The&quot; &lt;Cats&gt;</span>\n"
                       "      <span class=\"title\">A &gt; B</span>\n"));
  // The raw tag text never reaches the page.
  EXPECT_FALSE(contains(page, "<Cats>"));
}

// Artist names repeat every 1000 rows, so 1234 songs give 1000 artists.
TEST(SongbookPageTest, CountsOfAThousandAndMoreAreGrouped) {
  std::vector<SongbookEntry> entries;
  for (int i = 0; i < 1234; ++i) entries.push_back({fmt::format("Artist {}", i % 1000), fmt::format("Song {}", i)});
  const std::string page = render_songbook_page(entries, {});
  // Counts get a comma every three digits: 1234 prints as "1,234" and 1000 as "1,000", in the
  // stats and in the footer alike.
  EXPECT_TRUE(contains(page, "<div class=\"stat-value\">1,234</div>"));
  EXPECT_TRUE(contains(page, "<div class=\"stat-value\">1,000</div>"));
  EXPECT_TRUE(contains(page, "<p style=\"margin-top:8px\">1,234 songs &middot; 1,000 artists</p>"));
}

// A page of over three mebibytes: it goes to the writer in several pieces of
// about a mebibyte that together are the page, every row whole and in place
// across the cuts. The expected text is built here from the entries.
TEST(SongbookPageTest, ALargePageComesInPiecesOfAboutAMebibyteThatMakeThePageWhole) {
  // 28 letter groups of 54 artists with 10 songs each, in songbook order.
  struct Group {
    std::string key;
    std::string first;        // how the group's artists begin
    std::string first_lower;  // the same, lower-cased
  };
  // The first group's artists begin with digits, so they fall under "#".
  std::vector<Group> groups = {{"#", "10", "10"}};
  // There is one group per ASCII capital, each artist starting with the letter and "mber", so its
  // key is that letter.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    groups.push_back({std::string(1, letter), std::string(1, letter) + "mber",
                      std::string(1, static_cast<char>(letter - 'A' + 'a')) + "mber"});
  }
  // The Ö group comes last because its key sorts after Z by code point.
  groups.push_back({"Ö", "Ölund", "ölund"});
  std::vector<SongbookEntry> entries;
  // The expected content and letter bar are built alongside the entries, in the order the entries
  // are pushed, so the page must keep that order.
  std::string content = "<div class=\"content\" id=\"songContent\">\n";
  std::string navigation = "<div class=\"az-nav\" id=\"azNav\">\n";
  for (const Group& group : groups) {
    navigation += "<a href=\"#letter-" + group.key + "\" class=\"az-link\">" + group.key + "</a>\n";
    content += "<div id=\"letter-" + group.key + "\" class=\"letter-section\">\n  <h2 class=\"letter-header\">" +
               group.key + "</h2>\n  <div class=\"song-grid\">\n";
    // 28 groups of 54 artists with 10 titles each give 15,120 songs and 1,512 artists, the counts
    // checked in the header below.
    for (int a = 0; a < 54; ++a) {
      // Every fifth artist, starting with the first, has an ampersand that the page must show as
      // &amp;.
      const bool pair = a % 5 == 0;  // "X & Y": escaped
      const std::string artist = group.first + (pair ? " & Sons " : " Band ") + std::to_string(a);
      const std::string artist_html = group.first + (pair ? " &amp; Sons " : " Band ") + std::to_string(a);
      const std::string artist_lower = group.first_lower + (pair ? " &amp; sons " : " band ") + std::to_string(a);
      for (int t = 0; t < 10; ++t) {
        // n runs over all entries, so every title is unique. The M group is the fourteenth and
        // starts at 13 × 540 = 7020, the first title checked in the middle of the page.
        const int n = static_cast<int>(entries.size());
        // 7021 is 7 × 1003, so the second M title is quoted while 7020 is not.
        const bool quoted = n % 7 == 0;  // a title with <, > and "
        const std::string title =
            "Midnight Song " + std::to_string(n) + (quoted ? " <\"Live\">" : "") + " (Extended Karaoke Version)";
        const std::string title_html = "Midnight Song " + std::to_string(n) +
                                       (quoted ? " &lt;&quot;Live&quot;&gt;" : "") + " (Extended Karaoke Version)";
        // The search attributes are lower-cased copies of the escaped text.
        const std::string title_lower = "midnight song " + std::to_string(n) +
                                        (quoted ? " &lt;&quot;live&quot;&gt;" : "") + " (extended karaoke version)";
        entries.push_back({artist, title});
        content += "    <div class=\"song-row\" data-artist=\"" + artist_lower + "\" data-title=\"" + title_lower +
                   "\">\n      <span class=\"artist\">" + artist_html + "</span>\n      <span class=\"title\">" +
                   title_html + "</span>\n    </div>\n";
      }
    }
    content += "  </div>\n</div>\n";
  }
  content += "</div>\n";
  navigation += "</div>\n";

  // Each piece is copied into a string as it arrives, and the callback reports success for every
  // piece.
  std::vector<std::string> pieces;
  ASSERT_TRUE(write_songbook_page(entries, {"DJ Co", "", ""}, [&](std::string_view piece) {
                pieces.emplace_back(piece);
                return Ok();
              }).has_value());
  std::string page;
  // The pieces joined in order must be exactly the page, so a row cut across two pieces still
  // reads whole.
  for (const std::string& piece : pieces) page += piece;

  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  ASSERT_GT(page.size(), 3 * kMebibyte);
  ASSERT_GE(pieces.size(), 4u);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE("piece " + std::to_string(i));
    // Each piece is at most 1 MiB plus 64 KiB (1,114,112 bytes), and each but the last is at least
    // 1 MiB minus 64 KiB (983,040 bytes); only the last may be shorter.
    EXPECT_LE(pieces[i].size(), kMebibyte + 64 * 1024);
    if (i + 1 < pieces.size()) {
      EXPECT_GE(pieces[i].size(), kMebibyte - 64 * 1024);
    }
  }

  // The start, the header and the letter bar.
  const std::string start =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
      "<title>DJ Co — Karaoke Songbook</title>\n<style>\n* { box-sizing: border-box; margin: 0; padding: 0; }\n";
  // The page opens with the document head, with the branded title inside it.
  EXPECT_EQ(page.substr(0, start.size()), start);
  // The region ends where the stats block closes and then the header does; the counts come out
  // grouped as 15,120 and 1,512.
  EXPECT_EQ(slice(page, "<div class=\"header\">\n", "</div>\n</div>\n"),
            "<div class=\"header\">\n  <h1>DJ Co</h1>\n  <p class=\"subtitle\">Karaoke Songbook</p>\n"
            "  <div class=\"stats\">\n"
            "    <div class=\"stat\">\n      <div class=\"stat-value\">15,120</div>\n"
            "      <div class=\"stat-label\">Songs</div>\n    </div>\n"
            "    <div class=\"stat\">\n      <div class=\"stat-value\">1,512</div>\n"
            "      <div class=\"stat-label\">Artists</div>\n    </div>\n"
            "  </div>\n</div>\n");
  // All 28 links appear in group order.
  EXPECT_EQ(slice(page, "<div class=\"az-nav\"", "</div>\n"), navigation);
  // Rows in the middle, as they must read: the first two of the M group.
  EXPECT_TRUE(contains(page,
                       "  <h2 class=\"letter-header\">M</h2>\n"
                       "  <div class=\"song-grid\">\n"
                       "    <div class=\"song-row\" data-artist=\"mmber &amp; sons 0\" "
                       "data-title=\"midnight song 7020 (extended karaoke version)\">\n"
                       "      <span class=\"artist\">Mmber &amp; Sons 0</span>\n"
                       "      <span class=\"title\">Midnight Song 7020 (Extended Karaoke Version)</span>\n"
                       "    </div>\n"
                       "    <div class=\"song-row\" data-artist=\"mmber &amp; sons 0\" "
                       "data-title=\"midnight song 7021 &lt;&quot;live&quot;&gt; (extended karaoke version)\">\n"
                       "      <span class=\"artist\">Mmber &amp; Sons 0</span>\n"
                       "      <span class=\"title\">Midnight Song 7021 &lt;&quot;Live&quot;&gt; "
                       "(Extended Karaoke Version)</span>\n"
                       "    </div>\n"));
  // Every row, once, in order.
  const std::string shown =
      slice(page, "<div class=\"content\" id=\"songContent\">\n", "</div>\n<div class=\"no-results\"");
  const std::string wanted = content + "<div class=\"no-results\"";
  // On a mismatch this index is the first byte that differs, and the message shows 120 bytes from
  // there on both sides.
  const std::size_t same = std::ranges::mismatch(shown, wanted).in1 - shown.begin();
  EXPECT_TRUE(shown == wanted) << "the rows differ from byte " << same << " on: \"" << shown.substr(same, 120)
                               << "\" instead of \"" << wanted.substr(same, 120) << "\"";
  // The end.
  const std::string end =
      "    <div class=\"song-row\" data-artist=\"ölund band 53\" "
      "data-title=\"midnight song 15119 (extended karaoke version)\">\n"
      "      <span class=\"artist\">Ölund Band 53</span>\n"
      "      <span class=\"title\">Midnight Song 15119 (Extended Karaoke Version)</span>\n"
      "    </div>\n"
      "  </div>\n</div>\n</div>\n"
      "<div class=\"no-results\" id=\"noResults\" style=\"display:none\">\n"
      "  <p>No songs match your search.</p>\n"
      "  <p style=\"font-size:12px\">Try a different spelling or search for just the artist name.</p>\n"
      "</div>\n"
      "<div class=\"footer\">\n"
      "  <p>Songbook by <span class=\"brand\">DJ Co</span></p>\n"
      "  <p style=\"margin-top:4px\">DJ Co</p>\n"
      "  <p style=\"margin-top:8px\">15,120 songs &middot; 1,512 artists</p>\n"
      "</div>\n"
      "<script>\n";
  // The expected end text finishes with the 9-byte script tag, so the stretch ending just after
  // the last script tag and starting end.size() bytes earlier must equal it.
  const std::size_t script = page.rfind("<script>\n");
  ASSERT_NE(script, std::string::npos);
  EXPECT_EQ(page.substr(script + 9 - end.size(), end.size()), end);
  // The page finishes by closing the script and then the document tags.
  EXPECT_TRUE(page.ends_with("  });\n});\n</script>\n</body>\n</html>\n"));
}

// Even with phone and website set, the page references no stylesheets, scripts, images, imports or
// network calls, so it needs nothing beyond its own text.
TEST(SongbookPageTest, LoadsNothingFromOutside) {
  const std::string page = render_songbook_page(kSmallScan, {"DJ Co", "555", "https://dj.example"});
  for (const std::string outside : {"<link", "src=", "@import", "url(", "fetch(", "XMLHttpRequest"}) {
    SCOPED_TRACE(outside);
    EXPECT_FALSE(contains(page, outside));
  }
}

// Only the first character counts. ASCII lower case is raised, other letters such as é stay as
// they are even when lower case, and digits of any script, punctuation and the empty name all map
// to "#".
TEST(LetterKeyTest, AsciiLettersUpperCasedOtherLettersAsTheyAre) {
  const std::pair<std::string, std::string> cases[] = {
      {"adele", "A"},   {"Zed", "Z"},   {"émile", "é"}, {"Ömer", "Ö"}, {"Ясно", "Я"},
      {"٣ Doors", "#"}, {"1 Fan", "#"}, {"(x)", "#"},   {"", "#"},
  };
  for (const auto& [artist, key] : cases) {
    SCOPED_TRACE(artist);
    EXPECT_EQ(letter_key(artist), key);
  }
}

}  // namespace
}  // namespace velmaris::songbook
