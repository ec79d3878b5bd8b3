/*
 * The two table hashes share one mixing step and one finishing step and differ only in how the
 * length enters. The SHA-256 helpers hand the work to OpenSSL's one-shot EVP_Digest and render its
 * 32 bytes as lower-case hex.
 */
#include "core/hash.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

constexpr uint32_t hash_seed = 0x5D3B915Du;

uint32_t mix(uint32_t h, unsigned char c) {
  h += c;
  h *= 1025u;
  h ^= h >> 6;
  return h;
}

uint32_t finish(uint32_t h) {
  h *= 9u;
  h ^= h >> 11;
  h *= 32769u;
  return h;
}

}  // namespace

uint32_t kesl_hash_bytes(const void* data, std::size_t count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uint32_t h = hash_seed + static_cast<uint32_t>(count);
  // A null pointer ends the loop at once, so the hash then depends on count alone.
  for (std::size_t i = 0; i < count && bytes; ++i) h = mix(h, bytes[i]);
  return finish(h);
}

uint32_t kesl_hash_text(const char* text) {
  if (!text) text = "";
  uint32_t h = hash_seed;
  uint32_t length = 0;
  for (const char* p = text; *p; ++p, ++length) h = mix(h, static_cast<unsigned char>(*p));
  // The length is mixed in after the text, low byte first: five characters add the bytes 5, 0, 0,
  // 0.
  for (int i = 0; i < 4; ++i) h = mix(h, static_cast<unsigned char>(length >> (8 * i)));
  return finish(h);
}

int kesl_sha256(const void* data, std::size_t count, unsigned char digest[kesl_sha256_size]) {
  if (!digest || (!data && count > 0)) return 0;
  unsigned int size = 0;
  static const unsigned char nothing = 0;
  // For an empty input a valid one-byte object is passed in place of a possibly null pointer.
  if (EVP_Digest(count ? data : &nothing, count, digest, &size, EVP_sha256(), nullptr) != 1) return 0;
  return size == kesl_sha256_size ? 1 : 0;
}

int kesl_sha256_hex(const void* data, std::size_t count, char hex[2 * kesl_sha256_size + 1]) {
  unsigned char digest[kesl_sha256_size];
  if (!hex || !kesl_sha256(data, count, digest)) return 0;
  static constexpr char digits[] = "0123456789abcdef";
  for (int i = 0; i < kesl_sha256_size; ++i) {
    hex[2 * i] = digits[digest[i] >> 4];
    hex[2 * i + 1] = digits[digest[i] & 15];
  }
  hex[2 * kesl_sha256_size] = '\0';
  return 1;
}
