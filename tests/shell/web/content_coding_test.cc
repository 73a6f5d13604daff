#include "shell/web/content_coding.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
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

std::string gzip(std::string_view data) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, data.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string brotli(std::string_view data) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                                    reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A compressed request body is inflated, and its bound holds for what it
// inflates to: a small body that inflates past the bound is refused.
TEST(ContentCodingTest, ARequestBodyIsInflatedWithinItsBound) {
  const std::string json = R"({"plan":")" + std::string(100000, 'a') + R"("})";
  constexpr std::uint64_t kBound = 200000;
  const std::string bomb(kBound + 1, '[');
  const struct {
    const char* label;
    std::vector<std::string> codings;
    std::string body;
    int refusal;
    std::string bytes;
  } cases[] = {
      {"no coding", {}, json, 0, json},
      {"identity", {"Identity"}, json, 0, json},
      {"gzip", {"gzip"}, gzip(json), 0, json},
      {"gzip in capitals", {"GZIP"}, gzip(json), 0, json},
      {"brotli", {"br"}, brotli(json), 0, json},
      {"gzip past the bound", {"gzip"}, gzip(bomb), 413, ""},
      {"brotli past the bound", {"br"}, brotli(bomb), 413, ""},
      {"gzip cut short", {"gzip"}, gzip(json).substr(0, 20), 400, ""},
      {"gzip with more after it", {"gzip"}, gzip(json) + "x", 400, ""},
      {"not gzip", {"gzip"}, json, 400, ""},
      {"brotli cut short", {"br"}, brotli(json).substr(0, 10), 400, ""},
      {"another coding", {"zstd"}, json, 415, ""},
      {"two codings", {"gzip, br"}, json, 415, ""},
      {"two fields", {"gzip", "gzip"}, gzip(json), 415, ""},
      {"an empty body", {"gzip"}, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const DecodedBody decoded = decode_request_body(c.codings, c.body, kBound);
    EXPECT_EQ(decoded.refusal, c.refusal);
    EXPECT_EQ(decoded.bytes, c.bytes);
  }
}

// A stopping server does not wait for a body to inflate: the inflation is
// given up at once. A body with nothing to inflate is taken as it is.
TEST(ContentCodingTest, InflatingIsGivenUpOnceTheServerStops) {
  const std::string json = R"({"plan":")" + std::string(1000000, 'a') + R"("})";
  const std::atomic<bool> stopping = true;
  const std::atomic<bool> serving = false;
  const struct {
    const char* label;
    std::vector<std::string> codings;
    std::string body;
    int refusal;
  } cases[] = {
      {"gzip", {"gzip"}, gzip(json), 503},
      {"brotli", {"br"}, brotli(json), 503},
      {"no coding", {}, json, 0},
      {"identity", {"identity"}, json, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decode_request_body(c.codings, c.body, json.size(), &stopping).refusal, c.refusal);
    const DecodedBody served = decode_request_body(c.codings, c.body, json.size(), &serving);
    EXPECT_EQ(served.refusal, 0);
    EXPECT_EQ(served.bytes, json);
  }
}

}  // namespace
}  // namespace velmaris::shell::web
