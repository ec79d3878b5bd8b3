#pragma once
// A throw-away TLS identity made on the spot: a fresh RSA key and a
// self-signed certificate for it, both as PEM text, so that a test or the
// demo world can accept TLS connections without any private key file kept in
// the source tree. Peers do not verify the certificate; the authenticated
// channel inside TLS establishes who the peer is.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <string>

struct kesl_tls_identity {
  std::string certificate_pem;
  std::string private_key_pem;
};

namespace kesl_self_signed_detail {

inline std::string take_bio_text(BIO* bio) {
  char* data = nullptr;
  long length = BIO_get_mem_data(bio, &data);
  std::string text = length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
  BIO_free(bio);
  return text;
}

}  // namespace kesl_self_signed_detail

// Makes the key (2048-bit RSA) and a certificate for `common_name`, valid
// from an hour ago for `days` days. False when the TLS library failed.
inline bool kesl_make_self_signed_identity(const char* common_name, int days, kesl_tls_identity* out) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* certificate = X509_new();
  bool ok = key != nullptr && certificate != nullptr;
  if (ok) {
    ok = X509_set_version(certificate, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1) == 1 &&
         X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) != nullptr &&
         X509_gmtime_adj(X509_getm_notAfter(certificate), 86400L * days) != nullptr &&
         X509_set_pubkey(certificate, key) == 1;
  }
  if (ok) {
    X509_NAME* name = X509_get_subject_name(certificate);
    ok = X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                    reinterpret_cast<const unsigned char*>(common_name ? common_name : "localhost"),
                                    -1, -1, 0) == 1 &&
         X509_set_issuer_name(certificate, name) == 1 && X509_sign(certificate, key, EVP_sha256()) > 0;
  }
  if (ok) {
    BIO* certificate_bio = BIO_new(BIO_s_mem());
    BIO* key_bio = BIO_new(BIO_s_mem());
    ok = certificate_bio != nullptr && key_bio != nullptr && PEM_write_bio_X509(certificate_bio, certificate) == 1 &&
         PEM_write_bio_PrivateKey(key_bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    out->certificate_pem = certificate_bio ? kesl_self_signed_detail::take_bio_text(certificate_bio) : "";
    out->private_key_pem = key_bio ? kesl_self_signed_detail::take_bio_text(key_bio) : "";
  }
  X509_free(certificate);
  EVP_PKEY_free(key);
  return ok && !out->certificate_pem.empty() && !out->private_key_pem.empty();
}
