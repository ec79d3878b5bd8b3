/*
 * Checks the table hashes and SHA-256 against fixed expected values, in both the hex and the raw
 * digest forms, each of which returns 1 on success.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/hash.h"

// Expected values were computed with an independent script from the
// definition of the hash (and, for SHA-256, are the published test vectors).

TEST(table_hash, bytes_and_text_variants) {
  struct {
    const char* text;
    uint32_t bytes_hash;
    uint32_t text_hash;
  } cases[] = {
      {"", 0xc6b3ff46u, 0x1aad0981u},
      {"a", 0x00e941c9u, 0x5a8f2298u},
      {"hello", 0xbfac685cu, 0x2cf57372u},
      {"north please", 0x7f2d4ca0u, 0xbb0cfcffu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kesl_hash_bytes(c.text, std::char_traits<char>::length(c.text)), c.bytes_hash) << c.text;
    // The two variants differ on the same text, so the text hash is not simply the byte hash over
    // the string's length.
    EXPECT_EQ(kesl_hash_text(c.text), c.text_hash) << c.text;
  }
  // A null text hashes like the empty string.
  EXPECT_EQ(kesl_hash_text(nullptr), kesl_hash_text(""));
}

TEST(sha256, published_vectors) {
  struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Room for 64 hex digits and a terminating NUL.
    char hex[2 * kesl_sha256_size + 1];
    ASSERT_EQ(kesl_sha256_hex(c.message.data(), c.message.size(), hex), 1);
    // Only 20 characters go into a failure message, so the million-byte case stays short.
    EXPECT_STREQ(hex, c.digest) << c.message.substr(0, 20);
  }
  unsigned char digest[kesl_sha256_size];
  ASSERT_EQ(kesl_sha256("abc", 3, digest), 1);
  // The raw digest's first and last bytes match the ends of the hex vector for abc.
  EXPECT_EQ(digest[0], 0xba);
  EXPECT_EQ(digest[31], 0xad);
}
