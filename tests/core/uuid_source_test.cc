#include "core/uuid_source.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace velmaris {
namespace {

// 1000 ids draw the random pool four times over.
TEST(UuidSourceTest, GivesDistinctVersion4IdsAcrossPoolRefills) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  UuidSource source;
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = source.next();
    ASSERT_TRUE(std::regex_match(id, form)) << i << ": " << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);

  UuidSource other;
  EXPECT_EQ(ids.count(other.next()), 0u) << "two sources do not repeat each other";
}

}  // namespace
}  // namespace velmaris
