/*
 * Tests StringInterner, which gives each distinct byte string a dense id from zero in order of
 * first sight, with text() and find() mapping both ways. Also tests IdSet membership and the sizes
 * of intersections and differences.
 */
#include "core/string_interner.h"

#include <gtest/gtest.h>

#include <string>

#include "core/id_set.h"

namespace velmaris {
namespace {

TEST(StringInternerTest, DistinctTextsGetIdsInOrderOfFirstSight) {
  StringInterner names;
  EXPECT_EQ(names.intern("b.mp3"), 0u);
  EXPECT_EQ(names.intern("a.mp3"), 1u);
  EXPECT_EQ(names.intern("b.mp3"), 0u);
  // The empty string is an ordinary text and takes the next id.
  EXPECT_EQ(names.intern(""), 2u);
  // Bytes decide: letter case, composed and decomposed forms, a trailing NUL.
  EXPECT_EQ(names.intern("B.mp3"), 3u);
  EXPECT_EQ(names.intern("Caf\u00e9"), 4u);
  EXPECT_EQ(names.intern("Cafe\u0301"), 5u);
  EXPECT_EQ(names.intern(std::string("b.mp3\0", 6)), 6u);
  EXPECT_EQ(names.size(), 7u);
  EXPECT_EQ(names.text(4), "Caf\u00e9");
  EXPECT_EQ(names.find("a.mp3"), 1u);
  EXPECT_EQ(names.find("A.mp3"), std::nullopt);
  EXPECT_EQ(StringInterner().find(""), std::nullopt);
}

TEST(StringInternerTest, KeepsEveryTextAcrossGrowth) {
  StringInterner names;
  // Ids must stay dense and texts readable as the interner grows to 20000 entries. Every 997th
  // text is sampled back.
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(names.intern("song " + std::to_string(i)), static_cast<unsigned>(i));
  for (int i = 0; i < 20000; i += 997) {
    SCOPED_TRACE(i);
    EXPECT_EQ(names.find("song " + std::to_string(i)), static_cast<unsigned>(i));
    EXPECT_EQ(names.text(static_cast<StringInterner::Id>(i)), "song " + std::to_string(i));
  }
  EXPECT_EQ(names.size(), 20000u);
}

TEST(IdSetTest, SizesOfIntersectionsAndDifferences) {
  IdSet a;
  IdSet b;
  // a and b share 5 and 64. 0, 63 and 200 are only in a, and 65 is only in b, which gives the
  // sizes 2, 3 and 1.
  for (std::uint32_t id : {0u, 5u, 63u, 64u, 200u}) a.insert(id);
  for (std::uint32_t id : {5u, 64u, 65u}) b.insert(id);
  EXPECT_EQ(a.size(), 5u);
  EXPECT_TRUE(a.contains(200) && !a.contains(199) && !b.contains(200));
  EXPECT_EQ(intersection_size(a, b), 2u);
  EXPECT_EQ(intersection_size(b, a), 2u);
  EXPECT_EQ(difference_size(a, b), 3u);
  EXPECT_EQ(difference_size(b, a), 1u);
  EXPECT_EQ(difference_size(b, IdSet()), 3u);
}

}  // namespace
}  // namespace velmaris
