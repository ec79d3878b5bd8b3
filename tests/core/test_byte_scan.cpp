#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/byte_scan.h"

namespace {

using namespace kesl_byte_scan;

// A word of filler bytes with `b` at byte `at` (in memory order).
uint64_t word_with(unsigned char filler, unsigned char b, int at) {
  char bytes[8];
  std::memset(bytes, filler, sizeof bytes);
  bytes[at] = static_cast<char>(b);
  return load_word(bytes);
}

// Where the first mark of a word points (8 when there is none).
int first_mark(uint64_t marks) { return marks == 0 ? 8 : std::countr_zero(marks) / 8; }

// The index of the first byte of `filler, b at at` that `matches`, or 8.
template <typename Matches>
int first_match(unsigned filler, int b, int at, Matches matches) {
  for (int i = 0; i < 8; ++i) {
    if (matches(i == at ? b : static_cast<int>(filler))) return i;
  }
  return 8;
}

// Both ways of scanning, whichever one find_stop picks on this machine.
template <typename MayStop>
using scanner = const char* (*)(const char*, const char*, const stop_table&, MayStop);

template <typename MayStop>
std::vector<std::pair<const char*, scanner<MayStop>>> scanners() {
  std::vector<std::pair<const char*, scanner<MayStop>>> out{{"words", &detail::find_stop_by_words<MayStop>}};
#if defined(__SSE2__)
  out.push_back({"vectors", &detail::find_stop_by_vectors<MayStop>});
#endif
  return out;
}

const char* plain_find(const char* from, const char* end, const stop_table& stops) {
  return std::find_if(from, end, [&](char c) { return stops[static_cast<unsigned char>(c)]; });
}

// `length` bytes starting `alignment` bytes past a 16-byte boundary, with
// the bytes on either side poisoned, so that a sanitizer build catches a
// read before or after them.
class exact_buffer {
 public:
  exact_buffer(size_t alignment, size_t length)
      : block_(new char[alignment + length + 1]), alignment_(alignment), length_(length) {
    ASAN_POISON_MEMORY_REGION(block_.get(), alignment);
    ASAN_POISON_MEMORY_REGION(end(), 1);
  }
  ~exact_buffer() { ASAN_UNPOISON_MEMORY_REGION(block_.get(), alignment_ + length_ + 1); }
  exact_buffer(const exact_buffer&) = delete;
  exact_buffer& operator=(const exact_buffer&) = delete;
  char* begin() { return block_.get() + alignment_; }
  char* end() { return begin() + length_; }

 private:
  std::unique_ptr<char[]> block_;
  size_t alignment_;
  size_t length_;
};

}  // namespace

// The word tests never miss a byte, wherever it sits and whatever surrounds
// it (borrows and carries between bytes included), and their first mark is
// the first byte that matches.
TEST(byte_scan, word_marks_are_exact_up_to_the_first) {
  for (unsigned filler : {0x00, 0x01, 0x20, 0x61, 0x7f, 0x80, 0xfe, 0xff}) {
    for (int b = 0; b < 256; ++b) {
      for (int at = 0; at < 8; ++at) {
        const uint64_t word =
            word_with(static_cast<unsigned char>(filler), static_cast<unsigned char>(b), at);
        for (unsigned limit : {1u, 8u, 14u, 28u, 128u}) {
          EXPECT_EQ(first_mark(below(word, limit)),
                    first_match(filler, b, at, [&](int c) { return c < static_cast<int>(limit); }))
              << b << " at " << at << " in " << filler << " below " << limit;
        }
        for (unsigned limit : {0u, 126u, 127u}) {
          EXPECT_EQ(first_mark(above(word, limit)),
                    first_match(filler, b, at, [&](int c) { return c > static_cast<int>(limit); }))
              << b << " at " << at << " in " << filler << " above " << limit;
        }
        for (int value : {int{';'}, int{'\n'}, 0xff, 0x00}) {
          EXPECT_EQ(first_mark(equal(word, static_cast<unsigned char>(value))),
                    first_match(filler, b, at, [&](int c) { return c == value; }))
              << b << " at " << at << " in " << filler << " equal " << value;
        }
      }
    }
  }
}

#if defined(__SSE2__)
// In a vector every byte is marked on its own account: the marks are
// exactly the matching bytes, at any limit.
TEST(byte_scan, vector_marks_are_exact) {
  const auto marks_of = [](vector16 v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); };
  for (unsigned filler : {0x00, 0x61, 0x7f, 0x80, 0xff}) {
    for (int b = 0; b < 256; ++b) {
      for (int at = 0; at < 16; ++at) {
        unsigned char bytes[16];
        std::memset(bytes, static_cast<int>(filler), sizeof bytes);
        bytes[at] = static_cast<unsigned char>(b);
        const vector16 chunk = _mm_loadu_si128(reinterpret_cast<const vector16*>(bytes));
        const auto expected = [&](auto matches) {
          uint32_t mask = 0;
          for (int i = 0; i < 16; ++i) mask |= matches(bytes[i]) ? 1u << i : 0u;
          return mask;
        };
        for (unsigned limit : {0u, 1u, 14u, 28u, 127u, 128u, 129u, 200u, 255u}) {
          EXPECT_EQ(marks_of(below(chunk, limit)), expected([&](unsigned c) { return c < limit; }))
              << b << " at " << at << " below " << limit;
          EXPECT_EQ(marks_of(above(chunk, limit)), expected([&](unsigned c) { return c > limit; }))
              << b << " at " << at << " above " << limit;
        }
        for (unsigned value : {0x00u, 0x07u, unsigned{';'}, 0x80u, 0xffu}) {
          EXPECT_EQ(marks_of(equal(chunk, static_cast<unsigned char>(value))),
                    expected([&](unsigned c) { return c == value; }))
              << b << " at " << at << " equal " << value;
        }
      }
    }
  }
}
#endif

namespace {

// A set of stops with an exact predicate and a loose one (false alarms),
// the filler that surrounds the byte under test, and a stop to place after it.
struct stop_set {
  const char* name;
  stop_table stops;
  unsigned char filler;
  unsigned char later_stop;
  std::vector<int> telling_bytes;  // stops and false alarms, for the other alignments
};

constexpr stop_table table_of(std::initializer_list<int> bytes) {
  stop_table t{};
  for (int b : bytes) t[static_cast<size_t>(b)] = true;
  return t;
}

// Every byte value at every position of every length 0..40: alone, before a
// stop at the very end, and right before another stop (where a word's false
// alarm can hide the stop after it). At the other fifteen alignments the
// same with the bytes that tell (stops and false alarms).
template <typename MayStop>
void expect_scans_agree_with_a_plain_loop(const stop_set& set, const char* predicate, MayStop may_stop) {
  std::vector<int> every_byte(256);
  for (int b = 0; b < 256; ++b) every_byte[static_cast<size_t>(b)] = b;
  for (auto [path, scan] : scanners<MayStop>()) {
    int failures = 0;
    for (size_t length = 0; length <= 40; ++length) {
      for (size_t alignment = 0; alignment < 16; ++alignment) {
        exact_buffer buffer(alignment, length);
        char* const begin = buffer.begin();
        char* const end = buffer.end();
        for (int after = 0; after < 3; ++after) {
          for (size_t at = 0; at < length; ++at) {
            for (int b : alignment == 0 ? every_byte : set.telling_bytes) {
              std::memset(begin, set.filler, length);
              begin[at] = static_cast<char>(b);
              if (after == 1 && at + 1 < length) begin[length - 1] = static_cast<char>(set.later_stop);
              if (after == 2 && at + 1 < length) begin[at + 1] = static_cast<char>(set.later_stop);
              const char* expected = plain_find(begin, end, set.stops);
              const char* got = scan(begin, end, set.stops, may_stop);
              if (got != expected && ++failures <= 5) {
                ADD_FAILURE() << set.name << ", " << predicate << " predicate, " << path << ": byte " << b
                              << " at " << at << " of " << length << " (alignment " << alignment << ", case "
                              << after << ") found at " << (got - begin) << ", expected "
                              << (expected - begin);
              }
            }
          }
        }
        EXPECT_EQ(scan(begin, end, set.stops, may_stop), plain_find(begin, end, set.stops));
        EXPECT_EQ(scan(end, end, set.stops, may_stop), end) << "empty range";
      }
    }
  }
}

}  // namespace

TEST(byte_scan, find_stop_finds_the_first_stop_at_every_length_position_and_alignment) {
  // The tagged-text parser's kind of stops.
  const stop_set sparse{
      "sparse stops", table_of({0, 7, ';', 0xff}), 'a', ';', {0, 7, ';', 0xff, ' ', 0x80, 'b'}};
  expect_scans_agree_with_a_plain_loop(
      sparse, "exact", [](auto c) { return equal(c, 0) | equal(c, 7) | equal(c, ';') | equal(c, 0xff); });
  // Warns about every control byte, blank, digit and high byte.
  expect_scans_agree_with_a_plain_loop(sparse, "loose", [](auto c) { return below(c, '<') | above(c, 126); });

  // Every ASCII byte raises an alarm; in words a false alarm right before a
  // NUL borrows its mark away.
  const stop_set nul_and_tab{"NUL and TAB", table_of({0, '\t'}), 0xc3, 0, {0, '\t', 'a', 0x7f, 0xc4}};
  expect_scans_agree_with_a_plain_loop(nul_and_tab, "loose", [](auto c) { return below(c, 128); });
}

// Longer texts with many stops and false alarms between them: each scan
// from any point finds the next stop, over several whole chunks and a tail.
TEST(byte_scan, find_stop_walks_long_texts_stop_by_stop) {
  const stop_table stops = table_of({'\n', ';', 0xff});
  const auto exact = [](auto w) { return equal(w, '\n') | equal(w, ';') | equal(w, 0xff); };
  // Also warns about every word holding a blank.
  const auto loose = [](auto w) { return below(w, '<') | above(w, 126); };

  std::mt19937 random(23);
  for (int round = 0; round < 400; ++round) {
    const size_t length = random() % 300;
    const unsigned density = 4 + random() % 200;
    exact_buffer buffer(random() % 16, length);
    for (char* c = buffer.begin(); c != buffer.end(); ++c) {
      const unsigned r = random() % density;
      *c = r == 0 ? '\n' : r == 1 ? ';' : r == 2 ? '\xff' : r == 3 ? ' ' : static_cast<char>('a' + r % 26);
    }
    for (auto [path, scan] : scanners<decltype(exact)>()) {
      const char* at = buffer.begin();
      for (;;) {
        const char* expected = plain_find(at, buffer.end(), stops);
        ASSERT_EQ(scan(at, buffer.end(), stops, exact), expected) << path << " round " << round;
        if (expected == buffer.end()) break;
        at = expected + 1;
      }
    }
    for (auto [path, scan] : scanners<decltype(loose)>()) {
      for (const char* at = buffer.begin(); at <= buffer.end(); ++at) {
        ASSERT_EQ(scan(at, buffer.end(), stops, loose), plain_find(at, buffer.end(), stops))
            << path << " round " << round << " from " << (at - buffer.begin());
      }
    }
  }
}
