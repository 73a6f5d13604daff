/*
 * Tests minisign signature verification in three ways. First, both a one-shot verify_minisign call
 * and a SignatureVerifier fed one byte at a time must accept TestSigner signatures over the
 * package, in the prehashed "ED" form and the plain "Ed" form. Second, a table of altered
 * messages, keys and signature files checks that each fault yields its own error constant. Third,
 * interop tests run the external minisign tool in a temporary folder: once to have its signatures
 * verified here, and once to have it check signatures made by TestSigner.
 */
#include "updater/minisign.h"

#include <gtest/gtest.h>

#include <string>

#include "core/process/posix_process_runner.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "updater/test_signer.h"

namespace velmaris::updater {
namespace {

using testing::base64;
using testing::TestSigner;

// The literal is split after "\x7f" because 'E' and 'F' are hex digits and would otherwise extend
// the escape. The length 28 counts 27 written bytes plus the literal's terminating NUL, so both
// the embedded NUL and the final NUL belong to the message.
const std::string kPackage = std::string(
    "\x7f"
    "ELF velmaris package\0bytes",
    28);

TEST(Minisign, BothAlgorithmsVerifyOverTheWholeMessage) {
  TestSigner signer;
  // Each pass signs the same package with the other algorithm, so both verification paths are
  // checked with one key pair.
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    EXPECT_OK(verify_minisign(kPackage, signer.public_key_base64(), signer.signature_base64(kPackage, prehashed)));

    // Given in pieces, as a download streams it.
    auto verifier = SignatureVerifier::create(*decode_public_key(signer.public_key_base64()),
                                              *decode_signature(signer.signature_base64(kPackage, prehashed)));
    ASSERT_OK(verifier);
    // Splitting into 28 one-byte updates must give the same result as the whole buffer, so update
    // has to accumulate state across calls.
    for (char c : kPackage) verifier->update(std::string_view(&c, 1));
    EXPECT_OK(verifier->finish());
  }
}

// Replaces the line `index` of a signature file.
std::string with_line(const std::string& file, int index, const std::string& line) {
  // Only text that ends in '\n' becomes a line, so anything after the last newline is dropped;
  // signature files from TestSigner always end in one.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(file.substr(start, end - start));
  }
  // The index is not range-checked; callers pass 1 to 3 for the four-line signature file.
  lines[index] = line;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(Minisign, EachFaultFailsWithItsText) {
  TestSigner signer;
  TestSigner other;
  const std::string good = signer.signature_file(kPackage);
  std::string changed_message = kPackage;
  // Flipping the low bit of byte 5 keeps the length at 28, so only the content differs.
  changed_message[5] ^= 0x01;

  // The signature line with its algorithm replaced.
  std::string body(74, '\0');
  {
    // The substring starts at the second line (the Base64 signature line), and line.find('\n')
    // below limits decoding to that line alone.
    const std::string line = good.substr(good.find('\n') + 1);
    std::size_t length = 0;
    // sodium_base642bin returns 0 on success; the decoded body is 2 algorithm bytes, an 8-byte key
    // id and a 64-byte signature, which is 74 bytes.
    ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(body.data()), body.size(), line.data(),
                                line.find('\n'), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
  }
  std::string unknown_algorithm = body;
  // Byte 1 is the second algorithm letter, so "EX" names no algorithm while the line keeps its
  // 74-byte length.
  unknown_algorithm[1] = 'X';

  struct Case {
    const char* name;
    std::string message;
    std::string key;
    std::string signature;
    std::string_view error;
  };
  // Apart from the two Base64 faults, each case builds its bad input from the good file, so
  // exactly one thing differs from a signature that would verify.
  const Case cases[] = {
      {"a changed byte", changed_message, signer.public_key_base64(), base64(good), kVerifyFailed},
      {"a shorter message", kPackage.substr(1), signer.public_key_base64(), base64(good), kVerifyFailed},
      {"another key", kPackage, other.public_key_base64(), base64(good), kOtherKey},
      {"an altered trusted comment", kPackage, signer.public_key_base64(),
       base64(with_line(good, 2, "trusted comment: timestamp:1700000001\tfile:velmaris")), kVerifyFailed},
      {"a forged global signature", kPackage, signer.public_key_base64(),
       base64(with_line(good, 3, base64(std::string(64, 'x')))), kVerifyFailed},
      {"bad Base64 outside", kPackage, signer.public_key_base64(), "not base64!", kInvalidEncoding},
      {"bad Base64 inside", kPackage, signer.public_key_base64(), base64(with_line(good, 1, "RW!!")), kInvalidEncoding},
      {"an unknown algorithm", kPackage, signer.public_key_base64(),
       base64(with_line(good, 1, base64(unknown_algorithm))), kInvalidEncoding},
      {"a short signature line", kPackage, signer.public_key_base64(),
       base64(with_line(good, 1, base64(body.substr(0, 73)))), kInvalidEncoding},
      {"three lines", kPackage, signer.public_key_base64(),
       base64(good.substr(0, good.rfind('\n', good.size() - 2) + 1)), kInvalidEncoding},
      {"a key that is not a key file", kPackage, base64("untrusted comment: x\n" + base64("Ed123") + "\n"),
       base64(good), kInvalidEncoding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The failure must carry the exact error constant, not just any failure, so callers can tell a
    // tampered package from a malformed signature.
    Status verified = verify_minisign(c.message, c.key, c.signature);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), c.error);
  }
}

// Debian's minisign: what it signs verifies here, and what is signed here
// passes its -V.
class MinisignInterop : public ::testing::Test {
 protected:
  // A Result error means the process could not be run; success() then reports the tool's own exit.
  Result<process::ProcessOutput> run(std::vector<std::string> argv) {
    return process::PosixProcessRunner::instance().run(argv);
  }
  // Keys, package and signature files live here and are removed with the fixture.
  testing::TempFolder folder_;
};

TEST_F(MinisignInterop, ItsSignaturesVerifyHereInBothAlgorithms) {
  const auto key = folder_ / "key.pub";
  const auto secret = folder_ / "key.sec";
  const auto package = folder_ / "velmaris";
  testing::write_test_file(package, kPackage);
  // -G creates a key pair, and -W leaves the secret key without a password so the signing runs
  // below need no input.
  auto made = run({"minisign", "-G", "-W", "-p", key.string(), "-s", secret.string()});
  ASSERT_OK(made);
  ASSERT_TRUE(made->success()) << made->standard_error;
  const std::string public_key = base64(testing::read_test_file(key));

  // With -l the tool writes the legacy "Ed" signature; without it, the prehashed "ED" form.
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "Ed (-l)" : "ED");
    std::vector<std::string> sign = {
        "minisign", "-S", "-s", secret.string(), "-m", package.string(), "-t", "velmaris test release"};
    if (legacy) sign.push_back("-l");
    auto signed_ = run(sign);
    ASSERT_OK(signed_);
    ASSERT_TRUE(signed_->success()) << signed_->standard_error;
    // The tool writes the signature next to the package as <package>.minisig.
    const std::string signature = base64(testing::read_test_file(folder_ / "velmaris.minisig"));
    EXPECT_OK(verify_minisign(kPackage, public_key, signature));
    std::string changed = kPackage;
    // The last byte is the NUL, so XOR with 0x40 changes it while keeping the length.
    changed.back() ^= 0x40;
    Status refused = verify_minisign(changed, public_key, signature);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kVerifyFailed);
  }
}

TEST_F(MinisignInterop, OurSignaturesPassItsCheck) {
  TestSigner signer;
  const auto key = folder_ / "key.pub";
  const auto package = folder_ / "velmaris";
  testing::write_test_file(package, kPackage);
  testing::write_test_file(key, signer.public_key_file());
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    // -V looks for <package>.minisig by default, which is why no signature path is passed below.
    testing::write_test_file(folder_ / "velmaris.minisig", signer.signature_file(kPackage, prehashed));
    auto checked = run({"minisign", "-V", "-p", key.string(), "-m", package.string()});
    ASSERT_OK(checked);
    EXPECT_TRUE(checked->success()) << checked->standard_error;
  }
  // A package changed after signing fails its check too.
  testing::write_test_file(package, kPackage + "x");
  auto refused = run({"minisign", "-V", "-p", key.string(), "-m", package.string()});
  ASSERT_OK(refused);
  EXPECT_FALSE(refused->success());
}

}  // namespace
}  // namespace velmaris::updater
