/*
 * Checks kesl_base64_encode, which appends to a string_buffer, against known vectors. Also checks
 * kesl_base64_decode, which returns 1 on success and 0 on failure and reports the byte count
 * through its last argument. Decoding is lenient about padding, stray characters and trailing
 * text, yet it refuses output that would not fit.
 */
#include <string>

#include "core/base64.h"
#include "core/string_buffer.h"
#include "core_utility_support.h"

using base64_test = core_utility_test;

namespace {

std::string encode(const std::string& bytes) {
  string_buffer out;
  kesl_base64_encode(bytes.data(), bytes.size(), &out);
  // Copies the text into the returned string before the buffer is destroyed.
  return out.c_str();
}

}  // namespace

TEST_F(base64_test, encodes_standard_vectors) {
  struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\x00", 3), "+/8A"},
  };
  // The text doubles as the failure message, naming the vector that broke.
  for (const auto& c : cases) EXPECT_EQ(encode(c.bytes), c.text) << c.text;
}

TEST_F(base64_test, encode_appends_to_existing_text) {
  string_buffer out;
  out.append("key=");
  kesl_base64_encode("hi", 2, &out);
  EXPECT_STREQ(out.c_str(), "key=aGk=");
}

TEST_F(base64_test, decodes_leniently) {
  struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"Zm9vYmFy", "foobar"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYg", "foob"},                       // padding may be missing
      {"Zm8=trailing", "fo"},                   // stops at the first "="
      {"Z", ""},                                // six bits make no byte
      {"+/8A", std::string("\xfb\xff\x00", 3)},
      {"!!!!", std::string(3, '\0')},           // outside the alphabet counts as 0
      {"Zm 9v", "f`="},                        // even blanks count
  };
  for (const auto& c : cases) {
    unsigned char dest[16];
    int length = -1;
    ASSERT_EQ(kesl_base64_decode(c.text, dest, sizeof dest, &length), 1) << c.text;
    // Built with the returned length, since dest is not terminated and may hold zero bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dest), length), c.bytes) << c.text;
  }
}

TEST_F(base64_test, decode_fails_instead_of_writing_past_the_destination) {
  unsigned char dest[8];
  for (unsigned char& b : dest) b = 0xAA;
  int length = -1;
  // Eight source characters decode to six bytes, so a five-byte limit fails with length 0 and
  // leaves dest[5] untouched.
  EXPECT_EQ(kesl_base64_decode("Zm9vYmFy", dest, 5, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(dest[5], 0xAA);
  EXPECT_EQ(kesl_base64_decode("Zm9vYmFy", dest, 6, &length), 1);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(kesl_base64_decode(nullptr, dest, 6, &length), 0);
}
