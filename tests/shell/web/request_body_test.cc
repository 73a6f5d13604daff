/*
 * Checks two rules of request bodies: declared_body reads a request's Transfer-Encoding and
 * Content-Length values and says whether there is no body, a body whose end is known (kFramed), or
 * one whose end is not certain (kUnframed); method_takes_body says whether a method may carry a
 * body at all. Each case table is walked in order, with a trace naming the inputs of any case that
 * fails.
 */
#include "shell/web/request_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmaris::shell::web {
namespace {

// A length counts only when every Content-Length value is the same plain run of decimal digits. So
// "0","0" gives kNone while "12","13" and "0","12" give kUnframed. Leading zeros keep the value,
// so "000" is no body and "012" frames like "12". A length too large for any integer still frames.
// Only a single "chunked" coding, in any letter case, with no length beside it, frames a body
// without a length.
TEST(RequestBodyTest, ABodyIsTakenOnlyWhenItsEndIsCertain) {
  struct Case {
    std::vector<std::string> transfer_encodings;
    std::vector<std::string> content_lengths;
    DeclaredBody body;
  };
  const Case cases[] = {
      {{}, {}, DeclaredBody::kNone},
      {{}, {"0"}, DeclaredBody::kNone},
      {{}, {"000"}, DeclaredBody::kNone},
      {{}, {"0", "0"}, DeclaredBody::kNone},
      {{}, {"12"}, DeclaredBody::kFramed},
      {{}, {"012"}, DeclaredBody::kFramed},
      {{}, {"12", "12"}, DeclaredBody::kFramed},
      {{}, {"99999999999999999999999"}, DeclaredBody::kFramed},
      {{"chunked"}, {}, DeclaredBody::kFramed},
      {{"Chunked"}, {}, DeclaredBody::kFramed},
      // Lengths that some reader would take otherwise.
      {{}, {""}, DeclaredBody::kUnframed},
      {{}, {"12", "13"}, DeclaredBody::kUnframed},
      {{}, {"0", "12"}, DeclaredBody::kUnframed},
      {{}, {"12, 12"}, DeclaredBody::kUnframed},
      {{}, {"+12"}, DeclaredBody::kUnframed},
      {{}, {" 12"}, DeclaredBody::kUnframed},
      {{}, {"-1"}, DeclaredBody::kUnframed},
      {{}, {"12abc"}, DeclaredBody::kUnframed},
      {{}, {"0x10"}, DeclaredBody::kUnframed},
      // Codings other than chunked alone.
      {{"chunked"}, {"12"}, DeclaredBody::kUnframed},
      {{"chunked"}, {"0"}, DeclaredBody::kUnframed},
      {{"gzip"}, {}, DeclaredBody::kUnframed},
      {{"gzip, chunked"}, {}, DeclaredBody::kUnframed},
      {{"chunked", "chunked"}, {}, DeclaredBody::kUnframed},
      {{"identity"}, {}, DeclaredBody::kUnframed},
      {{""}, {}, DeclaredBody::kUnframed},
  };
  for (const Case& c : cases) {
    // Both lists are printed so that a failing case names its own inputs.
    SCOPED_TRACE(testing::PrintToString(c.transfer_encodings) + " " + testing::PrintToString(c.content_lengths));
    EXPECT_EQ(declared_body(c.transfer_encodings, c.content_lengths), c.body);
  }
}

TEST(RequestBodyTest, FourMethodsMayDeclareABody) {
  // Only these four upper-case names pass; "post" among the refused shows the match is case
  // sensitive.
  for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    EXPECT_TRUE(method_takes_body(method));
  }
  for (const char* method : {"GET", "HEAD", "OPTIONS", "TRACE", "CONNECT", "PRI", "post"}) {
    SCOPED_TRACE(method);
    EXPECT_FALSE(method_takes_body(method));
  }
}

}  // namespace
}  // namespace velmaris::shell::web
