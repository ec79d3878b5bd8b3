// The per-length temporary DH callback exists only in the older form of the
// TLS library's interface, which marks it deprecated; it is still supported,
// so this one file asks not to be warned about it.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "kesl_rpc/ssl_dh.h"

#include <openssl/bn.h>
#include <openssl/dh.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <mutex>

#include "core/log.h"

namespace {

struct dh_table {
  int bits;
  BIGNUM* (*prime)(BIGNUM*);
  DH* parameters;
};

dh_table tables[] = {
    {768, BN_get_rfc2409_prime_768, nullptr},   {1024, BN_get_rfc2409_prime_1024, nullptr},
    {1536, BN_get_rfc3526_prime_1536, nullptr}, {2048, BN_get_rfc3526_prime_2048, nullptr},
    {3072, BN_get_rfc3526_prime_3072, nullptr}, {4096, BN_get_rfc3526_prime_4096, nullptr},
};
std::mutex tables_lock;

DH* build(const dh_table& table) {
  DH* dh = DH_new();
  BIGNUM* p = table.prime(nullptr);
  BIGNUM* g = BN_new();
  if (dh == nullptr || p == nullptr || g == nullptr || BN_set_word(g, 2) != 1 ||
      DH_set0_pqg(dh, p, nullptr, g) != 1) {
    DH_free(dh);
    BN_free(p);
    BN_free(g);
    return nullptr;
  }
  return dh;
}

DH* tmp_dh_for(int is_export, int key_length) {
  char text[128];
  if (key_length < 1024) {
    std::snprintf(text, sizeof text, "Warning in get_tmp_dh_callback(), requested short key length %4d, export %d.",
                  key_length, is_export);
    library_code_notify(text, KESL_PWARN, KESL_MOD_SSL);
  }
  std::lock_guard<std::mutex> hold(tables_lock);
  for (dh_table& table : tables) {
    if (table.bits != key_length) continue;
    if (table.parameters == nullptr) table.parameters = build(table);
    return table.parameters;
  }
  std::snprintf(text, sizeof text, "Warning in get_tmp_dh_callback(), unsupported key length %4d, export %d.",
                key_length, is_export);
  library_code_notify(text, KESL_PERR, KESL_MOD_SSL);
  return nullptr;
}

// Smallest prime the session's security level accepts. The library asks for
// 1024 bits out of old habit, which today's default level refuses ("dh key
// too small"), so the request is raised to what the level will take.
int security_floor_bits(int level) {
  switch (level) {
    case 0:
    case 1: return 1024;
    case 2: return 2048;
    case 3: return 3072;
    default: return 4096;  // the largest set there is
  }
}

DH* tmp_dh_callback(SSL* ssl, int is_export, int key_length) {
  int floor_bits = security_floor_bits(SSL_get_security_level(ssl));
  if (key_length >= 1024 && key_length < floor_bits) key_length = floor_bits;
  return tmp_dh_for(is_export, key_length);
}

}  // namespace

void kesl_ssl_install_tmp_dh_callback(ssl_ctx_st* context) {
  SSL_CTX_set_tmp_dh_callback(context, tmp_dh_callback);
}

int kesl_ssl_tmp_dh_prime_bits(int is_export, int key_length) {
  DH* dh = tmp_dh_for(is_export, key_length);
  return dh ? DH_bits(dh) : 0;
}
