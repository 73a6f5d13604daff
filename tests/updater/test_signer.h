/*
 * Builds minisign key and signature files from a fresh libsodium key pair and a random 8-byte key
 * id, so tests can sign any bytes without the external tool. signature_file signs either the
 * message or its 64-byte BLAKE2b digest, then signs that signature followed by the trusted comment
 * as the global signature.
 */
#pragma once

// A throwaway minisign key pair made with libsodium, signing in either
// algorithm; the texts are in the forms the updater carries (Base64 of the
// whole key or signature file).

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace velmaris::testing {

inline std::string base64(std::string_view bytes) {
  // The encoded length includes a NUL terminator: 74 bytes give 25 groups of 4 characters, so 100
  // characters plus 1.
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

class TestSigner {
 public:
  TestSigner() {
    // sodium_init returns 1 when already initialised, which is not negative, so constructing
    // several signers is fine.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    // Each signer draws its own random id, so two signers normally differ in key id as well as
    // key.
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  // The public-key file as minisign writes it.
  std::string public_key_file() const {
    // The decoded key line is "Ed", then the 8-byte id, then the 32-byte public key: 42 bytes.
    std::string line = "Ed";
    line.append(reinterpret_cast<const char*>(key_id_.data()), key_id_.size());
    line.append(reinterpret_cast<const char*>(public_key_.data()), public_key_.size());
    return "untrusted comment: minisign public key\n" + base64(line) + "\n";
  }
  std::string public_key_base64() const { return base64(public_key_file()); }

  // The signature file; `prehashed` picks "ED" (BLAKE2b-512) over "Ed".
  std::string signature_file(std::string_view message, bool prehashed = true,
                             std::string_view trusted_comment = "timestamp:1700000000\tfile:velmaris") const {
    std::array<unsigned char, 64> signature{};
    if (prehashed) {
      std::array<unsigned char, 64> digest{};
      // A 64-byte unkeyed generichash output is BLAKE2b-512, which the "ED" algorithm signs in
      // place of the message.
      crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), nullptr, 0);
      crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(), secret_key_.data());
    } else {
      crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                           message.size(), secret_key_.data());
    }
    // The signature line is 2 algorithm bytes, 8 id bytes and 64 signature bytes: 74 bytes.
    std::string body = prehashed ? "ED" : "Ed";
    body.append(reinterpret_cast<const char*>(key_id_.data()), key_id_.size());
    body.append(reinterpret_cast<const char*>(signature.data()), signature.size());
    // The global signature covers the raw 64-byte signature followed by the comment text without
    // its "trusted comment: " prefix, so editing that line invalidates it.
    std::string global_message(reinterpret_cast<const char*>(signature.data()), signature.size());
    global_message += trusted_comment;
    std::array<unsigned char, 64> global{};
    crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), secret_key_.data());
    // The four lines are the untrusted comment, the signature line, the trusted comment and the
    // global signature, each ending in '\n'.
    return "untrusted comment: signature from a test key\n" + base64(body) +
           "\ntrusted comment: " + std::string(trusted_comment) + "\n" +
           base64(std::string_view(reinterpret_cast<const char*>(global.data()), global.size())) + "\n";
  }
  std::string signature_base64(std::string_view message, bool prehashed = true) const {
    return base64(signature_file(message, prehashed));
  }

 private:
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
  std::array<unsigned char, 8> key_id_{};
};

}  // namespace velmaris::testing
