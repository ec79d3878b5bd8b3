/*
 * Packs render records into pooled byte blocks. append and append_lent write a six-byte attribute
 * header and varint lengths through reserve, and for_each walks the blocks and calls decode on
 * each record. A lent record stores only the gap since the previous lent record, so decoding must
 * run in order from a position whose lent_end seeds the model cursor. Counters of header bytes and
 * own-text bytes feed memory_parts.
 */
#include "display/compact_render_list.h"

#include <cstring>

namespace {

enum : unsigned char { kind_own = 0, kind_lent = 1 };

// Seven bits per byte, low group first, with the high bit set while more bytes follow. 300 becomes
// 0xAC 0x02, and a 64-bit value takes at most 10 bytes.
size_t put_varint(char* out, uint64_t value) {
  size_t n = 0;
  for (;; value >>= 7) {
    out[n++] = static_cast<char>((value & 127) | (value >= 128 ? 128 : 0));
    if (value < 128) return n;
  }
}

uint64_t get_varint(const char*& at) {
  uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const unsigned char b = static_cast<unsigned char>(*at++);
    value |= static_cast<uint64_t>(b & 127) << shift;
    if (b < 128) return value;
  }
}

size_t put_attributes(char* out, unsigned char kind, uint32_t rgb, int flags, int color_code) {
  out[0] = static_cast<char>(kind);
  // Flags and the colour code keep only their low byte; the colour is stored as red, green, blue.
  out[1] = static_cast<char>(static_cast<uint8_t>(flags));
  out[2] = static_cast<char>(static_cast<uint8_t>(color_code));
  out[3] = static_cast<char>(rgb >> 16);
  out[4] = static_cast<char>(rgb >> 8);
  out[5] = static_cast<char>(rgb);
  return 6;
}

}  // namespace

// A record too large for a block gets a block of its own.
char* kesl_compact_render_list::reserve_in_new_block(size_t bytes) {
  block fresh;
  // A record over a quarter block gets a block of exactly its size; a smaller one starts a
  // full-sized block.
  fresh.size = bytes > block_bytes / 4 ? bytes : block_bytes;
  fresh.bytes = kesl_allocate_block_bytes(fresh.size);
  fresh.used = bytes;
  blocks_.push_back(std::move(fresh));
  return blocks_.back().bytes.get();
}

void kesl_compact_render_list::append(const char* text, size_t length, uint32_t rgb, int flags,
                                      int color_code) {
  char header[max_header_bytes];
  size_t n = put_attributes(header, kind_own, rgb, flags, color_code);
  n += put_varint(header + n, length);
  char* at = reserve(n + length + 1);
  std::memcpy(at, header, n);
  if (length > 0) std::memcpy(at + n, text, length);
  at[n + length] = '\0';
  header_bytes_ += n;
  own_text_bytes_ += length + 1;
  ++count_;
}

void kesl_compact_render_list::append_lent(uint64_t model_start, size_t length, uint32_t rgb, int flags,
                                           int color_code) {
  // Written in place: the room a header could need is taken, the rest given back.
  char* const header = reserve(max_header_bytes);
  // With lent_end_ at 100, a record at 130 of length 20 stores skip 30 and moves lent_end_ to 150.
  // A start before lent_end_ gives skip 0.
  const uint64_t skip = model_start > lent_end_ ? model_start - lent_end_ : 0;
  size_t n = put_attributes(header, kind_lent, rgb, flags, color_code);
  n += put_varint(header + n, length);
  n += put_varint(header + n, skip);
  // Gives back the part of the 26 reserved bytes the header did not use; that reservation was the
  // last one, so those bytes are at the end of the last block.
  blocks_.back().used -= max_header_bytes - n;
  lent_end_ = (model_start > lent_end_ ? model_start : lent_end_) + length;
  header_bytes_ += n;
  ++count_;
}

const char* kesl_compact_render_list::decode(const char* at, const kesl_text_model* model,
                                             kesl_text_model::stream_cursor& cursor, std::vector<char>& scratch,
                                             kesl_render_list& record) {
  const unsigned char kind = static_cast<unsigned char>(at[0]);
  record.flags = static_cast<uint8_t>(at[1]);
  record.color_code = static_cast<uint8_t>(at[2]);
  record.red = static_cast<unsigned char>(at[3]);
  record.green = static_cast<unsigned char>(at[4]);
  record.blue = static_cast<unsigned char>(at[5]);
  at += 6;
  const uint64_t length = get_varint(at);
  if (kind == kind_own) {
    record.text = at;
    record.length = static_cast<size_t>(length);
    // Own text is followed by its NUL, which the returned pointer steps over.
    return at + length + 1;
  }
  const uint64_t skip = get_varint(at);
  scratch.resize(static_cast<size_t>(length) + 1);
  size_t got = 0;
  if (model) {
    // The gap is skipped first so the cursor reaches the record's own bytes; got is less than
    // length when the model holds less.
    model->read_stored(cursor, nullptr, skip);
    got = model->read_stored(cursor, scratch.data(), static_cast<size_t>(length));
  }
  scratch[got] = '\0';
  record.text = scratch.data();
  record.length = got;
  return at;
}

void kesl_compact_render_list::clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  count_ = 0;
  lent_end_ = 0;
  header_bytes_ = 0;
  own_text_bytes_ = 0;
}

kesl_compact_render_list::memory_split kesl_compact_render_list::memory_parts() const {
  memory_split split;
  split.records = header_bytes_;
  split.text = own_text_bytes_;
  size_t total = blocks_.capacity() * sizeof(block);
  for (const block& b : blocks_) total += b.size;
  // Unused room is the block table's capacity plus all block sizes, minus what headers and copied
  // texts occupy.
  split.unused = total - split.records - split.text;
  return split;
}
