#pragma once
// Finding the next byte with a meaning of its own in stretches of plain
// text, many bytes at a time: sixteen as an SSE2 vector where the processor
// has one (every x86-64 does), eight as a 64-bit word elsewhere.
//
// The caller gives a table of the bytes it stops at and a predicate that
// marks, in a whole chunk of bytes, those that may be among them (false
// alarms allowed, misses not). The scan goes straight to the first mark and
// confirms it in the table, so a false alarm costs one look-up, never a miss.
//
// Predicates are built from below / above / equal joined with `|`, written
// once for both kinds of chunk (a generic lambda). In a vector each byte is
// marked exactly; in a word, carries between bytes may add marks after the
// first one (or hide later ones), so only the first mark of a word is used.
// Negated marks (`& ~`) would not be safe in a word: never use them.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kesl_byte_scan {

using stop_table = std::array<bool, 256>;

// ------------------------------------------------------------------- words

constexpr uint64_t ones = 0x0101010101010101ull;
constexpr uint64_t highs = 0x8080808080808080ull;

// Marks (in each byte's high bit) bytes of `word` below `limit` (limit <= 128).
constexpr uint64_t below(uint64_t word, unsigned limit) { return (word - ones * limit) & ~word & highs; }
// Marks bytes of `word` above `limit` (limit <= 127).
constexpr uint64_t above(uint64_t word, unsigned limit) {
  return ((word + ones * (127 - limit)) | word) & highs;
}
// Marks bytes of `word` equal to `value`.
constexpr uint64_t equal(uint64_t word, unsigned char value) { return below(word ^ (ones * value), 1); }

// Eight bytes with the first of them in the lowest byte, whatever the
// machine's byte order, so that the first mark is the lowest set bit.
inline uint64_t load_word(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// ----------------------------------------------------------------- vectors

#if defined(__SSE2__)
using vector16 = __m128i;

// SSE2 compares bytes as signed; flipping the top bit turns that order into
// the unsigned one.
inline vector16 flip_sign(vector16 chunk) {
  return _mm_xor_si128(chunk, _mm_set1_epi8(static_cast<char>(0x80)));
}

// Marks (as 0xFF) bytes of `chunk` below `limit` (limit <= 255).
inline vector16 below(vector16 chunk, unsigned limit) {
  return _mm_cmplt_epi8(flip_sign(chunk), _mm_set1_epi8(static_cast<char>(limit ^ 0x80)));
}
// Marks bytes of `chunk` above `limit` (limit <= 255).
inline vector16 above(vector16 chunk, unsigned limit) {
  return _mm_cmpgt_epi8(flip_sign(chunk), _mm_set1_epi8(static_cast<char>(limit ^ 0x80)));
}
// Marks bytes of `chunk` equal to `value`.
inline vector16 equal(vector16 chunk, unsigned char value) {
  return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(value)));
}
#endif

// ------------------------------------------------------------------- scans

namespace detail {

inline bool stops_at(const stop_table& stops, const char* at) {
  return stops[static_cast<unsigned char>(*at)];
}

// Eight bytes at a time. After a false alarm the scan starts afresh just
// past it, since a word's later marks cannot be trusted.
template <typename MayStop>
const char* find_stop_by_words(const char* from, const char* end, const stop_table& stops, MayStop may_stop) {
  const char* const begin = from;
  for (;;) {
    uint64_t marks = 0;
    while (end - from >= 8 && (marks = may_stop(load_word(from))) == 0) from += 8;
    if (marks == 0) {
      // Fewer than eight bytes left, none of them looked at yet.
      const size_t left = static_cast<size_t>(end - from);
      if (left == 0) return end;
      if (end - begin < 8) {
        for (; from < end; ++from) {
          if (stops_at(stops, from)) return from;
        }
        return end;
      }
      // The last word of the range, its bytes before `from` shifted out (the
      // zeros shifted in sit after every real byte and are masked off).
      const unsigned seen = static_cast<unsigned>(8 - left);
      marks = may_stop(load_word(end - 8) >> (8 * seen)) & (highs >> (8 * seen));
      if (marks == 0) return end;
    }
    const char* const at = from + std::countr_zero(marks) / 8;
    if (stops_at(stops, at)) return at;
    from = at + 1;
  }
}

#if defined(__SSE2__)

// The first of the bytes marked in `marks` (bit i for base[i]) that the
// table confirms, or nullptr.
inline const char* first_confirmed(const char* base, uint32_t marks, const stop_table& stops) {
  for (; marks != 0; marks &= marks - 1) {
    const char* const at = base + std::countr_zero(marks);
    if (stops_at(stops, at)) return at;
  }
  return nullptr;
}

template <typename MayStop>
uint32_t vector_marks(vector16 chunk, MayStop& may_stop) {
  return static_cast<uint32_t>(_mm_movemask_epi8(may_stop(chunk)));
}

inline uint32_t load_u32(const char* at) {
  uint32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// Sixteen bytes at a time. Nothing outside [from, end) is ever read: the
// last chunk of a long range overlaps the one before it, and a range
// shorter than sixteen bytes is read as two overlapping halves.
template <typename MayStop>
const char* find_stop_by_vectors(const char* from, const char* end, const stop_table& stops,
                                 MayStop may_stop) {
  const size_t length = static_cast<size_t>(end - from);
  if (length >= 16) {
    for (; end - from >= 16; from += 16) {
      const uint32_t marks = vector_marks(_mm_loadu_si128(reinterpret_cast<const vector16*>(from)), may_stop);
      if (marks == 0) continue;
      if (const char* at = first_confirmed(from, marks, stops)) return at;
    }
    if (from == end) return end;
    const char* const last = end - 16;
    const uint32_t marks = vector_marks(_mm_loadu_si128(reinterpret_cast<const vector16*>(last)), may_stop);
    const char* const at = first_confirmed(from, marks >> (from - last), stops);
    return at ? at : end;
  }
  uint32_t marks;
  if (length >= 8) {
    // Lanes 0..7 hold the first eight bytes, lanes 8..15 the last eight.
    const vector16 halves = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const vector16*>(from)),
                                               _mm_loadl_epi64(reinterpret_cast<const vector16*>(end - 8)));
    const uint32_t lanes = vector_marks(halves, may_stop);
    marks = (lanes & 0xFFu) | ((lanes >> 8) << (length - 8));
  } else if (length >= 4) {
    // Lanes 0..3 hold the first four bytes, lanes 4..7 the last four; the
    // empty lanes above are ignored.
    const vector16 halves = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(load_u32(from))),
                                               _mm_cvtsi32_si128(static_cast<int>(load_u32(end - 4))));
    const uint32_t lanes = vector_marks(halves, may_stop);
    marks = (lanes & 0xFu) | (((lanes >> 4) & 0xFu) << (length - 4));
  } else {
    // Too few bytes to be worth a vector (most often a lone line end).
    for (; from < end; ++from) {
      if (stops_at(stops, from)) return from;
    }
    return end;
  }
  const char* const at = first_confirmed(from, marks, stops);
  return at ? at : end;
}

#endif

}  // namespace detail

// The first byte in [from, end) that `stops` marks, or `end`. `may_stop`
// takes a chunk (a vector or a word, see above) and must mark every byte of
// it that `stops` marks.
template <typename MayStop>
const char* find_stop(const char* from, const char* end, const stop_table& stops, MayStop may_stop) {
#if defined(__SSE2__)
  return detail::find_stop_by_vectors(from, end, stops, may_stop);
#else
  return detail::find_stop_by_words(from, end, stops, may_stop);
#endif
}

}  // namespace kesl_byte_scan
