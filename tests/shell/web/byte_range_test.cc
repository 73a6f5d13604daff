#include "shell/web/byte_range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace velmaris::shell::web {
namespace {

constexpr SelectedRange kWhole{};
constexpr SelectedRange kUnsatisfiable{.answer = RangeAnswer::kUnsatisfiable, .part = {}};

constexpr SelectedRange part(std::uint64_t first, std::uint64_t length) {
  return {.answer = RangeAnswer::kPart, .part = {.first = first, .length = length}};
}

TEST(ByteRangeTest, OneRangeIsCutAtTheEndAndOneOutsideIsUnsatisfiable) {
  struct Case {
    std::string_view range;
    std::uint64_t size;
    SelectedRange selected;
  };
  const Case cases[] = {
      {"", 10, kWhole},
      {"bytes=2-5", 10, part(2, 4)},
      {"bytes=0-0", 10, part(0, 1)},
      {"bytes=0-", 10, part(0, 10)},
      {"bytes=7-", 10, part(7, 3)},
      {"bytes=9-9", 10, part(9, 1)},
      {"bytes=3-99999999", 10, part(3, 7)},
      {"bytes=3-99999999999999999999999", 10, part(3, 7)},
      {"Bytes=2-5", 10, part(2, 4)},
      {"bytes=10-", 10, kUnsatisfiable},
      {"bytes=10-20", 10, kUnsatisfiable},
      {"bytes=99999990-99999999", 10, kUnsatisfiable},
      {"bytes=99999999999999999999999-", 10, kUnsatisfiable},
      {"bytes=0-", 0, kUnsatisfiable},
      {"bytes=-3", 10, part(7, 3)},
      {"bytes=-10", 10, part(0, 10)},
      {"bytes=-11", 10, part(0, 10)},
      {"bytes=-99999999999999999999999", 10, part(0, 10)},
      {"bytes=-0", 10, kUnsatisfiable},
      {"bytes=-0", 0, kUnsatisfiable},
      {"bytes=-5", 0, kWhole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.range << "\" of " << c.size);
    EXPECT_EQ(select_byte_range(c.range, c.size), c.selected);
  }
}

TEST(ByteRangeTest, AnythingButOneByteRangeAsksForTheWholeBody) {
  for (const std::string_view range :
       {"bytes=0-1,4-5", "bytes=0-1, 4-5", "bytes=20-30,40-50", "bytes=0-5,", "bytes=5-2", "bytes=-", "bytes=", "bytes",
        "bytes=a-5", "bytes=1-b", "bytes=+1-5", "bytes= 1-5", "bytes=1-5 ", "bytes=1--5", "items=0-5", "bytesx=0-5",
        "0-5"}) {
    SCOPED_TRACE(range);
    EXPECT_EQ(select_byte_range(range, 10), kWhole);
  }
}

}  // namespace
}  // namespace velmaris::shell::web
