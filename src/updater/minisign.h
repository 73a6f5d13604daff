#pragma once

// minisign public keys and signatures, checked with libsodium.
//
// A public key is carried as the Base64 text of a minisign public-key file:
// a comment line, then the Base64 of "Ed", an 8-byte key id and the 32-byte
// Ed25519 key.
//
// A signature is the Base64 text of a minisign signature file of four lines:
//   untrusted comment: …
//   Base64 of the algorithm, the key id and 64 signature bytes; the algorithm
//     "Ed" signs the bytes themselves, "ED" their BLAKE2b-512 digest
//   trusted comment: …
//   Base64 of the global signature over the 64 signature bytes followed by
//     the trusted comment's text
//
// Failure texts (exactly these):
//   kInvalidEncoding  bad Base64, lines, lengths or algorithm
//   kOtherKey         the signature names a key id other than the key's
//   kVerifyFailed     either signature does not check

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaris::updater {

inline constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";
inline constexpr std::string_view kOtherKey = "The signature was created with a different key than the one provided";
inline constexpr std::string_view kVerifyFailed = "The signature verification failed";

using KeyId = std::array<unsigned char, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<unsigned char, 32> key{};
};

enum class SignatureAlgorithm { kPlain, kPrehashed };  // "Ed", "ED"

struct Signature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::kPrehashed;
  KeyId key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<unsigned char, 64> global_signature{};
};

// Reads the Base64 text of a public-key file. Fails with kInvalidEncoding.
Result<PublicKey> decode_public_key(std::string_view base64_file);

// Reads the Base64 text of a signature file. Fails with kInvalidEncoding.
Result<Signature> decode_signature(std::string_view base64_file);

// Checks a message given piece by piece, never holding more than one piece
// for "ED"; "Ed" (which signs the bytes themselves) keeps the whole message.
class SignatureVerifier {
 public:
  // Fails with kOtherKey when the signature names another key id.
  static Result<SignatureVerifier> create(const PublicKey& key, const Signature& signature);

  SignatureVerifier(SignatureVerifier&&) noexcept;
  SignatureVerifier& operator=(SignatureVerifier&&) noexcept;
  ~SignatureVerifier();

  void update(std::string_view bytes);
  // Checks both signatures over everything given: Ok, or kVerifyFailed.
  Status finish();

 private:
  struct State;
  explicit SignatureVerifier(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The whole message at once.
Status verify_minisign(std::string_view message, std::string_view public_key_base64, std::string_view signature_base64);

}  // namespace velmaris::updater
