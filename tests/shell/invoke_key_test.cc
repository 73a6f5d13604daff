/*
 * Tests how an invoke key is made and compared. z85_encode turns each four bytes into five
 * characters; fill_random fills a buffer through a getrandom-like function; generate_invoke_key
 * combines the two over sixteen bytes; and keys_equal compares two keys. ScriptedGetrandom
 * controls what each request returns and records its length, so chunking, retries after EINTR and
 * error texts can be checked exactly.
 */
#include "shell/invoke_key.h"

#include <cerrno>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::shell {
namespace {

// The 85 characters a key may use; generated keys are checked against this set.
constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

TEST(Z85EncodeTest, EncodesEachFourBytesBigEndianAsFiveDigits) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
      {{0x00, 0x00, 0x00, 0x00}, "00000"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
      {{}, ""},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "009c61o!#m2NH?C3>iWS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(z85_encode(c.bytes), c.text);
  }
}

TEST(GenerateInvokeKeyTest, GivesTwentyZ85CharactersDifferentEachTime) {
  std::set<std::string> keys;
  // 100 draws must give 100 distinct keys; any repeat shrinks the set and fails the count.
  for (int i = 0; i < 100; ++i) {
    Result<std::string> key = generate_invoke_key();
    ASSERT_OK(key);
    ASSERT_EQ(key->size(), kInvokeKeyLength);
    EXPECT_EQ(key->find_first_not_of(kAlphabet), std::string::npos) << *key;
    keys.insert(*key);
  }
  EXPECT_EQ(keys.size(), 100u);
}

// A getrandom(2) stand-in that serves a script of results and records each
// request's size.
class ScriptedGetrandom {
 public:
  // A positive step serves that many bytes (counting up from 0), a negative
  // one fails with that errno.
  explicit ScriptedGetrandom(std::vector<int> steps) : steps_(std::move(steps)) {}

  GetrandomFn fn() {
    return [this](void* buffer, std::size_t length, unsigned) -> ssize_t {
      requests.push_back(length);
      // Once the script runs out, each request is served in full.
      const int step = next_ < steps_.size() ? steps_[next_++] : static_cast<int>(length);
      if (step < 0) {
        // A negative step sets errno to its magnitude and returns -1, as getrandom does on
        // failure.
        errno = -step;
        return -1;
      }
      const std::size_t served = std::min<std::size_t>(static_cast<std::size_t>(step), length);
      // counter_ persists across calls, so the bytes count up without gaps only if each chunk is
      // written right after the previous one.
      for (std::size_t i = 0; i < served; ++i) static_cast<std::uint8_t*>(buffer)[i] = counter_++;
      return static_cast<ssize_t>(served);
    };
  }

  std::vector<std::size_t> requests;

 private:
  std::vector<int> steps_;
  std::size_t next_ = 0;
  std::uint8_t counter_ = 0;
};

TEST(FillRandomTest, AsksAtMost256BytesAtATimeAndContinuesAfterShortReadsAndEintr) {
  // Trace for 600 bytes: ask 256 and get 256; ask 256 and get EINTR; ask 256 again and get 100;
  // 244 remain, so ask 244, and the ended script serves them all.
  ScriptedGetrandom source({256, -EINTR, 100});
  std::vector<std::uint8_t> buffer(600);
  ASSERT_OK(fill_random(buffer, source.fn()));
  EXPECT_EQ(source.requests, (std::vector<std::size_t>{256, 256, 256, 244}));
  // Byte i must equal i mod 256, so any overlap or gap between chunks shows up here.
  for (std::size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(i)) << i;
}

TEST(FillRandomTest, FailsWithTheSystemErrorText) {
  ScriptedGetrandom source({4, -EIO});
  std::vector<std::uint8_t> buffer(16);
  // The error text joins the system's strerror message with the errno number.
  EXPECT_ERR(fill_random(buffer, source.fn()), "Cannot read random bytes: Input/output error (os error 5)");
}

TEST(GenerateInvokeKeyTest, EncodesSixteenBytesOfTheSource) {
  // Three bytes, then EINTR, then the rest in full still give the key for bytes 0..15.
  ScriptedGetrandom source({3, -EINTR});
  Result<std::string> key = generate_invoke_key(source.fn());
  ASSERT_OK(key);
  EXPECT_EQ(*key, "009c61o!#m2NH?C3>iWS");  // bytes 0..15
  ScriptedGetrandom failing({-ENOSYS});
  // A failure on the first request fails the whole key, with the system's text.
  EXPECT_ERR(generate_invoke_key(failing.fn()), "Cannot read random bytes: Function not implemented (os error 38)");
}

TEST(KeysEqualTest, EqualOnlyForTheSameBytes) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
  };
  using namespace std::string_view_literals;
  // The last case differs only after an embedded zero byte, so the comparison must cover the full
  // length and not stop at a terminator.
  const Case cases[] = {
      {"009c61o!#m2NH?C3>iWS", "009c61o!#m2NH?C3>iWS", true},
      {"009c61o!#m2NH?C3>iWS", "009c61o!#m2NH?C3>iWT", false},
      {"009c61o!#m2NH?C3>iWS", "109c61o!#m2NH?C3>iWS", false},
      {"009c61o!#m2NH?C3>iWS", "009c61o!#m2NH?C3>iW", false},
      {"009c61o!#m2NH?C3>iW", "009c61o!#m2NH?C3>iWS", false},
      {"009c61o!#m2NH?C3>iWS", "", false},
      {"", "", true},
      {"ab\0c"sv, "ab\0d"sv, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(keys_equal(c.a, c.b), c.equal);
  }
}

}  // namespace
}  // namespace velmaris::shell
