#include "core/text/utf8_stream_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf8_lossy.h"

namespace velmaris::text {
namespace {

bool check_in_pieces(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  Utf8StreamCheck check;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    check.add(std::string_view(bytes).substr(from, cut - from));
    from = cut;
  }
  check.add(std::string_view(bytes).substr(from));
  return check.finish();
}

// However the stream is cut into pieces, the answer is the one for the whole.
TEST(Utf8StreamCheckTest, AgreesWithTheWholeTextWhereverItIsCut) {
  const std::string cases[] = {
      "",
      "plain ascii",
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA4 \xF4\x8F\xBF\xBF",  // 2, 3 and 4 bytes, the last code point
      "\xC3",                                                        // cut at the end
      "ab\xE2\x82",                                                  // cut at the end
      "\xF0\x9F\x8E",                                                // cut at the end
      "\xC0\xAF",                                                    // overlong
      "\xE0\x80\xAF",                                                // overlong
      "\xED\xA0\x80",                                                // surrogate
      "\xF4\x90\x80\x80",                                            // above U+10FFFF
      "\xF5\x80\x80\x80",                                            // no such lead byte
      "a\x80z",                                                      // lone continuation
      "\xE2\x28\xA1",                                                // second byte not a continuation
      "\xC3\xA9\xC3",                                                // cut after a good character
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const bool whole = is_valid_utf8(bytes);
    EXPECT_EQ(check_in_pieces(bytes, {}), whole);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      EXPECT_EQ(check_in_pieces(bytes, {cut}), whole);
    }
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) every_byte.push_back(cut);
    EXPECT_EQ(check_in_pieces(bytes, every_byte), whole);
  }
}

}  // namespace
}  // namespace velmaris::text
