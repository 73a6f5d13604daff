/*
 * Tests UuidSource. A thousand ids from next() must each pass is_uuid_v4_text and all differ, and
 * a second source's first id must not be among them. next(id) must overwrite all of a longer
 * reused string.
 */
#include "core/uuid_source.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/uuid_form.h"

namespace velmaris {
namespace {

// 1000 ids draw the random pool four times over.
TEST(UuidSourceTest, GivesDistinctVersion4IdsAcrossPoolRefills) {
  UuidSource source;
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = source.next();
    ASSERT_TRUE(testing::is_uuid_v4_text(id)) << i << ": " << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);

  UuidSource other;
  EXPECT_EQ(ids.count(other.next()), 0u) << "two sources do not repeat each other";
}

TEST(UuidSourceTest, WritesOverTheWholeOfAReusedString) {
  UuidSource source;
  // The text is longer than an id, so leftover characters or appending would fail the form check.
  std::string id = "a longer text that must be replaced whole, not appended to";
  source.next(id);
  EXPECT_TRUE(testing::is_uuid_v4_text(id)) << id;
}

}  // namespace
}  // namespace velmaris
