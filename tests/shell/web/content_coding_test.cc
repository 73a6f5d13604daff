#include "shell/web/content_coding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmaris::shell::web {
namespace {

TEST(ContentCodingTest, AcceptsACodingListedWithoutAZeroQuality) {
  const struct {
    std::vector<std::string> values;
    bool br;
  } cases[] = {
      {{"gzip, deflate, br, zstd"}, true},
      {{"BR"}, true},
      {{"gzip", "br;q=0.5"}, true},
      {{"br;q=0"}, false},
      {{"br; q=0.000"}, false},
      {{"br;q=0.001"}, true},
      {{"gzip, deflate"}, false},
      {{"*"}, true},
      {{"*;q=0"}, false},
      {{"*, br;q=0"}, false},
      {{"brotli"}, false},
      {{""}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.empty() ? "(none)" : c.values.front());
    EXPECT_EQ(accepts_coding(c.values, "br"), c.br);
  }
}

}  // namespace
}  // namespace velmaris::shell::web
