/*
 * Tests UuidV4Batch, whose next(id) writes a lower-case, hyphenated version 4 UUID into the given
 * string. A thousand ids, enough for several refills, must each have the right form and all
 * differ. Two fresh batches must give different first ids.
 */
#include "core/uuid_batch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace velmaris {
namespace {

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST(UuidV4BatchTest, GivesDistinctLowerCaseVersion4IdsAcrossRefills) {
  UuidV4Batch batch;
  std::set<std::string> ids;
  // Starting longer than 36 characters shows that next replaces the contents instead of appending
  // to them.
  std::string id = "a longer text that must be replaced whole, not appended to";
  for (int i = 0; i < 1000; ++i) {  // 16 KB of random bytes: several refills
    batch.next(id);
    SCOPED_TRACE(id);
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t at = 0; at < id.size(); ++at) {
      // The 8-4-4-4-12 layout puts hyphens at 8, 13, 18 and 23.
      if (at == 8 || at == 13 || at == 18 || at == 23) {
        ASSERT_EQ(id[at], '-') << at;
      } else {
        ASSERT_TRUE(is_lower_hex(id[at])) << at;
      }
    }
    // Position 14 is the version digit, and position 19 is the variant, which must be 8, 9, a or
    // b.
    ASSERT_EQ(id[14], '4');
    ASSERT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
}

TEST(UuidV4BatchTest, TwoBatchesDoNotRepeatEachOther) {
  UuidV4Batch first;
  UuidV4Batch second;
  std::string a;
  std::string b;
  first.next(a);
  second.next(b);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace velmaris
