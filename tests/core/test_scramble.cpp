/*
 * Checks the keyed byte scrambler: one fixed output vector, the round trip that restores the
 * input, the effect of the key, and refusal of bad arguments. A refused call returns 0, writes
 * nothing and leaves a log line.
 */
#include <cstring>
#include <string>
#include <vector>

#include "core/scramble.h"
#include "core_utility_support.h"

using scramble_test = core_utility_test;

namespace {

// Each byte is turned into two lowercase hex digits, high nibble first; for example 0xb0 becomes
// "b0".
std::string hex_of(const unsigned char* bytes, int count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

TEST_F(scramble_test, matches_an_independently_computed_vector) {
  // bytes 0..39 under the key "vellmoor test key", computed with python3
  // hashlib from the definition: two pads, so the block counter is covered.
  unsigned char source[40];
  for (int i = 0; i < 40; ++i) source[i] = static_cast<unsigned char>(i);
  unsigned char dest[40];
  // On success the return value is the number of bytes written, here all 40.
  ASSERT_EQ(kesl_trivial_crypt_block(dest, sizeof dest, source, 40, "vellmoor test key"), 40);
  EXPECT_EQ(hex_of(dest, 40),
            "b0ddfa81d341976e4cdc91f20c330c242040a462294e2c2366d44f862ec8ca0f3f9ff4cbb2d5626b");
}

TEST_F(scramble_test, applying_twice_gives_the_input_back) {
  std::vector<unsigned char> source(1000);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7 + 3);
  std::vector<unsigned char> once(source.size()), twice(source.size());
  int n = static_cast<int>(source.size());
  ASSERT_EQ(kesl_trivial_crypt_block(once.data(), n, source.data(), n, "key"), n);
  EXPECT_NE(once, source);
  // Scrambling the scrambled bytes again with the same key must give back the original input
  // exactly.
  ASSERT_EQ(kesl_trivial_crypt_block(twice.data(), n, once.data(), n, "key"), n);
  EXPECT_EQ(twice, source);

  std::vector<unsigned char> other_key(source.size());
  // A key that differs in its last character must give a different output.
  kesl_trivial_crypt_block(other_key.data(), n, source.data(), n, "kez");
  EXPECT_NE(other_key, once);
}

TEST_F(scramble_test, refuses_bad_arguments_without_writing) {
  unsigned char source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char dest[8] = {};
  // Every call below returns 0. The final loop proves that dest stayed zero, including for a dest
  // that was too small.
  EXPECT_EQ(kesl_trivial_crypt_block(dest, 4, source, 8, "k"), 0);
  EXPECT_EQ(kesl_trivial_crypt_block(dest, 8, source, 8, nullptr), 0);
  EXPECT_EQ(kesl_trivial_crypt_block(dest, 8, nullptr, 8, "k"), 0);
  EXPECT_EQ(kesl_trivial_crypt_block(nullptr, 8, source, 8, "k"), 0);
  for (unsigned char b : dest) EXPECT_EQ(b, 0);
  std::string log = log_text();
  EXPECT_NE(log.find("kesl_core.softfail Error in kesl_trivial_crypt_block(), out of space in dest, dest size was only 4."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Error in kesl_trivial_crypt_block(), NULL key."), std::string::npos);
  EXPECT_NE(log.find("Error in kesl_trivial_crypt_block(), NULL src."), std::string::npos);
}
