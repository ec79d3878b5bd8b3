/*
 * Xors each byte with a pad byte that depends only on the key and the block number, so the same
 * call with the same key both scrambles and restores. The key is hashed once to hex text, and
 * every block of kesl_sha256_size bytes gets a fresh pad hashed from that text and the block
 * number.
 */
#include "core/scramble.h"

#include <cstdio>
#include <cstring>

#include "core/hash.h"
#include "core/log.h"

int kesl_trivial_crypt_block(unsigned char* dest, int dest_size, const unsigned char* src, int length,
                             const char* key) {
  if (!key) {
    library_code_notify("Error in kesl_trivial_crypt_block(), NULL key.", KESL_SOFTFAIL, KESL_MOD_CORE);
    return 0;
  }
  if (!src) {
    library_code_notify("Error in kesl_trivial_crypt_block(), NULL src.", KESL_SOFTFAIL, KESL_MOD_CORE);
    return 0;
  }
  if (!dest) {
    library_code_notify("Error in kesl_trivial_crypt_block(), NULL dest.", KESL_SOFTFAIL, KESL_MOD_CORE);
    return 0;
  }
  // Negative lengths are refused here as well. A zero length passes and returns 0, which is also
  // the failure value.
  if (length < 0 || length > dest_size) {
    char message[120];
    std::snprintf(message, sizeof message,
                  "Error in kesl_trivial_crypt_block(), out of space in dest, dest size was only %d.", dest_size);
    library_code_notify(message, KESL_SOFTFAIL, KESL_MOD_CORE);
    return 0;
  }
  char key_hex[2 * kesl_sha256_size + 1];
  if (!kesl_sha256_hex(key, std::strlen(key), key_hex)) return 0;
  unsigned char pad[kesl_sha256_size];
  // 64-bit positions: the step past the last block must not overflow, and
  // block numbers of an int length stay far below any limit.
  for (long long start = 0; start < length; start += kesl_sha256_size) {
    char seed[2 * kesl_sha256_size + 24];
    // For start 64 and a 32-byte digest the block number is 2, giving "<hex>:2:". The array has
    // room for the hex text, two colons and any long long.
    int seed_length = std::snprintf(seed, sizeof seed, "%s:%lld:", key_hex, start / kesl_sha256_size);
    if (!kesl_sha256(seed, static_cast<std::size_t>(seed_length), pad)) return 0;
    // The last block may be short: for length 40 the second pass covers bytes 32 to 39 with pad
    // bytes 0 to 7.
    for (long long i = start; i < length && i < start + kesl_sha256_size; ++i) dest[i] = src[i] ^ pad[i - start];
  }
  return length;
}
