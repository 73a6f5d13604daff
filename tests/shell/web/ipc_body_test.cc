/*
 * Tests ipc_args_from_body, which picks between JSON arguments and raw bytes by the request's
 * Content-Type. Only application/octet-stream gives BytesPayload, whatever its letter case,
 * surrounding spaces or parameters. Any other type, including an empty one or a longer name that
 * merely starts the same way, keeps the body as JSON text.
 */
#include "shell/web/ipc_body.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaris::shell::web {
namespace {

TEST(IpcBodyTest, ReadsTheBodyByItsContentType) {
  struct Case {
    std::string_view content_type;
    std::string body;
    ipc::IpcArgs args;
  };
  using namespace std::string_literals;
  // An empty body always becomes the JSON text "{}", even under application/octet-stream. The
  // "\x01\0\xff"s literal keeps its embedded NUL in the body.
  const Case cases[] = {
      {"application/json", "", ipc::JsonArgs{"{}"}},
      {"", "", ipc::JsonArgs{"{}"}},
      {"application/octet-stream", "", ipc::JsonArgs{"{}"}},
      {"application/json", R"({"scanId":"a"})", ipc::JsonArgs{R"({"scanId":"a"})"}},
      {"text/plain;charset=UTF-8", "not json", ipc::JsonArgs{"not json"}},
      {"", "[1]", ipc::JsonArgs{"[1]"}},
      {"application/octet-stream", "\x01\0\xff"s, ipc::BytesPayload{"\x01\0\xff"s}},
      {"Application/Octet-Stream; x=1", "ab", ipc::BytesPayload{"ab"}},
      {" application/octet-stream ", "ab", ipc::BytesPayload{"ab"}},
      {"application/octet-streams", "ab", ipc::JsonArgs{"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.content_type) + " / " + c.body);
    const ipc::IpcArgs args = ipc_args_from_body(c.content_type, c.body);
    // Comparing the variant index first means the std::get calls below cannot throw on a mismatch.
    ASSERT_EQ(args.index(), c.args.index());
    if (const auto* json = std::get_if<ipc::JsonArgs>(&args)) {
      EXPECT_EQ(json->text, std::get<ipc::JsonArgs>(c.args).text);
    } else {
      EXPECT_EQ(std::get<ipc::BytesPayload>(args).bytes, std::get<ipc::BytesPayload>(c.args).bytes);
    }
  }
}

}  // namespace
}  // namespace velmaris::shell::web
