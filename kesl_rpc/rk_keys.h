#pragma once
// One RSA key of the authenticated channel, with the text forms in which keys
// travel and are stored, and the signatures that tie a key to a trust key.
//
// Public key text:  0:<name>:<key id>:<PKCS#1 RSAPublicKey DER, Base64>:<entry>:...:
// Private key text: 0:<name>:<key id>:<PKCS#1 RSAPrivateKey DER, Base64>:<entry>:...::<extra>:...:
// A signature entry is "<signer key id> 0 <Base64 signature>"; the signer signs
// "<name>\n<key id>\n<Base64 public key>\n" with RSASSA-PKCS1-v1_5 over SHA-256.
//
// Every operation returns true on success and reports failures through
// library_code_notify under the rsalib module; a failed import leaves the key
// untouched.

#include <string>
#include <vector>

#include "core/string_buffer.h"

struct evp_pkey_st;

class kesl_rk {
 public:
  // Smallest modulus accepted on import and made by generate().
  static constexpr int minimum_bits = 2048;
  // Longest Base64 key field accepted, in decoded bytes.
  static constexpr int max_key_der_bytes = 10240;
  // Unlock buffer of the scrambled blocks.
  static constexpr int max_unlocked_bytes = 262144;

  kesl_rk();
  ~kesl_rk();
  kesl_rk(const kesl_rk&) = delete;
  kesl_rk& operator=(const kesl_rk&) = delete;

  // Makes a fresh key pair (bits at least minimum_bits). Fails when a key is held.
  bool generate(int bits, const char* name, const char* key_id);

  // Import public key text. With max_bits above 0 a larger modulus is
  // refused before the key's costly consistency check runs.
  bool ipkt(const char* text, int max_bits = 0);
  bool ivkt(const char* text);  // import private key text
  // Unlock a scrambled block (see kesl_rk_lock_block) and import its text.
  bool import2(const unsigned char* block, int length, const char* key_text, const char* tag);
  bool importv2(const unsigned char* block, int length, const char* key_text, const char* tag);

  bool epkt(string_buffer& out) const;  // appends the public key text
  bool evkt(string_buffer& out) const;  // appends the private key text

  // Sign: appends the Base64 signature of the text. Needs the private key.
  bool ss(const char* value, string_buffer& out) const;
  // Verify a Base64 signature of the text made by this key.
  bool vss(const char* value, const char* signature) const;
  // Whether this key carries a valid signature entry of the signer key.
  bool vpks(const kesl_rk& signer) const;
  // Signs this key's public half with the signer's private key and appends
  // the signature entry (used by the key tool).
  bool add_signature_by(const kesl_rk& signer);

  const char* name() const { return name_.c_str(); }
  const char* key_id() const { return key_id_.c_str(); }
  bool has_key() const { return key_ != nullptr; }
  bool has_private_key() const { return key_ != nullptr && has_private_; }
  int bits() const;
  const std::vector<std::string>& signature_entries() const { return signatures_; }
  const std::vector<std::string>& extra_entries() const { return extras_; }

  // Drops the key and every text.
  void clear();

 private:
  bool import_text(const char* text, bool private_form, int max_bits = 0);
  bool import_block(const unsigned char* block, int length, const char* key_text, const char* tag,
                    bool private_form);
  bool public_base64(string_buffer& out) const;
  bool signed_text(string_buffer& out) const;

  std::string name_;
  std::string key_id_;
  evp_pkey_st* key_ = nullptr;
  bool has_private_ = false;
  std::vector<std::string> signatures_;
  std::vector<std::string> extras_;
};

// Scrambled block: 16 bytes of salt, 16 check bytes (the start of the payload's
// SHA-256), then the payload. Everything after the salt is scrambled with the
// key text, the tag and the salt as 32 lower-case hex digits.
//
// Unlocks into `out` (capacity bytes, NUL-terminated); returns the payload
// length or -1 when the block is malformed, too large or fails its check.
int kesl_rk_unlock_block(const unsigned char* block, int length, const char* key_text,
                         const char* tag, char* out, int capacity);
// Makes a block from the payload with a fresh random salt; false on failure.
bool kesl_rk_lock_block(const char* payload, int length, const char* key_text, const char* tag,
                        std::vector<unsigned char>& block);
