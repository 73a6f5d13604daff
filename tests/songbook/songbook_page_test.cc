#include "songbook/songbook_page.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmaris::songbook {
namespace {

// The text between the first `from` and the next `to` after it, both
// included; "" when either is missing.
std::string slice(const std::string& page, const std::string& from, const std::string& to) {
  const std::size_t start = page.find(from);
  if (start == std::string::npos) return "";
  const std::size_t end = page.find(to, start + from.size());
  if (end == std::string::npos) return "";
  return page.substr(start, end + to.size() - start);
}

bool contains(const std::string& page, const std::string& fragment) { return page.find(fragment) != std::string::npos; }

const std::vector<SongbookEntry> kSmallScan = {
    {"٣ Doors", "Kryptonite"},
    {"Adele", "Hello"},
    {"Adele", "Rolling in the Deep"},
    {"Ömer", "Şarkı"},
};

TEST(SongbookPageTest, ListsTheEntriesUnderLetterSectionsInCodePointOrder) {
  const std::string page = render_songbook_page(kSmallScan, {});
  EXPECT_EQ(slice(page, "<div class=\"az-nav\"", "</div>\n"),
            "<div class=\"az-nav\" id=\"azNav\">\n"
            "<a href=\"#letter-#\" class=\"az-link\">#</a>\n"
            "<a href=\"#letter-A\" class=\"az-link\">A</a>\n"
            "<a href=\"#letter-Ö\" class=\"az-link\">Ö</a>\n"
            "</div>\n");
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
  EXPECT_TRUE(contains(page, "<div class=\"stat-value\">4</div>\n      <div class=\"stat-label\">Songs</div>"));
  EXPECT_TRUE(contains(page, "<div class=\"stat-value\">3</div>\n      <div class=\"stat-label\">Artists</div>"));
  EXPECT_TRUE(contains(page, "<p style=\"margin-top:8px\">4 songs &middot; 3 artists</p>"));
}

TEST(SongbookPageTest, WritesTheSixCardsAsTheyStand) {
  const std::string page = render_songbook_page({}, {});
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

TEST(SongbookPageTest, AnEmptyScanHasNoSectionsAndZeroCounts) {
  const std::string page = render_songbook_page({}, {});
  EXPECT_TRUE(contains(page, "<div class=\"az-nav\" id=\"azNav\">\n\n</div>\n"));
  EXPECT_TRUE(contains(page, "<div class=\"content\" id=\"songContent\">\n</div>\n"));
  EXPECT_TRUE(contains(page, "<p style=\"margin-top:8px\">0 songs &middot; 0 artists</p>"));
}

TEST(SongbookPageTest, UnbrandedPagesCarryTheProductCredit) {
  for (const std::string company : {"", "Velmaris", "VELMARIS", "velmaris"}) {
    SCOPED_TRACE(company);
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

TEST(SongbookPageTest, BrandedPagesEscapeTheCompanyEverywhere) {
  const std::string page = render_songbook_page(kSmallScan, {"A&B <Karaoke> \"Co\" ", "", ""});
  const std::string escaped = "A&amp;B &lt;Karaoke&gt; &quot;Co&quot; ";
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
  EXPECT_FALSE(contains(page, "Generated by"));
}

TEST(SongbookPageTest, ContactLineAndFooterDetailsForEachCombination) {
  struct Case {
    std::string company;
    std::string phone;
    std::string website;
    std::string contact;         // "" for no contact line
    std::string footer_details;  // "" for an unbranded page
  };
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
    const std::string header = slice(page, "<div class=\"header\">\n", "  <div class=\"stats\">");
    if (c.contact.empty()) {
      EXPECT_FALSE(contains(header, "contact"));
    } else {
      EXPECT_TRUE(contains(header, "\n  " + c.contact + "\n  <div class=\"stats\">")) << header;
    }
    if (!c.footer_details.empty()) {
      EXPECT_TRUE(contains(page, "<p style=\"margin-top:4px\">" + c.footer_details + "</p>\n"));
    }
    EXPECT_FALSE(contains(page, "href=\"javascript"));
  }
}

TEST(SongbookPageTest, EscapesArtistAndTitleInTextAndAttributes) {
  const std::string page = render_songbook_page({{"Tom & \"The\" <Cats>", "A > B"}}, {});
  EXPECT_TRUE(contains(page,
                       "    <div class=\"song-row\" data-artist=\"tom &amp; &quot;the&quot; &lt;cats&gt;\" "
                       "data-title=\"a &gt; b\">\n"
                       "      <span class=\"artist\">Tom &amp; &quot;The&quot; &lt;Cats&gt;</span>\n"
                       "      <span class=\"title\">A &gt; B</span>\n"));
  EXPECT_FALSE(contains(page, "<Cats>"));
}

TEST(SongbookPageTest, CountsOfAThousandAndMoreAreGrouped) {
  std::vector<SongbookEntry> entries;
  for (int i = 0; i < 1234; ++i) entries.push_back({fmt::format("Artist {}", i % 1000), fmt::format("Song {}", i)});
  const std::string page = render_songbook_page(entries, {});
  EXPECT_TRUE(contains(page, "<div class=\"stat-value\">1,234</div>"));
  EXPECT_TRUE(contains(page, "<div class=\"stat-value\">1,000</div>"));
  EXPECT_TRUE(contains(page, "<p style=\"margin-top:8px\">1,234 songs &middot; 1,000 artists</p>"));
}

TEST(SongbookPageTest, LoadsNothingFromOutside) {
  const std::string page = render_songbook_page(kSmallScan, {"DJ Co", "555", "https://dj.example"});
  for (const std::string outside : {"<link", "src=", "@import", "url(", "fetch(", "XMLHttpRequest"}) {
    SCOPED_TRACE(outside);
    EXPECT_FALSE(contains(page, outside));
  }
}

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
