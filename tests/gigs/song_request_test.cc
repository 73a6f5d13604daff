#include "gigs/song_request.h"

#include <gtest/gtest.h>

#include <string>

#include "gig_test_fixture.h"

namespace velmaris::gigs {
namespace {

class SongRequestTest : public GigTest {};

TEST_F(SongRequestTest, ATitleIsAPlainSubstringOfTheLowerCasedNames) {
  store_names("KJ", "s1",
              {"SC1234 - Adele - Hello.cdg", "Under_Score.mp3", "100% Pure Love.mp3", "back\\slash.mp3",
               "Été Indien.mp3", "café.mp3"});
  store_names("KJ", "s2", {"Rolling in the Deep.cdg"});
  struct Case {
    std::string title;
    bool found;
  };
  const Case cases[] = {
      {"hello", true},
      {"HELLO", true},                 // ASCII letters fold on both sides
      {"adele - hel", true},           // any part of a name
      {"rolling in the deep", false},  // another scan's file
      {"100% pure", true},             // "%" is itself...
      {"100%love", false},             // ...never any run of characters
      {"%", true},
      {"under_score", true},  // "_" is itself...
      {"hel_o", false},       // ...never any one character
      {"a_ele", false},
      {"back\\slash", true},  // the escape character is itself too
      {"k\\s", true},
      {"\\%", false},
      {"CAFÉ", true},         // a non-ASCII capital lower-cased in the title...
      {"ÉTÉ INDIEN", false},  // ...matches only names holding the small letter
      {"été indien", false},
      {"", true},  // an empty title: any file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Result<bool> found = check_request(c.title, "KJ", "s1");
    ASSERT_OK(found);
    EXPECT_EQ(*found, c.found);
  }
}

TEST_F(SongRequestTest, UnknownScansAndEmptyScansHoldNothing) {
  store_names("KJ", "empty", {});
  store_names("KJ", "s1", {"hello.cdg"});
  for (auto [scan, drive] : {std::pair{"empty", "KJ"}, std::pair{"s9", "KJ"}, std::pair{"s1", "New Drive"}}) {
    SCOPED_TRACE(std::string(scan) + " on " + drive);
    Result<bool> found = check_request("", drive, scan);
    ASSERT_OK(found);
    EXPECT_FALSE(*found);
  }
}

TEST_F(SongRequestTest, AFailedCountIsAnErrorNotAnAnswer) {
  store_names("KJ", "s1", {"hello.cdg", "hello again.cdg"});
  {
    db::Connection db = open_drive("KJ");
    fail_reading(db, "filename");
    EXPECT_ERR(check_request(db, "hello", "s1"), "Query error: integer overflow");
  }
  db::Connection db = open_drive("KJ");
  drop_column(db, "filename");
  EXPECT_ERR(check_request(db, "hello", "s1"), "Query error: no such column: filename");
}

}  // namespace
}  // namespace velmaris::gigs
