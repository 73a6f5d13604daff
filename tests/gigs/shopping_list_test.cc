#include "gigs/shopping_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gig_test_fixture.h"

namespace velmaris::gigs {
namespace {

class ShoppingListTest : public GigTest {
 protected:
  static std::vector<ShoppingListItem> shopping_list(const std::vector<std::string>& gig_types) {
    Result<std::vector<ShoppingListItem>> items = export_shopping_list("s1", "KJ", gig_types);
    EXPECT_TRUE(items.has_value()) << items.error();
    return items ? *items : std::vector<ShoppingListItem>();
  }

  static const ShoppingListItem* find_title(const std::vector<ShoppingListItem>& items, std::string_view title) {
    for (const ShoppingListItem& item : items) {
      if (item.title == title) return &item;
    }
    return nullptr;
  }
};

TEST_F(ShoppingListTest, ASongMissingFromSeveralListsIsListedOnceUnderTheFirstType) {
  store_names("KJ", "s1", {"Baby Shark.cdg", "Los del Rio - x.mp3"});
  // Kids and line dance share Cupid Shuffle, Cha Cha Slide, Macarena and
  // Baby Shark; the drive holds Baby Shark, and "Macarena" by "Los del Río"
  // is not found by "Los del Rio".
  const std::vector<ShoppingListItem> items = shopping_list({"linedance", "kids"});
  EXPECT_EQ(items.size(), 29u + 29u - 3u);
  EXPECT_EQ(find_title(items, "Baby Shark"), nullptr);
  const ShoppingListItem* shuffle = find_title(items, "Cupid Shuffle");
  ASSERT_NE(shuffle, nullptr);
  EXPECT_EQ(shuffle->gig_type, "linedance");
  EXPECT_EQ(shuffle->category, "Essential");
  EXPECT_EQ(shuffle->artist, "Cupid");
  // Line dance first, in list order; then what only kids adds.
  EXPECT_EQ(items.front().title, "Cupid Shuffle");
  EXPECT_EQ(items[28].title, "The Git Up");
  EXPECT_EQ(items[29].title, "Let It Go");
  EXPECT_EQ(items[29].gig_type, "kids");
  EXPECT_EQ(items.back().title, "Celebration");
}

TEST_F(ShoppingListTest, RepeatedTypesAndTypesOfTheSameListAddNothing) {
  store_names("KJ", "s1", {});
  const std::vector<ShoppingListItem> once = shopping_list({"kids"});
  ASSERT_EQ(once.size(), 30u);
  const std::vector<ShoppingListItem> twice = shopping_list({"kids", "kids"});
  ASSERT_EQ(twice.size(), 30u);
  const std::vector<ShoppingListItem> karaoke = shopping_list({"Karaoke Night", "karaoke", "kids"});
  // An unknown type is the karaoke list, under its own text; the second
  // karaoke type adds nothing; kids adds what the karaoke list lacks.
  // Both hold Let It Go, Happy, Can't Stop the Feeling!, Shake It Off, Roar,
  // Build Me Up Buttercup and Dancing Queen by the same artists.
  ASSERT_EQ(karaoke.size(), 100u + 30u - 7u);
  EXPECT_EQ(karaoke.front().gig_type, "Karaoke Night");
  EXPECT_EQ(karaoke[99].gig_type, "Karaoke Night");
  EXPECT_EQ(karaoke[100].gig_type, "kids");
}

TEST_F(ShoppingListTest, NoTypesOpenNoDatabase) {
  Result<std::vector<ShoppingListItem>> items = export_shopping_list("s1", "Never Scanned", {});
  ASSERT_OK(items);
  EXPECT_TRUE(items->empty());
  EXPECT_FALSE(std::filesystem::exists(profiles() / "Never_Scanned.db"));
}

TEST_F(ShoppingListTest, AFailedReadEndsTheListWithNothingOfIt) {
  store_names("KJ", "s1", {"let it go.cdg", "x.mp3"});
  db::Connection db = open_drive("KJ");
  fail_reading(db, "filename");
  const std::vector<std::string> types = {"kids", "rock"};
  EXPECT_ERR(export_shopping_list(db, "s1", types), "Query error: integer overflow");
}

}  // namespace
}  // namespace velmaris::gigs
