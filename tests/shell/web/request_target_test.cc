/*
 * Checks target_path, which cuts a request target at its first '?' and leaves the path undecoded,
 * and query_value, which finds a parameter's value in the query.
 */
#include "shell/web/request_target.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace velmaris::shell::web {
namespace {

TEST(RequestTargetTest, PathIsTheTargetBeforeTheQuery) {
  EXPECT_EQ(target_path("/ipc/get%5Fapp_info"), "/ipc/get%5Fapp_info");
  EXPECT_EQ(target_path("/events?key=abc"), "/events");
  EXPECT_EQ(target_path("/?"), "/");
}

// Parameter names and values are percent-decoded, so "k%65y" matches "key", but '+' stays '+'. The
// first matching parameter wins. A name without '=' gives an empty value. A name that only starts
// or ends with "key" does not match, and an empty query gives no value.
TEST(RequestTargetTest, QueryValueIsTheFirstDecodedValue) {
  struct Case {
    std::string_view target;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"/events?key=abc", "abc"},
      {"/events?key=%23%26%2B%25", "#&+%"},
      {"/events?key=a+b", "a+b"},
      {"/events?x=1&key=abc&key=def", "abc"},
      {"/events?k%65y=abc", "abc"},
      {"/events?key=", ""},
      {"/events?key", ""},
      {"/events?keys=abc", std::nullopt},
      {"/events?xkey=abc", std::nullopt},
      {"/events", std::nullopt},
      {"/events?", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(query_value(c.target, "key"), c.key);
  }
}

}  // namespace
}  // namespace velmaris::shell::web
