/*
 * Computes MD5 digests through OpenSSL's EVP interface. The constructor creates a context and
 * starts it with the shared algorithm object. update then takes bytes in any number of pieces,
 * finish writes out the 16-byte digest, and to_hex spells that digest as text.
 */
#include "dedup/md5.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace velmaris::dedup {
namespace {

// Fetched once: an implicit fetch on every digest takes a process-wide lock
// in OpenSSL 3, which parallel hashing would queue on.
const EVP_MD* md5_algorithm() {
  // A function-local static is initialised only once, so a null fetch result is kept and every
  // later call throws again.
  static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "MD5", nullptr);
  if (algorithm == nullptr) throw std::runtime_error("MD5 is not available from OpenSSL");
  return algorithm;
}

}  // namespace

void Md5::ContextFree::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Md5::Md5() : context_(EVP_MD_CTX_new()) {
  if (!context_) throw std::bad_alloc();
  if (EVP_DigestInit_ex(context_.get(), md5_algorithm(), nullptr) != 1) {
    throw std::runtime_error("MD5 digest could not be started");
  }
}

Md5::~Md5() = default;

void Md5::update(std::string_view bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("MD5 digest update failed");
  }
}

Md5Digest Md5::finish() {
  Md5Digest digest{};
  unsigned int length = 0;
  // A length other than 16 also counts as a failure, so a returned digest is always fully written.
  if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("MD5 digest could not be finished");
  }
  return digest;
}

std::string to_hex(const Md5Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (const unsigned char byte : digest) {
    // The high four bits pick the first digit and the low four the second: 0xa7 gives 'a' then
    // '7'.
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0f]);
  }
  return text;
}

}  // namespace velmaris::dedup
