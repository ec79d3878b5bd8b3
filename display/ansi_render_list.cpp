/*
 * Appends attributed runs to a singly linked list whose records live in a deque and whose texts
 * live in shared blocks. Neither container moves an element once it is made, so next and text
 * pointers stay valid until clear(). clear() resets the head, tail, blocks and counters together,
 * and memory_parts derives its split from those counters.
 */
#include "display/ansi_render_list.h"

#include <cstring>

kesl_render_list* kesl_render_list_store::append(const char* text, size_t length, uint32_t rgb,
                                                 int flags, int color_code) {
  kesl_render_list& record = records_.emplace_back();
  record.text = copy_text(text, length);
  record.length = length;
  // 0xRRGGBB splits into channels: 0x336699 gives red 0x33, green 0x66, blue 0x99.
  record.red = static_cast<int32_t>(rgb >> 16);
  record.green = static_cast<int32_t>((rgb >> 8) & 255);
  record.blue = static_cast<int32_t>(rgb & 255);
  record.flags = static_cast<uint8_t>(flags);
  record.color_code = static_cast<uint8_t>(color_code);
  // tail_ starts at the head_ sentinel, so the first append sets head_.next and first() needs no
  // special case.
  tail_->next = &record;
  tail_ = &record;
  text_bytes_ += length;
  return &record;
}

// Texts share large blocks, since records are only ever freed all at once;
// a long text gets a block of its own.
char* kesl_render_list_store::copy_text(const char* text, size_t length) {
  const size_t need = length + 1;
  char* at;
  // A text needing more than a quarter block (16384 bytes with its terminator) gets its own block,
  // and the current small-text block stays open for later texts.
  if (need > block_bytes / 4) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(need));
    block_total_ += need;
    at = blocks_.back().get();
  } else {
    // When the room left is too small a fresh block starts and the old rest stays unused: a
    // 100-byte text with 60 bytes left opens a new 64 KiB block.
    if (!block_ || block_bytes - block_used_ < need) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_bytes));
      block_total_ += block_bytes;
      block_ = blocks_.back().get();
      block_used_ = 0;
    }
    at = block_ + block_used_;
    block_used_ += need;
  }
  std::memcpy(at, text, length);
  at[length] = '\0';
  return at;
}

void kesl_render_list_store::clear() {
  head_.next = nullptr;
  tail_ = &head_;
  records_.clear();
  blocks_.clear();
  block_ = nullptr;
  block_used_ = 0;
  block_total_ = 0;
  text_bytes_ = 0;
}

kesl_render_list_store::memory_split kesl_render_list_store::memory_parts() const {
  memory_split split;
  split.records = records_.size() * sizeof(kesl_render_list);
  // One terminator per record: three records of 10 bytes give 33.
  split.text = text_bytes_ + records_.size();
  split.unused = block_total_ - split.text + blocks_.capacity() * sizeof(blocks_[0]);
  return split;
}
