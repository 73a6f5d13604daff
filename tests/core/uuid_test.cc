/*
 * Tests that new_uuid_v4 gives 36-character lower-case hyphenated version 4 text, and that 1000
 * calls give 1000 distinct ids.
 */
#include "core/uuid.h"

#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace velmaris {
namespace {

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST(UuidTest, IsLowerCaseHyphenatedVersion4) {
  for (int i = 0; i < 100; ++i) {
    const std::string id = new_uuid_v4();
    SCOPED_TRACE(id);
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t at = 0; at < id.size(); ++at) {
      // Hyphens separate the 8-4-4-4-12 hex groups; every other character must be 0-9 or a-f.
      if (at == 8 || at == 13 || at == 18 || at == 23) {
        EXPECT_EQ(id[at], '-') << at;
      } else {
        EXPECT_TRUE(is_lower_hex(id[at])) << at;
      }
    }
    EXPECT_EQ(id[14], '4');                                                    // the version
    EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos);  // the variant
  }
}

TEST(UuidTest, EachCallGivesANewId) {
  std::set<std::string> ids;
  // The set keeps only distinct ids, so a single repeat would leave fewer than 1000.
  for (int i = 0; i < 1000; ++i) ids.insert(new_uuid_v4());
  EXPECT_EQ(ids.size(), 1000u);
}

}  // namespace
}  // namespace velmaris
