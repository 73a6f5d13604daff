/*
 * Tests AscendingUuidSource. Its ids must be version 4 UUID text that rises strictly, and ids from
 * separate sources must not overlap. next can also overwrite a reused string in full. With
 * scripted random bytes, the first id is the 16-byte start placed into the bits not fixed by
 * version and variant, and each later id adds one plus 48 random bits. Carries skip over the fixed
 * bits, and the value wraps to zero at the top. start_above moves the start above a given id plus
 * a random offset, but only before any id has been given out.
 */
#include "core/ascending_uuid_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/uuid_form.h"

namespace velmaris {
namespace {

// 5000 ids draw the random pool several times over.
TEST(AscendingUuidSourceTest, GivesDistinctAscendingVersion4Ids) {
  AscendingUuidSource source;
  std::vector<std::string> ids;
  for (int i = 0; i < 5000; ++i) {
    ids.push_back(source.next());
    ASSERT_TRUE(testing::is_uuid_v4_text(ids.back())) << i << ": " << ids.back();
    if (i > 0) {
      // Plain string comparison matches numeric order here because every id has the same length
      // and lower-case hex digits.
      ASSERT_LT(ids[i - 1], ids[i]) << i;
    }
  }
  AscendingUuidSource other;
  const std::string first_of_other = other.next();
  // binary_search relies on the ascending order checked above.
  EXPECT_FALSE(std::binary_search(ids.begin(), ids.end(), first_of_other)) << "two sources start apart";
}

TEST(AscendingUuidSourceTest, WritesOverTheWholeOfAReusedString) {
  AscendingUuidSource source;
  std::string id = "a longer text that must be replaced whole, not appended to";
  // The text passed in is longer than a UUID, so a result that only replaced a prefix would fail
  // the form check.
  source.next(id);
  EXPECT_TRUE(testing::is_uuid_v4_text(id)) << id;
}

// Random bytes from a script: the start (16 bytes, most significant first),
// then 6 bytes per step, zeros after the script.
AscendingUuidSource::RandomBytes scripted(std::vector<std::uint8_t> script) {
  // The script is copied into the lambda, and offset advances across calls, so each call continues
  // where the last one stopped and returns zeros once the script runs out.
  return [script, offset = std::size_t{0}](std::span<std::uint8_t> out) mutable {
    for (std::uint8_t& byte : out) byte = offset < script.size() ? script[offset++] : 0;
  };
}

std::vector<std::uint8_t> start_with_low_bits(int bits, std::vector<std::uint8_t> steps = {}) {
  std::vector<std::uint8_t> start(16, 0);
  // Bit k sets bit k%8 of byte 15-k/8, counting from the least significant end. For example, 56
  // bits fill the last seven bytes with 0xff, and 9 bits set byte 15 to 0xff and byte 14 to 0x01.
  for (int bit = 0; bit < bits; ++bit) start[15 - bit / 8] |= static_cast<std::uint8_t>(1 << (bit % 8));
  start.insert(start.end(), steps.begin(), steps.end());
  return start;
}

// The counter carries across the version and variant bits, which keep their
// values, and wraps at the top without repeating.
TEST(AscendingUuidSourceTest, CountsAcrossTheFixedBitsAndWrapsAtTheTop) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> random;
    std::vector<std::string> ids;
  };
  // The first id is the start itself. After the 16 start bytes, each next call reads six step
  // bytes: an empty script gives a step of 0+1, bytes ending 01 00 give 0x100+1=0x101, and six
  // 0xff bytes give 2^48-1+1=2^48. Sixty-two set bits fill everything below the variant bits, so
  // one more carries past them into the version nibble's neighbour. Setting all 128 bits leaves
  // the 122 free bits all set, and the step after that wraps to zero.
  const Case cases[] = {
      {"zero start, steps of one",
       start_with_low_bits(0),
       {"00000000-0000-4000-8000-000000000000", "00000000-0000-4000-8000-000000000001",
        "00000000-0000-4000-8000-000000000002"}},
      {"carry into the variant byte",
       start_with_low_bits(56),
       {"00000000-0000-4000-80ff-ffffffffffff", "00000000-0000-4000-8100-000000000000"}},
      {"carry past the variant bits",
       start_with_low_bits(62),
       {"00000000-0000-4000-bfff-ffffffffffff", "00000000-0000-4001-8000-000000000000"}},
      {"carry past the version nibble",
       start_with_low_bits(70),
       {"00000000-0000-40ff-bfff-ffffffffffff", "00000000-0000-4100-8000-000000000000"}},
      {"a random step adds its 48 bits and one",
       start_with_low_bits(0, {0x00, 0x00, 0x00, 0x00, 0x01, 0x00}),
       {"00000000-0000-4000-8000-000000000000", "00000000-0000-4000-8000-000000000101"}},
      {"the largest step",
       start_with_low_bits(0, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}),
       {"00000000-0000-4000-8000-000000000000", "00000000-0000-4000-8001-000000000000"}},
      {"all 122 bits set, then a wrap",
       start_with_low_bits(128),
       {"ffffffff-ffff-4fff-bfff-ffffffffffff", "00000000-0000-4000-8000-000000000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own source on its own script, so no state carries from one case into
    // the next.
    AscendingUuidSource source(scripted(c.random));
    std::set<std::string> seen;
    for (const std::string& expected : c.ids) {
      const std::string id = source.next();
      EXPECT_EQ(id, expected);
      EXPECT_TRUE(testing::is_uuid_v4_text(id)) << id;
      // A repeat, even straight after the wrap, would fail this insert.
      EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
    }
  }
}

// Above a given id the first id is that id plus one plus 100 random bits (64
// from the first eight random bytes, 36 from the top of the next five); a
// text that is not a UUID leaves the start random.
TEST(AscendingUuidSourceTest, StartsAboveAGivenIdOrAtRandomForAnythingElse) {
  constexpr const char* kGiven = "01234567-89ab-4cde-8f01-23456789abcd";
  std::vector<std::uint8_t> offset(13, 0);
  offset[7] = 0x01;   // 2^36
  offset[12] = 0x10;  // 1
  struct Case {
    const char* name;
    std::string above;
    std::vector<std::uint8_t> random;
    std::vector<std::string> ids;
  };
  // With an empty script the offset is zero, so the first id is the given id plus one and the next
  // adds one more. The offset case adds 2^36 and 1 plus the usual one, which turns 23456789abcd
  // into 23556789abcf. Upper-case digits, a misplaced hyphen and any text that is not a UUID fall
  // back to a random start, which here is 1.
  const Case cases[] = {
      {"no offset: the next id up",
       kGiven,
       {},
       {"01234567-89ab-4cde-8f01-23456789abce", "01234567-89ab-4cde-8f01-23456789abcf"}},
      {"an offset of 2^36 + 1", kGiven, offset, {"01234567-89ab-4cde-8f01-23556789abcf"}},
      {"above the top: wraps to the bottom",
       "ffffffff-ffff-4fff-bfff-ffffffffffff",
       {},
       {"00000000-0000-4000-8000-000000000000"}},
      {"not a UUID: random start", "other", start_with_low_bits(1), {"00000000-0000-4000-8000-000000000001"}},
      {"upper-case digits: random start",
       "01234567-89AB-4CDE-8F01-23456789ABCD",
       start_with_low_bits(1),
       {"00000000-0000-4000-8000-000000000001"}},
      {"a hyphen out of place: random start",
       "0123456-789ab-4cde-8f01-23456789abcd",
       start_with_low_bits(1),
       {"00000000-0000-4000-8000-000000000001"}},
      {"empty: random start", "", start_with_low_bits(1), {"00000000-0000-4000-8000-000000000001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AscendingUuidSource source(scripted(c.random));
    source.start_above(c.above);
    for (const std::string& expected : c.ids) {
      const std::string id = source.next();
      EXPECT_EQ(id, expected);
      EXPECT_TRUE(testing::is_uuid_v4_text(id)) << id;
    }
  }
  AscendingUuidSource started(scripted(start_with_low_bits(1)));
  EXPECT_EQ(started.next(), "00000000-0000-4000-8000-000000000001");
  started.start_above(kGiven);
  // This call to start_above comes after the first id was given out, so it is ignored and the
  // count simply continues from 1 to 2.
  EXPECT_EQ(started.next(), "00000000-0000-4000-8000-000000000002") << "too late once ids were given out";
}

}  // namespace
}  // namespace velmaris
