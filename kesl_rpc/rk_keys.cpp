/*
 * Holds one RSA key together with its name, key id, signature entries and extras, and converts it
 * to and from the colon-separated key texts. Keys are made with generate() or imported through
 * import_text(), either directly or after kesl_rk_unlock_block() has descrambled a stored block.
 * Signing and verifying use RSASSA-PKCS1-v1_5 over SHA-256 through a few OpenSSL helpers. A key
 * signs another key's name, id and Base64 public half; vpks() rebuilds that same text to check an
 * entry. The held EVP_PKEY belongs to the object and is freed by clear().
 */
#include "kesl_rpc/rk_keys.h"

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>

#include "core/base64.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/scramble.h"
#include "core/words.h"

namespace {

// Sanity reports are used for private-key paths and programming errors; report_perr is used only
// when public key text fails to import.
void report(const char* text) { library_code_notify(text, KESL_SANITY, KESL_MOD_RSALIB); }
void report_perr(const char* text) { library_code_notify(text, KESL_PERR, KESL_MOD_RSALIB); }

struct pkey_free {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct pkey_ctx_free {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using pkey_ptr = std::unique_ptr<EVP_PKEY, pkey_free>;
using pkey_ctx_ptr = std::unique_ptr<EVP_PKEY_CTX, pkey_ctx_free>;

// Salt and check sizes of the scrambled block; the check bytes are the first 16 of a 32-byte
// SHA-256 digest.
constexpr int salt_bytes = 16;
constexpr int check_bytes = 16;
constexpr int sha256_bytes = kesl_sha256_size;

// PKCS#1 DER ("type-specific" structure) of the public or private half.
bool encode_der(const EVP_PKEY* key, int selection, std::vector<unsigned char>& der) {
  // An encoder context is made for one key and selection, so each call builds and frees its own.
  OSSL_ENCODER_CTX* ctx =
      OSSL_ENCODER_CTX_new_for_pkey(key, selection, "DER", "type-specific", nullptr);
  if (!ctx) return false;
  unsigned char* data = nullptr;
  size_t length = 0;
  // The encoder allocates the output; it is copied into the vector and then released with
  // OPENSSL_free on both paths.
  bool ok = OSSL_ENCODER_to_data(ctx, &data, &length) == 1 && data;
  if (ok) der.assign(data, data + length);
  OPENSSL_free(data);
  OSSL_ENCODER_CTX_free(ctx);
  return ok;
}

// The length must be non-negative; it is cast to size_t without a check.
pkey_ptr decode_der(const unsigned char* der, int length, int selection) {
  EVP_PKEY* key = nullptr;
  OSSL_DECODER_CTX* ctx =
      OSSL_DECODER_CTX_new_for_pkey(&key, "DER", "type-specific", "RSA", selection, nullptr, nullptr);
  if (!ctx) return nullptr;
  const unsigned char* p = der;
  size_t left = static_cast<size_t>(length);
  // The whole input has to be consumed: a valid key followed by trailing bytes leaves `left` above
  // 0 and is refused.
  bool ok = OSSL_DECODER_from_data(ctx, &p, &left) == 1 && left == 0;
  OSSL_DECODER_CTX_free(ctx);
  // Ownership is taken before the result is checked, so a key the decoder set is freed on the
  // failure path as well.
  pkey_ptr result(key);
  if (!ok) return nullptr;
  return result;
}

bool sha256(const void* data, size_t length, unsigned char digest[sha256_bytes]) {
  return kesl_sha256(data, length, digest) == 1;
}

// RSASSA-PKCS1-v1_5 over a SHA-256 digest.
pkey_ctx_ptr signature_context(EVP_PKEY* key, bool sign) {
  // The context fails to build if any one setup call fails, so callers only need to test it for
  // null.
  pkey_ctx_ptr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!ctx || (sign ? EVP_PKEY_sign_init(ctx.get()) : EVP_PKEY_verify_init(ctx.get())) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) != 1)
    return nullptr;
  return ctx;
}

bool sign_digest(EVP_PKEY* key, const unsigned char digest[sha256_bytes], std::vector<unsigned char>& signature) {
  pkey_ctx_ptr ctx = signature_context(key, true);
  size_t length = 0;
  // The first call passes a null buffer to learn the largest signature size; the second writes it
  // and may report a shorter length, which the final resize keeps.
  if (!ctx || EVP_PKEY_sign(ctx.get(), nullptr, &length, digest, sha256_bytes) != 1) return false;
  signature.resize(length);
  if (EVP_PKEY_sign(ctx.get(), signature.data(), &length, digest, sha256_bytes) != 1) return false;
  signature.resize(length);
  return true;
}

bool verify_digest(EVP_PKEY* key, const unsigned char digest[sha256_bytes], const unsigned char* signature,
                   size_t length) {
  pkey_ctx_ptr ctx = signature_context(key, false);
  return ctx && EVP_PKEY_verify(ctx.get(), signature, length, digest, sha256_bytes) == 1;
}

// A key is usable when it is RSA of sufficient size and its public half passes
// OpenSSL's check; a private key must also sign something its public half
// verifies (a full primality check of p and q would cost half a second).
bool key_is_sane(EVP_PKEY* key, bool private_key, int max_bits) {
  // Only RSA is accepted, and a modulus below minimum_bits is refused whatever max_bits is.
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return false;
  if (EVP_PKEY_get_bits(key) < kesl_rk::minimum_bits) return false;
  // The public check below tests the modulus for primality, which costs
  // about the cube of its size: an oversized key is refused before it.
  if (max_bits > 0 && EVP_PKEY_get_bits(key) > max_bits) return false;
  pkey_ctx_ptr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!ctx || EVP_PKEY_public_check(ctx.get()) != 1) return false;
  if (!private_key) return true;
  // A fixed probe is signed and then verified; a private key whose private and public halves do
  // not match fails here.
  static const char probe[] = "kesl_rk consistency probe";
  unsigned char digest[sha256_bytes];
  std::vector<unsigned char> signature;
  return sha256(probe, sizeof probe - 1, digest) && sign_digest(key, digest, signature) &&
         verify_digest(key, digest, signature.data(), signature.size());
}

// The room check uses the exact Base64 size, so a 270-byte input needs 360 free characters; when
// it fails nothing is appended.
bool base64_append(string_buffer& out, const unsigned char* data, int length) {
  int room = out.capacity() - out.length();
  if ((length + 2) / 3 * 4 > room) return false;
  kesl_base64_encode(data, static_cast<std::size_t>(length), &out);
  return true;
}

// Splits off the next colon-separated field. Returns false at the end of the
// text (no field left); `field` is then empty.
struct field_reader {
  const char* p;
  // The field is always cleared first. For "a:b" the calls return "a", then "b" with p set to
  // null, then false. A trailing colon returns one final empty field with false.
  bool next(std::string& field) {
    field.clear();
    if (!p) return false;
    const char* colon = std::strchr(p, ':');
    if (!colon) {
      field.assign(p);
      p = nullptr;
      return !field.empty();
    }
    field.assign(p, static_cast<size_t>(colon - p));
    p = colon + 1;
    return true;
  }
  // Tells whether at least one more colon follows the current position.
  bool has_separator() const { return p && std::strchr(p, ':'); }
};

}  // namespace

kesl_rk::kesl_rk() = default;

kesl_rk::~kesl_rk() { clear(); }

// The key is freed before the pointer is reset; calling this twice is harmless because
// EVP_PKEY_free accepts null.
void kesl_rk::clear() {
  EVP_PKEY_free(key_);
  key_ = nullptr;
  has_private_ = false;
  name_.clear();
  key_id_.clear();
  signatures_.clear();
  extras_.clear();
}

int kesl_rk::bits() const { return key_ ? EVP_PKEY_get_bits(key_) : 0; }

bool kesl_rk::generate(int bits, const char* name, const char* key_id) {
  if (key_) {
    report("kesl_rk::generate, key already held");
    return false;
  }
  // Colons are refused in name and id because they separate the fields of the key text and would
  // break a later import.
  if (bits < minimum_bits || !name || !key_id || std::strchr(name, ':') ||
      std::strchr(key_id, ':')) {
    report("kesl_rk::generate, bad arguments");
    return false;
  }
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits));
  if (!key) {
    report("kesl_rk::generate, key generation failed");
    return false;
  }
  key_ = key;
  has_private_ = true;
  name_ = name;
  key_id_ = key_id;
  return true;
}

bool kesl_rk::ipkt(const char* text, int max_bits) { return import_text(text, false, max_bits); }
bool kesl_rk::ivkt(const char* text) { return import_text(text, true); }

// For "0:n:i:K:s1::e1:" the private form reads s1 as a signature, stops at the empty field and
// reads e1 as an extra. All fields go into locals and the members are set only at the end, so any
// failure leaves the held key unchanged.
bool kesl_rk::import_text(const char* text, bool private_form, int max_bits) {
  const char* who = private_form ? "kesl_rk::ivkt" : "kesl_rk::ipkt";
  auto fail = [&](const char* what) {
    string_buffer message(200);
    message.append(who).append(", ").append(what);
    if (private_form)
      report(message.c_str());
    else
      report_perr(message.c_str());
    return false;
  };
  if (!text) return fail("null string 0?");

  int version = 0;
  if (!parse_integer(text, &version)) return fail("no version?");
  if (version != 0) return fail("bad version?");

  field_reader reader{text};
  std::string field, name, key_id, key_field;
  reader.next(field);  // the version, already read
  // A null p means the field just read had no colon after it, so the text ended before the name,
  // id or key field.
  if (!reader.p) return fail("null string 1?");
  reader.next(name);
  if (!reader.p) return fail("null string 2?");
  reader.next(key_id);
  if (!reader.p) return fail("null string 3?");
  reader.next(key_field);

  // The decode buffer is capped at max_key_der_bytes, which bounds the key size before any
  // parsing.
  std::vector<unsigned char> der(max_key_der_bytes);
  int der_length = 0;
  if (key_field.empty() ||
      !kesl_base64_decode(key_field.c_str(), der.data(), max_key_der_bytes, &der_length) ||
      der_length <= 0)
    return fail("bad b4 tag?");

  // A key that is already held makes the import fail; it is tested only after the Base64 decode.
  if (key_) {
    report(private_form ? "kesl_rk::importv, no rk" : "kesl_rk::import, no rk");
    return fail("bad b4 data?");
  }
  pkey_ptr key = decode_der(der.data(), der_length,
                            private_form ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY);
  if (!key) {
    report(private_form ? "kesl_rk::importv, fail" : "kesl_rk::import, fail");
    return fail("bad b4 data?");
  }
  // max_bits reaches this check only from ipkt(); private and block imports pass 0, so no upper
  // limit applies to them.
  if (!key_is_sane(key.get(), private_form, max_bits)) {
    report(private_form ? "kesl_rk::importv, sanity check failed?"
                        : "kesl_rk::import, sanity check failed?");
    return fail("bad b4 data?");
  }

  std::vector<std::string> signatures, extras;
  while (reader.next(field) && !field.empty()) signatures.push_back(field);
  if (private_form)
    while (reader.next(field) && !field.empty()) extras.push_back(field);

  // Ownership moves out of the smart pointer only after every check has passed.
  key_ = key.release();
  has_private_ = private_form;
  name_ = std::move(name);
  key_id_ = std::move(key_id);
  signatures_ = std::move(signatures);
  extras_ = std::move(extras);
  return true;
}

bool kesl_rk::import2(const unsigned char* block, int length, const char* key_text,
                      const char* tag) {
  return import_block(block, length, key_text, tag, false);
}

bool kesl_rk::importv2(const unsigned char* block, int length, const char* key_text,
                       const char* tag) {
  return import_block(block, length, key_text, tag, true);
}

bool kesl_rk::import_block(const unsigned char* block, int length, const char* key_text,
                           const char* tag, bool private_form) {
  const char* who = private_form ? "kesl_rk::importv2" : "kesl_rk::import2";
  string_buffer message(100);
  if (key_) {
    report(message.append(who).append(", no rk").c_str());
    return false;
  }
  // The scratch buffer is on the heap because max_unlocked_bytes is 256 KiB.
  std::unique_ptr<char[]> text(new char[max_unlocked_bytes]);
  if (kesl_rk_unlock_block(block, length, key_text, tag, text.get(), max_unlocked_bytes) < 0) {
    report(message.append(who).append(", ki failed").c_str());
    return false;
  }
  bool ok = import_text(text.get(), private_form);
  // The unlocked text can contain private key material, so it is wiped whether the import
  // succeeded or not.
  OPENSSL_cleanse(text.get(), max_unlocked_bytes);
  if (!ok) {
    report(message.append(who).append(", ip failed").c_str());
    return false;
  }
  return true;
}

bool kesl_rk::public_base64(string_buffer& out) const {
  std::vector<unsigned char> der;
  if (!key_ || !encode_der(key_, EVP_PKEY_PUBLIC_KEY, der)) return false;
  return base64_append(out, der.data(), static_cast<int>(der.size()));
}

// The text is built in a scratch buffer first and appended only when it fits as a whole, so `out`
// never receives part of a key.
bool kesl_rk::epkt(string_buffer& out) const {
  string_buffer text(out.capacity());
  // Produces "0:<name>:<id>:<key>" followed by ":<entry>" for each signature and a closing colon;
  // with no entries this gives "0:n:i:K:".
  text.append("0:").append(name_.c_str()).append(":").append(key_id_.c_str()).append(":");
  if (!public_base64(text)) {
    report("kesl_rk::epkt, byte convert failed.");
    return false;
  }
  for (const std::string& entry : signatures_) text.append(":").append(entry.c_str());
  text.append(":");
  if (text.length() > out.capacity() - out.length()) {
    text.set_quiet(true);
    report("kesl_rk::epkt, out of space?");
    return false;
  }
  out.append(text.c_str());
  return true;
}

bool kesl_rk::evkt(string_buffer& out) const {
  if (!has_private_key()) {
    report("kesl_rk::evkt, no private key");
    return false;
  }
  std::vector<unsigned char> der;
  // The DER form holds the private key and is wiped right after Base64 encoding, also when that
  // encoding ran out of room.
  if (!encode_der(key_, EVP_PKEY_KEYPAIR, der)) {
    report("kesl_rk::evkt, byte convert failed.");
    return false;
  }
  string_buffer text(out.capacity());
  text.set_quiet(true);
  text.append("0:").append(name_.c_str()).append(":").append(key_id_.c_str()).append(":");
  bool ok = base64_append(text, der.data(), static_cast<int>(der.size()));
  OPENSSL_cleanse(der.data(), der.size());
  text.append(":");
  // Entries are each followed by a colon and an extra colon marks the end of the signatures, so
  // "0:n:i:K:s1::e1:" reads back through import_text.
  for (const std::string& entry : signatures_) text.append(entry.c_str()).append(":");
  text.append(":");
  for (const std::string& entry : extras_) text.append(entry.c_str()).append(":");
  // text.full() catches any append that the scratch buffer cut short.
  if (!ok || text.full() || text.length() > out.capacity() - out.length()) {
    report("kesl_rk::evkt, out of space?");
    return false;
  }
  out.append(text.c_str());
  return true;
}

bool kesl_rk::ss(const char* value, string_buffer& out) const {
  if (!has_private_key()) {
    report("kesl_rk::ss, pk was null?");
    return false;
  }
  if (!value) {
    report("kesl_rk::ss, value was null?");
    return false;
  }
  unsigned char digest[sha256_bytes];
  // The whole C string is hashed without its terminator, and vss() hashes the same way so the two
  // match.
  if (!sha256(value, std::strlen(value), digest)) {
    report("kesl_rk::ss, bad rhb?");
    return false;
  }
  std::vector<unsigned char> signature;
  if (!sign_digest(key_, digest, signature)) {
    report("kesl_rk::ss, internal failure");
    return false;
  }
  if (!base64_append(out, signature.data(), static_cast<int>(signature.size()))) {
    report("kesl_rk::ss, out of space?");
    return false;
  }
  return true;
}

bool kesl_rk::vss(const char* value, const char* signature) const {
  if (!key_) {
    report("kesl_rk::vss, pk was null?");
    return false;
  }
  if (!value) {
    report("kesl_rk::vss, value was null?");
    return false;
  }
  if (!signature) {
    report("kesl_rk::vss, vss was null?");
    return false;
  }
  // A signature is exactly as long as the modulus; anything longer is refused
  // before decoding.
  int modulus_bytes = EVP_PKEY_get_size(key_);
  // A 2048-bit key gives 256 bytes, so at most (256 + 2) / 3 * 4 = 344 Base64 characters are
  // accepted.
  std::vector<unsigned char> raw(static_cast<size_t>(modulus_bytes));
  size_t encoded_length = std::strlen(signature);
  if (encoded_length > static_cast<size_t>(modulus_bytes + 2) / 3 * 4) return false;
  int raw_length = 0;
  if (!kesl_base64_decode(signature, raw.data(), modulus_bytes, &raw_length) || raw_length <= 0)
    return false;

  unsigned char digest[sha256_bytes];
  if (!sha256(value, std::strlen(value), digest)) {
    report("kesl_rk::ss, bad rhb?");
    return false;
  }
  return verify_digest(key_, digest, raw.data(), static_cast<size_t>(raw_length));
}

// This text is the one signed by add_signature_by() and rebuilt by vpks(), so its layout has to
// stay the same in both.
bool kesl_rk::signed_text(string_buffer& out) const {
  out.append(name_.c_str()).append("\n").append(key_id_.c_str()).append("\n");
  if (!public_base64(out)) return false;
  out.append("\n");
  return !out.full();
}

bool kesl_rk::vpks(const kesl_rk& signer) const {
  if (!key_ || !signer.key_) return false;
  const std::string* entry = nullptr;
  // Only the first entry whose leading word equals the signer's key id is checked; any later
  // entries for the same id are ignored.
  for (const std::string& candidate : signatures_) {
    if (word_equals(candidate.c_str(), signer.key_id())) {
      entry = &candidate;
      break;
    }
  }
  if (!entry) return false;
  // Entries have the form "<id> 0 <sig>": the first next_arg gives the version word and the second
  // gives the signature word.
  const char* version_word = next_arg(entry->c_str());
  int version = 0;
  if (!version_word || !parse_integer(version_word, &version)) {
    report("kesl_rk::vpks, no version?");
    return false;
  }
  if (version != 0) {
    report("kesl_rk::vpks, bad version?");
    return false;
  }
  const char* signature_word = next_arg(version_word);
  if (!signature_word) {
    report("kesl_rk::vpks, null string?");
    return false;
  }
  std::string signature(signature_word);
  // Only the signature word is kept, cut at the first space, tab or newline.
  signature.erase(signature.find_first_of(" \t\n") == std::string::npos
                      ? signature.size()
                      : signature.find_first_of(" \t\n"));
  string_buffer text(20000);
  if (!signed_text(text)) {
    report("kesl_rk::vpks, byte convert failed.");
    return false;
  }
  // Verification uses the signer's public key over this key's rebuilt text.
  return signer.vss(text.c_str(), signature.c_str());
}

bool kesl_rk::add_signature_by(const kesl_rk& signer) {
  if (!key_ || !signer.has_private_key()) {
    report("kesl_rk::add_signature_by, missing key");
    return false;
  }
  string_buffer text(20000);
  if (!signed_text(text)) {
    report("kesl_rk::add_signature_by, byte convert failed.");
    return false;
  }
  string_buffer entry(4000);
  // Builds "<signer id> 0 <Base64 signature>", the same layout that vpks() parses.
  entry.append(signer.key_id()).append(" 0 ");
  if (!signer.ss(text.c_str(), entry)) return false;
  signatures_.emplace_back(entry.c_str());
  return true;
}

// Example: a 100-byte block has a 68-byte payload and needs a capacity of at least 69 to hold the
// terminating NUL.
int kesl_rk_unlock_block(const unsigned char* block, int length, const char* key_text,
                         const char* tag, char* out, int capacity) {
  if (!block || !key_text || !tag || !out || length < salt_bytes + check_bytes) return -1;
  int payload_length = length - salt_bytes - check_bytes;
  if (payload_length + 1 > capacity) return -1;

  string_buffer scramble_key(200);
  scramble_key.append(key_text).append(tag);
  // The salt is written as 32 lower-case hex digits. If the key text and tag overflow the 200-byte
  // buffer, the block is refused rather than descrambled with a cut-short key.
  for (int i = 0; i < salt_bytes; ++i) scramble_key.append_format("%02x", block[i]);
  if (scramble_key.full()) return -1;

  // Everything after the salt is descrambled: first the check bytes, then the payload.
  std::vector<unsigned char> plain(static_cast<size_t>(length - salt_bytes));
  int produced = kesl_trivial_crypt_block(plain.data(), static_cast<int>(plain.size()),
                                          block + salt_bytes, length - salt_bytes,
                                          scramble_key.c_str());
  if (produced != length - salt_bytes) return -1;
  unsigned char digest[sha256_bytes];
  // A wrong key text or tag gives scrambled output whose hash does not match the check bytes, so
  // the block is refused here.
  if (!sha256(plain.data() + check_bytes, static_cast<size_t>(payload_length), digest) ||
      std::memcmp(digest, plain.data(), check_bytes) != 0) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return -1;
  }
  std::memcpy(out, plain.data() + check_bytes, static_cast<size_t>(payload_length));
  out[payload_length] = '\0';
  OPENSSL_cleanse(plain.data(), plain.size());
  return payload_length;
}

bool kesl_rk_lock_block(const char* payload, int length, const char* key_text, const char* tag,
                        std::vector<unsigned char>& block) {
  // The limit counts the whole block, salt and check bytes included.
  if (!payload || !key_text || !tag || length < 0 ||
      length + salt_bytes + check_bytes > kesl_rk::max_unlocked_bytes)
    return false;
  std::vector<unsigned char> plain(static_cast<size_t>(check_bytes + length));
  unsigned char digest[sha256_bytes];
  if (!sha256(payload, static_cast<size_t>(length), digest)) return false;
  std::memcpy(plain.data(), digest, check_bytes);
  std::memcpy(plain.data() + check_bytes, payload, static_cast<size_t>(length));

  block.assign(static_cast<size_t>(salt_bytes + check_bytes + length), 0);
  // A fresh random salt makes locking the same payload twice produce different blocks.
  if (RAND_bytes(block.data(), salt_bytes) != 1) return false;
  string_buffer scramble_key(200);
  scramble_key.append(key_text).append(tag);
  for (int i = 0; i < salt_bytes; ++i) scramble_key.append_format("%02x", block[i]);
  // The scramble key is built the same way as in unlock, so a block locked with one key text and
  // tag unlocks only with the same pair.
  int produced = kesl_trivial_crypt_block(block.data() + salt_bytes,
                                          static_cast<int>(block.size()) - salt_bytes,
                                          plain.data(), static_cast<int>(plain.size()),
                                          scramble_key.c_str());
  OPENSSL_cleanse(plain.data(), plain.size());
  return produced == static_cast<int>(plain.size());
}
