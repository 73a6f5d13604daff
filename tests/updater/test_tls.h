/*
 * Builds EC P-256 keys and X.509 v3 certificates with OpenSSL. A certificate is self-signed when
 * no issuer is given; otherwise it is a server certificate signed by a CA. to_pem exports
 * certificates as PEM text. The deleters let the unique_ptr aliases free keys and certificates.
 * Key generation, extension building and signing abort on failure, since a test cannot go on
 * without them.
 */
#pragma once

// A certificate authority and server certificates made by the test (EC
// P-256 keys, OpenSSL), for a loopback HTTPS server.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace velmaris::testing {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

inline Pkey make_key() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (key == nullptr) std::abort();
  return Pkey(key);
}

inline void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  // The context names the issuer and subject certificates for X509V3_EXT_conf_nid.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) std::abort();
  // X509_add_ext adds its own copy, which is why the extension is freed here; -1 appends it.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// A certificate for `key` named `common_name`, signed by `issuer_key` under
// `issuer` (itself when null). `alt_names` such as "DNS:localhost".
inline Cert make_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, bool ca,
                      const char* alt_names) {
  // The process-wide counter gives each certificate made here a distinct serial.
  static long serial = 1;
  Cert cert(X509_new());
  // The value is zero-based, so 2 means X.509 v3, which is needed for the extensions below.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  // The validity starts an hour back, to tolerate clock skew, and lasts 30 days (2,592,000 s).
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 30);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // For a self-signed certificate the issuer name is its own subject, and issuer_key must then be
  // `key`.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (ca) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  }
  if (alt_names != nullptr) add_extension(cert.get(), signer, NID_subject_alt_name, alt_names);
  if (X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) std::abort();
  return cert;
}

inline std::string to_pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // The memory buffer is not NUL-terminated, so the returned length bounds the copy.
  const long length = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  return pem;
}

}  // namespace velmaris::testing
