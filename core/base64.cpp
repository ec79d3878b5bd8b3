/*
 * Encodes three bytes at a time as four alphabet characters, padding a short last group with "=".
 * For example, the single byte 0x4D gives bits 0x4D0000, indexes 19 and 16, and so "TQ==".
 * Decoding adds six bits per character and emits a byte whenever eight are held: "TQ" gives 19,
 * then 1232 with 12 bits, whose top 8 bits are 77, that is 0x4D.
 */
#include "core/base64.h"

#include "core/string_buffer.h"

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned value_of(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

}  // namespace

void kesl_base64_encode(const void* data, std::size_t count, string_buffer* out) {
  // A null output, or null data with a nonzero count, appends nothing. A count of 0 also appends
  // nothing.
  if (!out || (!data && count > 0)) return;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  char group[4];
  for (std::size_t i = 0; i < count; i += 3) {
    std::size_t left = count - i;
    unsigned bits = static_cast<unsigned>(bytes[i]) << 16;
    if (left > 1) bits |= static_cast<unsigned>(bytes[i + 1]) << 8;
    if (left > 2) bits |= bytes[i + 2];
    group[0] = alphabet[(bits >> 18) & 63];
    group[1] = alphabet[(bits >> 12) & 63];
    group[2] = left > 1 ? alphabet[(bits >> 6) & 63] : '=';
    group[3] = left > 2 ? alphabet[bits & 63] : '=';
    out->append(group, 4);
  }
}

int kesl_base64_decode(const char* text, unsigned char* dest, int dest_size, int* decoded_length) {
  if (decoded_length) *decoded_length = 0;
  // A null dest is allowed only with dest_size 0, and then any decoded byte makes the call return
  // 0.
  if (!text || (!dest && dest_size > 0)) return 0;
  int written = 0;
  unsigned bits = 0;
  int bit_count = 0;
  for (const char* p = text; *p && *p != '='; ++p) {
    bits = (bits << 6) | value_of(*p);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      // On overflow, decoded_length stays 0 even though dest already holds the earlier bytes.
      if (written >= dest_size) return 0;
      dest[written++] = static_cast<unsigned char>(bits >> bit_count);
      // Only the leftover bits are kept, so bits never holds more than 12 of them.
      bits &= (1u << bit_count) - 1;
    }
  }
  if (decoded_length) *decoded_length = written;
  return 1;
}
