#pragma once

// MD5 (RFC 1321) through OpenSSL's EVP interface, for telling files apart by
// content. Not a security measure: it only has to agree with itself.

#include <array>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace velmaris::dedup {

using Md5Digest = std::array<unsigned char, 16>;

// One digest in progress. Throws std::bad_alloc when OpenSSL cannot make a
// context, std::runtime_error when its MD5 is unavailable (an installation
// without the default provider): the command then fails as a task error.
class Md5 {
 public:
  Md5();
  Md5(Md5&&) noexcept = default;
  Md5& operator=(Md5&&) noexcept = default;
  ~Md5();

  void update(std::string_view bytes);
  // Ends the digest; the object is not used afterwards.
  Md5Digest finish();

 private:
  struct ContextFree {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, ContextFree> context_;
};

// 32 lower-case hexadecimal digits.
std::string to_hex(const Md5Digest& digest);

}  // namespace velmaris::dedup
