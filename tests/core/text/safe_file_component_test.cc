#include "core/text/safe_file_component.h"

#include <gtest/gtest.h>

#include <string>

namespace velmaris::text {
namespace {

TEST(SafeFileComponentTest, KeepsLettersDigitsUnderscoreAndHyphenOfAnyScript) {
  struct Case {
    std::string input;
    std::string safe;
  };
  const Case cases[] = {
      {"My Drive 2", "My_Drive_2"},
      {"Gig.Set", "Gig_Set"},
      {"Küche", "Küche"},
      {"KJ_Main-2024", "KJ_Main-2024"},
      {"", ""},
      {"..", "__"},
      {"a/../b", "a____b"},
      {"Диск Ω", "Диск_Ω"},
      {"カラオケ", "カラオケ"},
      {"٣٤½Ⅻ", "٣٤½Ⅻ"},  // Nd, No and Nl digits
      {"A&B <Live> \"x\"", "A_B__Live___x_"},
      {"🎤 Party!", "__Party_"},  // one emoji, one "_"
      {"Cafe\u0301", "Cafe_"},   // a combining mark is neither letter nor digit
      {"tab\tnew\nline", "tab_new_line"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"bad\xFF\xFEname", "bad__name"},  // each invalid byte is one character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(safe_file_component(c.input), c.safe);
  }
}

}  // namespace
}  // namespace velmaris::text
