#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>

#include "core/byte_scan.h"

namespace {

using namespace kesl_byte_scan;

// A word of filler bytes with `b` at byte `at`.
uint64_t word_with(unsigned char filler, unsigned char b, int at) {
  unsigned char bytes[8];
  std::memset(bytes, filler, sizeof bytes);
  bytes[at] = b;
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

// The word tests must never miss a byte, wherever it sits and whatever
// surrounds it (borrows and carries between bytes included).
TEST(byte_scan, word_tests_agree_with_each_byte) {
  for (unsigned filler : {0x00, 0x01, 0x20, 0x61, 0x7f, 0x80, 0xfe, 0xff}) {
    for (int b = 0; b < 256; ++b) {
      for (int at = 0; at < 8; ++at) {
        const uint64_t word = word_with(static_cast<unsigned char>(filler), static_cast<unsigned char>(b), at);
        for (unsigned limit : {1u, 8u, 14u, 28u, 128u}) {
          const bool expected = b < static_cast<int>(limit) || filler < limit;
          EXPECT_EQ(any_below(word, limit) != 0, expected) << b << " at " << at << " below " << limit;
        }
        for (unsigned limit : {0u, 126u, 127u}) {
          const bool expected = b > static_cast<int>(limit) || filler > limit;
          EXPECT_EQ(any_above(word, limit) != 0, expected) << b << " at " << at << " above " << limit;
        }
        for (int value : {int{';'}, int{'\n'}, 0xff, 0x00}) {
          const bool expected = b == value || static_cast<int>(filler) == value;
          EXPECT_EQ(any_equal(word, static_cast<unsigned char>(value)) != 0, expected)
              << b << " at " << at << " equal " << value;
        }
      }
    }
  }
}

// find_stop gives the first marked byte, as a byte-by-byte loop would, at
// every length and alignment, also when the word test raises false alarms.
TEST(byte_scan, find_stop_finds_the_first_marked_byte) {
  std::array<bool, 256> stops{};
  stops['\n'] = stops[';'] = stops[0xff] = true;
  const auto exact = [](uint64_t w) { return any_equal(w, '\n') | any_equal(w, ';') | any_equal(w, 0xff); };
  // Also warns about every word holding a blank.
  const auto loose = [](uint64_t w) { return any_below(w, '<') | any_above(w, 126); };

  std::mt19937 random(23);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, 'a');
    for (char& c : text) {
      const unsigned r = random() % 20;
      c = r == 0 ? '\n' : r == 1 ? ';' : r == 2 ? '\xff' : r == 3 ? ' ' : static_cast<char>('a' + r);
    }
    const size_t from = text.empty() ? 0 : random() % (text.size() + 1);
    const char* begin = text.data() + from;
    const char* end = text.data() + text.size();
    const char* expected =
        std::find_if(begin, end, [&](char c) { return stops[static_cast<unsigned char>(c)]; });
    EXPECT_EQ(find_stop(begin, end, stops, exact), expected) << text << " from " << from;
    EXPECT_EQ(find_stop(begin, end, stops, loose), expected) << text << " from " << from;
  }
}
