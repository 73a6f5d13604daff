#include "shell/web/request_origin.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmaris::shell::web {
namespace {

TEST(RequestOriginTest, AcceptsOnlyThisServersLoopbackNamesAndAnOpaqueOriginWhereAdmitted) {
  struct Case {
    std::vector<std::string> hosts;
    std::vector<std::string> origins;
    bool accepted;
    // Refusing an opaque origin is the default, so only the last group of cases, which set
    // kAdmitted, can accept "null".
    OpaqueOrigin opaque = OpaqueOrigin::kRefused;
  };
  const Case cases[] = {
      {{"127.0.0.1:4321"}, {}, true},
      {{"localhost:4321"}, {}, true},
      {{"127.0.0.1:4321"}, {"http://127.0.0.1:4321"}, true},
      {{"127.0.0.1:4321"}, {"http://localhost:4321"}, true},
      {{"localhost:4321"}, {"http://127.0.0.1:4321"}, true},
      // Host
      {{}, {}, false},
      {{"evil.example:4321"}, {}, false},
      {{"127.0.0.1:4322"}, {}, false},
      {{"127.0.0.1"}, {}, false},
      {{"localhost"}, {}, false},
      {{"LOCALHOST:4321"}, {}, false},
      {{"127.0.0.1:4321."}, {}, false},
      {{"[::1]:4321"}, {}, false},
      {{"127.0.0.1:4321", "evil.example:4321"}, {}, false},
      {{"evil.example:4321"}, {"http://127.0.0.1:4321"}, false},
      // Origin
      {{"127.0.0.1:4321"}, {"http://evil.example"}, false},
      {{"127.0.0.1:4321"}, {"http://evil.example:4321"}, false},
      {{"127.0.0.1:4321"}, {"null"}, false},
      {{"127.0.0.1:4321"}, {""}, false},
      {{"127.0.0.1:4321"}, {"https://127.0.0.1:4321"}, false},
      {{"127.0.0.1:4321"}, {"http://127.0.0.1:4321/"}, false},
      {{"127.0.0.1:4321"}, {"http://127.0.0.1:1234"}, false},
      {{"127.0.0.1:4321"}, {"http://127.0.0.1:4321", "http://evil.example"}, false},
      // A sandboxed page, where the route admits it: the Host check stays.
      {{"127.0.0.1:4321"}, {"null"}, true, OpaqueOrigin::kAdmitted},
      {{"localhost:4321"}, {"null"}, true, OpaqueOrigin::kAdmitted},
      {{"127.0.0.1:4321"}, {"http://127.0.0.1:4321"}, true, OpaqueOrigin::kAdmitted},
      {{"127.0.0.1:4321"}, {}, true, OpaqueOrigin::kAdmitted},
      {{"evil.example:4321"}, {"null"}, false, OpaqueOrigin::kAdmitted},
      {{"127.0.0.1:4321"}, {"Null"}, false, OpaqueOrigin::kAdmitted},
      {{"127.0.0.1:4321"}, {"null", "null"}, false, OpaqueOrigin::kAdmitted},
      {{"127.0.0.1:4321"}, {"http://evil.example"}, false, OpaqueOrigin::kAdmitted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.hosts) + " " + testing::PrintToString(c.origins) +
                 (c.opaque == OpaqueOrigin::kAdmitted ? " (opaque origin admitted)" : ""));
    // 4321 is the port the server is taken to listen on, which Host and Origin must both carry.
    EXPECT_EQ(is_own_origin_request(c.hosts, c.origins, 4321, c.opaque), c.accepted);
  }
}

}  // namespace
}  // namespace velmaris::shell::web
