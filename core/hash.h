#pragma once
// Table hashes (one-at-a-time, not for security) and SHA-256.

#include <cstddef>
#include <cstdint>

uint32_t kesl_hash_bytes(const void* data, std::size_t count);
uint32_t kesl_hash_text(const char* text);  // null hashes like ""

constexpr int kesl_sha256_size = 32;
// Returns 1, or 0 when the digest could not be computed.
int kesl_sha256(const void* data, std::size_t count, unsigned char digest[kesl_sha256_size]);
// The digest as 64 lower-case hex digits and a terminator.
int kesl_sha256_hex(const void* data, std::size_t count, char hex[2 * kesl_sha256_size + 1]);
