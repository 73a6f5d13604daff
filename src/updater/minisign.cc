/*
 * Decodes minisign key and signature files from their Base64 text and checks them with libsodium.
 * Decoding unwraps the outer Base64, splits the result into lines, and decodes each inner line
 * strictly, checking its length and algorithm tag before copying out the fixed-size fields.
 * SignatureVerifier holds the key, the signature, and either a BLAKE2b state or the whole message.
 * create() comes first, then update() any number of times, then finish(). finish() checks the
 * signature over the digest or message, then the global signature. verify_minisign runs that path
 * over one message.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace velmaris::updater {
namespace {

// Every decoding failure gives this one text, whatever went wrong.
std::unexpected<std::string> invalid() { return std::unexpected(std::string(kInvalidEncoding)); }

// sodium_init runs once per process, through a static; ">= 0" also accepts an already initialised
// library.
bool ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Strict Base64 (the standard alphabet, with padding, nothing ignored).
std::optional<std::string> from_base64(std::string_view text) {
  // An empty text is refused. The output buffer is as long as the input, which is enough for any
  // decoded length. Decoding must use every character, since nothing is ignored.
  if (text.empty()) return std::nullopt;
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

// The lines of a file: split at "\n", a "\r" before it dropped, and a final
// empty piece (the file's last newline) left out.
std::vector<std::string_view> lines_of(std::string_view text) {
  // Examples: "a\r\nb\n" gives {"a", "b"}; "a\n\n" gives {"a", ""}; an empty text gives no lines.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

template <std::size_t N>
void copy_into(std::array<unsigned char, N>& target, std::string_view bytes) {
  // Copies exactly N bytes; each caller passes a view whose length was checked against N.
  std::copy_n(bytes.begin(), N, target.begin());
}

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

Result<PublicKey> decode_public_key(std::string_view base64_file) {
  const auto file = from_base64(base64_file);
  if (!file) return invalid();
  const std::vector<std::string_view> lines = lines_of(*file);
  // Exactly two lines, so any extra line, even a blank one, fails.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) return invalid();
  const auto key = from_base64(lines[1]);
  // The "Ed" tag, 8-byte id and 32-byte key; the id is bytes 2 to 9, the key bytes 10 to 41.
  if (!key || key->size() != 2 + 8 + 32 || !key->starts_with("Ed")) return invalid();
  PublicKey result;
  copy_into(result.key_id, std::string_view(*key).substr(2, 8));
  copy_into(result.key, std::string_view(*key).substr(10, 32));
  return result;
}

Result<Signature> decode_signature(std::string_view base64_file) {
  const auto file = from_base64(base64_file);
  if (!file) return invalid();
  const std::vector<std::string_view> lines = lines_of(*file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) return invalid();
  const auto body = from_base64(lines[1]);
  // A two-byte tag, 8-byte id and 64 signature bytes; the tag picks the algorithm below, and any
  // other tag fails.
  if (!body || body->size() != 2 + 8 + 64) return invalid();
  Signature result;
  if (body->starts_with("Ed")) {
    result.algorithm = SignatureAlgorithm::kPlain;
  } else if (body->starts_with("ED")) {
    result.algorithm = SignatureAlgorithm::kPrehashed;
  } else {
    return invalid();
  }
  copy_into(result.key_id, std::string_view(*body).substr(2, 8));
  copy_into(result.signature, std::string_view(*body).substr(10, 64));
  // The rest of the line is kept as it stands, since the global signature covers exactly this
  // text.
  result.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  const auto global = from_base64(lines[3]);
  if (!global || global->size() != 64) return invalid();
  copy_into(result.global_signature, *global);
  return result;
}

// Reached through a unique_ptr, so moving a SignatureVerifier moves only the pointer and the hash
// state keeps its address.
struct SignatureVerifier::State {
  PublicKey key;
  Signature signature;
  crypto_generichash_state hash;  // "ED"
  std::string message;            // "Ed"
};

SignatureVerifier::SignatureVerifier(std::unique_ptr<State> state) : state_(std::move(state)) {}
SignatureVerifier::SignatureVerifier(SignatureVerifier&&) noexcept = default;
SignatureVerifier& SignatureVerifier::operator=(SignatureVerifier&&) noexcept = default;
SignatureVerifier::~SignatureVerifier() = default;

// A libsodium start failure gives kVerifyFailed before any key check; the key ids must match byte
// for byte.
Result<SignatureVerifier> SignatureVerifier::create(const PublicKey& key, const Signature& signature) {
  if (!ensure_sodium()) return Err("{}", kVerifyFailed);
  if (key.key_id != signature.key_id) return Err("{}", kOtherKey);
  auto state = std::make_unique<State>();
  state->key = key;
  state->signature = signature;
  if (signature.algorithm == SignatureAlgorithm::kPrehashed) {
    // No key, and the largest output size, so finish() gets the 64-byte digest that "ED" signs.
    crypto_generichash_init(&state->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
  }
  return SignatureVerifier(std::move(state));
}

// Pieces are hashed or appended in the order given.
void SignatureVerifier::update(std::string_view bytes) {
  if (state_->signature.algorithm == SignatureAlgorithm::kPrehashed) {
    crypto_generichash_update(&state_->hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  } else {
    state_->message.append(bytes);
  }
}

// Both checks use the same public key. The global signature is checked only after the first check
// passes, and either failure gives the same kVerifyFailed.
Status SignatureVerifier::finish() {
  const State& s = *state_;
  int checked = -1;
  if (s.signature.algorithm == SignatureAlgorithm::kPrehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(&state_->hash, digest.data(), digest.size());
    checked = crypto_sign_verify_detached(s.signature.signature.data(), digest.data(), digest.size(), s.key.key.data());
  } else {
    checked = crypto_sign_verify_detached(s.signature.signature.data(),
                                          reinterpret_cast<const unsigned char*>(s.message.data()), s.message.size(),
                                          s.key.key.data());
  }
  if (checked != 0) return Err("{}", kVerifyFailed);
  // The 64 raw signature bytes directly followed by the trusted comment's text, with no separator.
  std::string global(s.signature.signature.begin(), s.signature.signature.end());
  global += s.signature.trusted_comment;
  if (crypto_sign_verify_detached(s.signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                                  s.key.key.data()) != 0) {
    return Err("{}", kVerifyFailed);
  }
  return Ok();
}

// The key is decoded before the signature, so a bad key is reported first; the whole message goes
// through a single update().
Status verify_minisign(std::string_view message, std::string_view public_key_base64,
                       std::string_view signature_base64) {
  auto key = decode_public_key(public_key_base64);
  if (!key) return std::unexpected(key.error());
  auto signature = decode_signature(signature_base64);
  if (!signature) return std::unexpected(signature.error());
  auto verifier = SignatureVerifier::create(*key, *signature);
  if (!verifier) return std::unexpected(verifier.error());
  verifier->update(message);
  return verifier->finish();
}

}  // namespace velmaris::updater
