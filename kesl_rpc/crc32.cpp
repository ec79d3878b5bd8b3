#include "kesl_rpc/crc32.h"

#include <zlib.h>

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#define KESL_CRC32_CLMUL 1
#endif

namespace {

// Short input and the tail after folding: eight bytes a step through eight
// tables (slicing), cheaper than a library call for a few bytes (frame
// headers are 8).
constexpr std::array<std::array<uint32_t, 256>, 8> tables = [] {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n)
    for (int k = 1; k < 8; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
  return t;
}();

// Takes and returns the running register (not finally inverted).
uint32_t sliced(uint32_t state, const unsigned char* data, std::size_t size) {
  while (size >= 8) {
    const uint32_t low = state ^ (static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                                  static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
    state = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
            tables[4][low >> 24] ^ tables[3][data[4]] ^ tables[2][data[5]] ^ tables[1][data[6]] ^
            tables[0][data[7]];
    data += 8;
    size -= 8;
  }
  for (std::size_t i = 0; i < size; ++i) state = tables[0][(state ^ data[i]) & 0xFF] ^ (state >> 8);
  return state;
}

#ifdef KESL_CRC32_CLMUL

// Folding with carry-less multiplication: long input is folded 64 bytes at a
// time into four 128-bit lanes, the lanes into one, then 16 bytes at a time;
// the last 128 bits are reduced to 32 (Barrett). The constants are powers of
// x modulo the bit-reflected polynomial (shifted as reflected multiplication
// needs): for moving a lane 512 bits, 128 bits, folding 96 bits to 64, and
// the polynomial with its Barrett quotient.
alignas(16) constexpr uint64_t fold_by_4[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) constexpr uint64_t fold_by_1[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) constexpr uint64_t fold_to_64[2] = {0x0163cd6124, 0x0000000000};
alignas(16) constexpr uint64_t barrett[2] = {0x01db710641, 0x01f7011641};

__m128i load(const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// One lane moved forward by the distance `k` stands for, plus the next input.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold_into(__m128i lane, __m128i next, __m128i k) {
  const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// `state` is the running CRC register (not inverted at the end); `size` is
// at least 16 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) uint32_t fold(uint32_t state, const unsigned char* data,
                                                         std::size_t size) {
  __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(fold_by_1));
  if (size < 64) {
    data += 16;
    size -= 16;
  } else {
    __m128i x2 = load(data + 16);
    __m128i x3 = load(data + 32);
    __m128i x4 = load(data + 48);
    data += 64;
    size -= 64;
    const __m128i k4 = _mm_load_si128(reinterpret_cast<const __m128i*>(fold_by_4));
    while (size >= 64) {
      x1 = fold_into(x1, load(data), k4);
      x2 = fold_into(x2, load(data + 16), k4);
      x3 = fold_into(x3, load(data + 32), k4);
      x4 = fold_into(x4, load(data + 48), k4);
      data += 64;
      size -= 64;
    }
    x1 = fold_into(x1, x2, k);
    x1 = fold_into(x1, x3, k);
    x1 = fold_into(x1, x4, k);
  }
  while (size >= 16) {
    x1 = fold_into(x1, load(data), k);
    data += 16;
    size -= 16;
  }

  // 128 bits to 64.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(fold_to_64));
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k, 0x00), _mm_srli_si128(x, 4));

  // 64 bits to 32.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(barrett));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), k, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), k, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool can_fold() {
  static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return yes;
}

#endif

}  // namespace

uint32_t kesl_crc32(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
#ifdef KESL_CRC32_CLMUL
  if (size >= 16 && can_fold()) {
    const std::size_t folded = size & ~static_cast<std::size_t>(15);
    return ~sliced(fold(~0u, bytes, folded), bytes + folded, size - folded);
  }
#endif
  if (size < 64) return ~sliced(~0u, bytes, size);
  // Without carry-less multiply, zlib's own code is the fast one.
  return static_cast<uint32_t>(crc32_z(0, bytes, size));
}
