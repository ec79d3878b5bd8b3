// Keys of the authenticated channel: text forms, signatures, scrambled blocks,
// the built-in development set and its override files.

#include <gtest/gtest.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/base64.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/rk_keys.h"
#include "rpc_upper_fixtures.h"
#include "tools/dev_keys/dev_server_key.h"

namespace {

// Skips three colons by searching from just past each one, then cuts up to the next colon. For
// "0:ab:k1:XYZ:", start goes 2, 5, 8 and the result is "XYZ".
std::string base64_field(const std::string& key_text) {
  // field 4 of a key text
  size_t start = 0;
  for (int i = 0; i < 3; ++i) start = key_text.find(':', start) + 1;
  return key_text.substr(start, key_text.find(':', start) - start);
}

// Builds a well-formed 1024-bit RSA public key in the base64-of-DER form the key texts carry. The
// 1024-bit case below can then reach the import's sanity check instead of failing as undecodable
// input.
std::string pkcs1_public_base64_of_small_key() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(1024));
  OSSL_ENCODER_CTX* ctx =
      OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_PUBLIC_KEY, "DER", "type-specific", nullptr);
  unsigned char* der = nullptr;
  size_t length = 0;
  OSSL_ENCODER_to_data(ctx, &der, &length);
  // 4000 bytes is ample room for the base64 of a 1024-bit public key's DER, which is well under
  // 200 bytes.
  string_buffer out(4000);
  kesl_base64_encode(der, length, &out);
  OPENSSL_free(der);
  OSSL_ENCODER_CTX_free(ctx);
  EVP_PKEY_free(key);
  // The std::string is built from the buffer's characters before out is destroyed on return.
  return out.c_str();
}

}  // namespace

// A freshly generated key has no signature entries, so the text ends right after the base64
// field's own colon. base64_field pulls that field back out to build the expected text.
TEST(rk_text_forms, public_text_of_an_unsigned_key_is_version_name_id_key_and_final_colon) {
  kesl_rk key;
  ASSERT_TRUE(key.generate(2048, "ab", "k1"));
  std::string text = public_text(key);
  std::string b64 = base64_field(text);
  EXPECT_EQ(text, "0:ab:k1:" + b64 + ":");
  // PKCS#1 RSAPublicKey: a SEQUENCE of two INTEGERs, not a SubjectPublicKeyInfo.
  EXPECT_EQ(b64.substr(0, 12), "MIIBCgKCAQEA");
}

// ipkt keeps the name, id and signature entries but only the public half. Exporting the copy gives
// back the exact original text.
TEST(rk_text_forms, public_text_round_trips_with_signature_entries) {
  const test_key_set& keys = test_key_set::get();
  kesl_rk copy;
  ASSERT_TRUE(copy.ipkt(public_text(keys.client).c_str()));
  EXPECT_STREQ(copy.name(), "test-client");
  EXPECT_STREQ(copy.key_id(), "client-1");
  EXPECT_TRUE(copy.has_key());
  EXPECT_FALSE(copy.has_private_key());
  ASSERT_EQ(copy.signature_entries().size(), 1u);
  // rfind with position 0 is a prefix test: the single entry starts with the signer id "trust-1"
  // and version 0.
  EXPECT_EQ(copy.signature_entries()[0].rfind("trust-1 0 ", 0), 0u);
  EXPECT_EQ(public_text(copy), public_text(keys.client));
}

TEST(rk_text_forms, private_text_round_trips_and_keeps_the_second_list) {
  const test_key_set& keys = test_key_set::get();
  std::string text = private_text(keys.server);
  // Each extra field is closed by its own colon, like every other field of the text.
  std::string with_extras = text + "note one:note two:";
  kesl_rk copy;
  ASSERT_TRUE(copy.ivkt(with_extras.c_str()));
  EXPECT_TRUE(copy.has_private_key());
  // Signature entries and extra entries land in separate lists, and the extras leave both the
  // signature list and the public text unchanged.
  EXPECT_EQ(copy.signature_entries(), keys.server.signature_entries());
  EXPECT_EQ(copy.extra_entries(), (std::vector<std::string>{"note one", "note two"}));
  EXPECT_EQ(public_text(copy), public_text(keys.server));
  // The copy signs like the original: its signatures verify with the public half.
  string_buffer signature(2000);
  ASSERT_TRUE(copy.ss("nonce", signature));
  EXPECT_TRUE(keys.server.vss("nonce", signature.c_str()));
}

struct bad_text_case {
  const char* label;
  std::string text;
  const char* report;
};

// Each case names the report the import must log. Every failure must also leave the key empty and
// unnamed, so nothing parsed before the failing field is kept.
TEST(rk_text_forms, malformed_public_texts_are_refused_with_their_report) {
  const test_key_set& keys = test_key_set::get();
  std::string good_b64 = base64_field(public_text(keys.client));
  // The private text's base64 field decodes fine, so using it as a public key fails inside import
  // rather than at the base64 step.
  std::string private_b64 = base64_field(private_text(keys.client));
  const std::vector<bad_text_case> cases = {
      {"no version", "x:ab:k1:" + good_b64 + ":", "kesl_rk::ipkt, no version?"},
      {"version 1", "1:ab:k1:" + good_b64 + ":", "kesl_rk::ipkt, bad version?"},
      {"ends after version", "0", "kesl_rk::ipkt, null string 1?"},
      {"ends after name", "0:ab", "kesl_rk::ipkt, null string 2?"},
      {"ends after id", "0:ab:k1", "kesl_rk::ipkt, null string 3?"},
      {"empty key field", "0:ab:k1::", "kesl_rk::ipkt, bad b4 tag?"},
      {"not a key", "0:ab:k1:AAAAAAAA:", "kesl_rk::import, fail"},
      {"private key as public", "0:ab:k1:" + private_b64 + ":", "kesl_rk::import, fail"},
      {"1024-bit key", "0:ab:k1:" + pkcs1_public_base64_of_small_key() + ":",
       "kesl_rk::import, sanity check failed?"},
      {"oversized key field", "0:ab:k1:" + std::string(14000, 'A') + ":", "kesl_rk::ipkt, bad b4 tag?"},
  };
  // A fresh key and log capture per case keep one case's state and reports out of the next.
  for (const bad_text_case& c : cases) {
    log_capture log;
    kesl_rk key;
    EXPECT_FALSE(key.ipkt(c.text.c_str())) << c.label;
    EXPECT_TRUE(log.contains(c.report)) << c.label << ": " << log.logged();
    EXPECT_FALSE(key.has_key()) << c.label;
    EXPECT_STREQ(key.name(), "") << c.label;
  }
  // A null pointer is checked apart from the table, with its own report numbered 0.
  log_capture log;
  kesl_rk key;
  EXPECT_FALSE(key.ipkt(nullptr));
  EXPECT_TRUE(log.contains("kesl_rk::ipkt, null string 0?"));
}

// Once a key is held, both public and private imports refuse and leave the held key as it was. The
// first import must succeed for the rest to mean anything.
TEST(rk_text_forms, a_key_already_held_is_not_replaced_by_an_import) {
  const test_key_set& keys = test_key_set::get();
  log_capture log;
  kesl_rk key;
  ASSERT_TRUE(key.ipkt(public_text(keys.client).c_str()));
  EXPECT_FALSE(key.ipkt(public_text(keys.server).c_str()));
  EXPECT_TRUE(log.contains("kesl_rk::import, no rk"));
  EXPECT_STREQ(key.name(), "test-client");
  EXPECT_FALSE(key.ivkt(private_text(keys.server).c_str()));
  EXPECT_TRUE(log.contains("kesl_rk::importv, no rk"));
}

// ivkt given public text logs two reports: the importv failure and its own "bad b4 data".
TEST(rk_text_forms, public_text_is_not_accepted_as_private_text) {
  const test_key_set& keys = test_key_set::get();
  log_capture log;
  kesl_rk key;
  EXPECT_FALSE(key.ivkt(public_text(keys.client).c_str()));
  EXPECT_TRUE(log.contains("kesl_rk::importv, fail"));
  EXPECT_TRUE(log.contains("kesl_rk::ivkt, bad b4 data?"));
}

// vss is tried against the signed text, a text one character off, and the other key of the set.
TEST(rk_signatures, a_signature_verifies_only_for_its_text_and_its_key) {
  const test_key_set& keys = test_key_set::get();
  string_buffer signature(2000);
  ASSERT_TRUE(keys.client.ss("k3j9a0vv12mmq0ab", signature));
  EXPECT_TRUE(keys.client.vss("k3j9a0vv12mmq0ab", signature.c_str()));
  EXPECT_FALSE(keys.client.vss("k3j9a0vv12mmq0ac", signature.c_str()));
  EXPECT_FALSE(keys.server.vss("k3j9a0vv12mmq0ab", signature.c_str()));

  std::string tampered = signature.c_str();
  // Swapping between 'A' and 'B' changes character 10 whatever it held, so the tampered signature
  // always differs.
  tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(keys.client.vss("k3j9a0vv12mmq0ab", tampered.c_str()));
  // Longer than the modulus: refused before any check.
  EXPECT_FALSE(keys.client.vss("k3j9a0vv12mmq0ab", (std::string(signature.c_str()) + "AAAA").c_str()));
  // An empty signature string is refused too.
  EXPECT_FALSE(keys.client.vss("k3j9a0vv12mmq0ab", ""));
}

// Each refusal is paired with its report, so the test also pins which check caught it.
TEST(rk_signatures, signing_needs_a_private_key_and_room) {
  const test_key_set& keys = test_key_set::get();
  log_capture log;
  kesl_rk public_only;
  ASSERT_TRUE(public_only.ipkt(public_text(keys.client).c_str()));
  string_buffer signature(2000);
  EXPECT_FALSE(public_only.ss("value", signature));
  EXPECT_TRUE(log.contains("kesl_rk::ss, pk was null?"));
  EXPECT_FALSE(keys.client.ss(nullptr, signature));
  EXPECT_TRUE(log.contains("kesl_rk::ss, value was null?"));
  // 100 bytes cannot hold this key's signature, unlike the 2000-byte buffers used elsewhere, so ss
  // fails with "out of space".
  string_buffer tiny(100);
  EXPECT_FALSE(keys.client.ss("value", tiny));
  EXPECT_TRUE(log.contains("kesl_rk::ss, out of space?"));
  EXPECT_FALSE(keys.client.vss("value", nullptr));
  EXPECT_TRUE(log.contains("kesl_rk::vss, vss was null?"));
  // A key with nothing loaded cannot verify either.
  kesl_rk empty;
  EXPECT_FALSE(empty.vss("value", "AAAA"));
  EXPECT_TRUE(log.contains("kesl_rk::vss, pk was null?"));
}

// trust signed client and server, and other_trust signed stranger. vpks accepts only the matching
// pairs, and a key with no signature entry fails even against itself.
TEST(rk_signatures, a_key_is_signed_only_by_the_key_that_signed_it) {
  const test_key_set& keys = test_key_set::get();
  EXPECT_TRUE(keys.client.vpks(keys.trust));
  EXPECT_TRUE(keys.server.vpks(keys.trust));
  EXPECT_FALSE(keys.stranger.vpks(keys.trust));
  EXPECT_TRUE(keys.stranger.vpks(keys.other_trust));
  EXPECT_FALSE(keys.client.vpks(keys.other_trust));
  EXPECT_FALSE(keys.trust.vpks(keys.trust));  // no entry at all
}

// Changing one letter keeps the name's length and the text importable, yet vpks fails, so the
// signature covers the name.
TEST(rk_signatures, a_signature_entry_no_longer_holds_when_the_name_or_entry_changes) {
  const test_key_set& keys = test_key_set::get();
  std::string text = public_text(keys.client);
  // Keeps everything from ":client-1:" on and swaps only the name in front of it.
  std::string renamed = "0:test-clienT" + text.substr(std::string("0:test-client").size());
  kesl_rk key;
  ASSERT_TRUE(key.ipkt(renamed.c_str()));
  EXPECT_FALSE(key.vpks(keys.trust));

  // The signer's entry with a version other than 0, or without a signature.
  std::string b64 = base64_field(text);
  const std::vector<std::pair<std::string, const char*>> entries = {
      {"trust-1 1 AAAA", "kesl_rk::vpks, bad version?"},
      {"trust-1 x AAAA", "kesl_rk::vpks, no version?"},
      {"trust-1", "kesl_rk::vpks, no version?"},
      {"trust-1 0", "kesl_rk::vpks, null string?"},
  };
  for (const auto& [entry, report] : entries) {
    log_capture log;
    kesl_rk k;
    // The entry becomes the text's only signature entry. ipkt still accepts it, so entry contents
    // are checked only when vpks runs.
    ASSERT_TRUE(k.ipkt(("0:test-client:client-1:" + b64 + ":" + entry + ":").c_str()));
    EXPECT_FALSE(k.vpks(keys.trust)) << entry;
    EXPECT_TRUE(log.contains(report)) << entry << ": " << log.logged();
  }
}

// The payload is 19 bytes, so the locked block is 51: 32 added bytes and a 19-byte body that must
// not show the plaintext.
TEST(rk_blocks, a_locked_block_unlocks_only_with_its_key_text_and_tag) {
  const std::string payload = "0:some:payload text";
  std::vector<unsigned char> block;
  ASSERT_TRUE(kesl_rk_lock_block(payload.c_str(), static_cast<int>(payload.size()), "abcdefgh", "tag-1", block));
  ASSERT_EQ(block.size(), payload.size() + 32);
  EXPECT_EQ(std::string(block.begin() + 32, block.end()).find("payload"), std::string::npos);

  char out[256];
  EXPECT_EQ(kesl_rk_unlock_block(block.data(), static_cast<int>(block.size()), "abcdefgh", "tag-1", out, sizeof out),
            static_cast<int>(payload.size()));
  EXPECT_EQ(std::string(out), payload);

  // Each of these calls returns -1: wrong key text, wrong tag, a block one byte short, 20 bytes
  // (fewer than the 32 added), and 10 bytes of output room for the 19-byte payload.
  EXPECT_EQ(kesl_rk_unlock_block(block.data(), static_cast<int>(block.size()), "abcdefgX", "tag-1", out, sizeof out), -1);
  EXPECT_EQ(kesl_rk_unlock_block(block.data(), static_cast<int>(block.size()), "abcdefgh", "tag-2", out, sizeof out), -1);
  EXPECT_EQ(kesl_rk_unlock_block(block.data(), static_cast<int>(block.size()) - 1, "abcdefgh", "tag-1", out, sizeof out), -1);
  EXPECT_EQ(kesl_rk_unlock_block(block.data(), 20, "abcdefgh", "tag-1", out, sizeof out), -1);
  EXPECT_EQ(kesl_rk_unlock_block(block.data(), static_cast<int>(block.size()), "abcdefgh", "tag-1", out, 10), -1);
  // One flipped bit at byte 0, byte 20 (both inside the first 32) or the last byte must each make
  // unlock fail. The check therefore covers the leading bytes as well as the body.
  for (size_t i : {size_t{0}, size_t{20}, block.size() - 1}) {
    std::vector<unsigned char> bad = block;
    bad[i] ^= 0x01;
    EXPECT_EQ(kesl_rk_unlock_block(bad.data(), static_cast<int>(bad.size()), "abcdefgh", "tag-1", out, sizeof out), -1)
        << "flipped byte " << i;
  }
  // Two locks of the same payload differ (fresh salt).
  std::vector<unsigned char> again;
  ASSERT_TRUE(kesl_rk_lock_block(payload.c_str(), static_cast<int>(payload.size()), "abcdefgh", "tag-1", again));
  EXPECT_NE(again, block);
}

// import2 and importv2 unlock a block and then parse the text inside. The unlocked server pair
// still verifies against trust.
TEST(rk_blocks, import2_and_importv2_read_the_unlocked_key_texts) {
  const test_key_set& keys = test_key_set::get();
  std::string pub = public_text(keys.client), priv = private_text(keys.server);
  std::vector<unsigned char> pub_block, priv_block;
  ASSERT_TRUE(kesl_rk_lock_block(pub.c_str(), static_cast<int>(pub.size()), "12345678", "t", pub_block));
  ASSERT_TRUE(kesl_rk_lock_block(priv.c_str(), static_cast<int>(priv.size()), "12345678", "t", priv_block));

  kesl_rk pub_key, priv_key;
  ASSERT_TRUE(pub_key.import2(pub_block.data(), static_cast<int>(pub_block.size()), "12345678", "t"));
  EXPECT_EQ(public_text(pub_key), pub);
  ASSERT_TRUE(priv_key.importv2(priv_block.data(), static_cast<int>(priv_block.size()), "12345678", "t"));
  EXPECT_TRUE(priv_key.has_private_key());
  EXPECT_TRUE(priv_key.vpks(keys.trust));

  log_capture log;
  kesl_rk k1, k2, k3;
  // A wrong key text fails while unlocking ("ki failed"), and public text into importv2 fails
  // while parsing ("ip failed"). A key already held refuses, as with ipkt.
  EXPECT_FALSE(k1.import2(pub_block.data(), static_cast<int>(pub_block.size()), "87654321", "t"));
  EXPECT_TRUE(log.contains("kesl_rk::import2, ki failed"));
  EXPECT_FALSE(k2.importv2(pub_block.data(), static_cast<int>(pub_block.size()), "12345678", "t"));
  EXPECT_TRUE(log.contains("kesl_rk::importv2, ip failed"));
  EXPECT_FALSE(pub_key.import2(pub_block.data(), static_cast<int>(pub_block.size()), "12345678", "t"));
  EXPECT_TRUE(log.contains("kesl_rk::import2, no rk"));
}

// The built-in trust key carries no private half and has signed both pairs; the server pair comes
// from the development key text.
TEST(builtin_keys, the_development_set_is_consistent) {
  kesl_rk trust, client, server;
  ASSERT_TRUE(kesl_rpc_load_builtin_trust_key(trust));
  ASSERT_TRUE(kesl_rpc_load_builtin_client_key(client));
  ASSERT_TRUE(server.ivkt(kesl_dev_server_key_text));
  EXPECT_FALSE(trust.has_private_key());
  EXPECT_TRUE(client.has_private_key());
  EXPECT_GE(client.bits(), kesl_rk::minimum_bits);
  EXPECT_TRUE(client.vpks(trust));
  EXPECT_TRUE(server.vpks(trust));

  // kesl_rpc_trust_key returns the same object on every call, and its public text matches a
  // freshly loaded built-in trust key.
  const kesl_rk* process_trust = kesl_rpc_trust_key();
  ASSERT_NE(process_trust, nullptr);
  EXPECT_EQ(process_trust, kesl_rpc_trust_key());
  EXPECT_EQ(public_text(*process_trust), public_text(trust));
  ASSERT_NE(kesl_rpc_client_key(), nullptr);
  EXPECT_TRUE(kesl_rpc_client_key()->has_private_key());
}

// Each test gets its own empty folder with a keys subfolder, removed with all its content
// afterwards.
class key_override_dir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so after the call pattern holds the new folder's path.
    char pattern[] = "/tmp/vellmoor_keys_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(mkdir((dir_ + "/keys").c_str(), 0700), 0);
  }
  void TearDown() override { (void)std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // Files go into the keys subfolder, and binary mode writes the text byte for byte.
  void write(const char* name, const std::string& text) {
    std::ofstream out(dir_ + "/keys/" + name, std::ios::binary);
    out << text;
  }
  std::string dir_;
};

// With no files the loaders fall back to the built-in keys. Once trust.pub and client.key exist,
// those are loaded instead, with a trailing newline and a folder path ending in a slash both
// accepted.
TEST_F(key_override_dir, files_in_the_keys_folder_replace_the_builtin_keys) {
  const test_key_set& keys = test_key_set::get();
  kesl_rk builtin_trust, builtin_client;
  ASSERT_TRUE(kesl_rpc_load_trust_key(dir_.c_str(), builtin_trust));  // folder still empty
  ASSERT_TRUE(kesl_rpc_load_client_key(dir_.c_str(), builtin_client));
  EXPECT_TRUE(builtin_client.vpks(builtin_trust));

  write("trust.pub", public_text(keys.trust) + "\n");
  write("client.key", private_text(keys.client) + "\n");
  kesl_rk trust, client;
  ASSERT_TRUE(kesl_rpc_load_trust_key(dir_.c_str(), trust));
  ASSERT_TRUE(kesl_rpc_load_client_key((dir_ + "/").c_str(), client));
  EXPECT_STREQ(trust.key_id(), "trust-1");
  EXPECT_STREQ(client.key_id(), "client-1");
  EXPECT_TRUE(client.has_private_key());
  EXPECT_TRUE(client.vpks(trust));
  // The built-in client is not signed by the test trust key, so this shows the override really
  // replaced the built-in trust key.
  EXPECT_FALSE(builtin_client.vpks(trust));
}

// A file that exists but holds the wrong kind of text makes the loader fail and leaves the key
// empty rather than falling back to the built-in one. The log names the file's path.
TEST_F(key_override_dir, an_invalid_override_file_is_an_error_not_a_fallback) {
  log_capture log;
  write("trust.pub", "0:broken");
  write("client.key", public_text(test_key_set::get().client));  // public text where a pair belongs
  kesl_rk trust, client;
  EXPECT_FALSE(kesl_rpc_load_trust_key(dir_.c_str(), trust));
  EXPECT_FALSE(kesl_rpc_load_client_key(dir_.c_str(), client));
  EXPECT_FALSE(trust.has_key());
  EXPECT_FALSE(client.has_key());
  EXPECT_TRUE(log.contains("invalid key text in '" + dir_ + "/keys/trust.pub'"));
}
