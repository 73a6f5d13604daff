#include "shell/web/web_args.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::shell::web {
namespace {

TEST(WebArgsTest, ReadsAnOptionalPort) {
  struct Case {
    std::vector<std::string_view> args;
    Result<int> port;
  };
  const Case cases[] = {
      {{}, 0},
      {{"--port", "0"}, 0},
      {{"--port", "8080"}, 8080},
      {{"--port", "65535"}, 65535},
      {{"--port", "65536"}, Err("invalid port `65536`")},
      {{"--port", "-1"}, Err("invalid port `-1`")},
      {{"--port", "+80"}, Err("invalid port `+80`")},
      {{"--port", " 80"}, Err("invalid port ` 80`")},
      {{"--port", "80x"}, Err("invalid port `80x`")},
      {{"--port", ""}, Err("invalid port ``")},
      {{"--port", "99999999999999999999"}, Err("invalid port `99999999999999999999`")},
      {{"--port"}, Err("missing value for --port")},
      {{"--port", "1", "--port", "2"}, Err("--port given twice")},
      {{"--port=80"}, Err("unexpected argument `--port=80`")},
      {{"8080"}, Err("unexpected argument `8080`")},
      {{"--port", "80", "extra"}, Err("unexpected argument `extra`")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Result<int> port = parse_web_port(c.args);
    EXPECT_EQ(port.has_value(), c.port.has_value());
    if (port && c.port) {
      EXPECT_EQ(*port, *c.port);
    }
    if (!port && !c.port) {
      EXPECT_EQ(port.error(), c.port.error());
    }
  }
}

}  // namespace
}  // namespace velmaris::shell::web
