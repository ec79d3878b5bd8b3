#pragma once
// Finding the next byte with a meaning of its own in long stretches of
// plain text, eight bytes at a time. A cheap test on a whole word says
// whether any of its bytes might matter (false alarms allowed, misses not);
// only then is each byte looked up in the caller's table.

#include <array>
#include <cstdint>
#include <cstring>

namespace kesl_byte_scan {

constexpr uint64_t ones = 0x0101010101010101ull;
constexpr uint64_t highs = 0x8080808080808080ull;

// Non-zero when some byte of `word` is below `limit` (limit <= 128).
constexpr uint64_t any_below(uint64_t word, unsigned limit) { return (word - ones * limit) & ~word & highs; }
// Non-zero when some byte of `word` is above `limit` (limit <= 127).
constexpr uint64_t any_above(uint64_t word, unsigned limit) { return ((word + ones * (127 - limit)) | word) & highs; }
// Non-zero when some byte of `word` equals `value`.
constexpr uint64_t any_equal(uint64_t word, unsigned char value) { return any_below(word ^ (ones * value), 1); }

// The first byte in [from, end) that `stops` marks, or `end`. `may_stop`
// takes eight bytes as a word and must be non-zero whenever one of them is
// marked in `stops`.
template <typename MayStop>
const char* find_stop(const char* from, const char* end, const std::array<bool, 256>& stops, MayStop may_stop) {
  for (;;) {
    while (end - from >= 8) {
      uint64_t word;
      std::memcpy(&word, from, sizeof word);
      if (may_stop(word)) break;
      from += 8;
    }
    const char* const checked = end - from < 8 ? end : from + 8;
    for (; from < checked; ++from) {
      if (stops[static_cast<unsigned char>(*from)]) return from;
    }
    if (from == end) return end;
  }
}

}  // namespace kesl_byte_scan
