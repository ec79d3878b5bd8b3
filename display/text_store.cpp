/*
 * Allocates text blocks, taking one from the shared pool only when exactly one pool block is asked
 * for. When the last block runs out, the arena moves its open line into a fresh block; only the
 * last block in the vector is ever written to.
 */
#include "display/text_store.h"

#include <algorithm>
#include <cstring>

kesl_block_bytes kesl_allocate_block_bytes(size_t size) {
  if (size == kesl_block_pool::block_bytes) {
    return kesl_block_bytes(static_cast<char*>(kesl_block_pool::shared().take()), kesl_block_bytes_free{true});
  }
  return kesl_block_bytes(new char[size]);
}

char* kesl_text_arena::grow_into_new_block(char*& open_text, size_t open_length, size_t count) {
  // Keeps needed * 2 from overflowing; the caller gets null instead.
  if (count > SIZE_MAX / 4 - open_length) return nullptr;
  const size_t needed = open_length + count;
  // A need under a quarter block gets one standard block; a larger need gets twice its size, at
  // least one block, leaving room for the line to keep growing.
  const size_t size = std::max(block_bytes, needed < block_bytes / 4 ? block_bytes : needed * 2);
  block fresh;
  fresh.bytes = kesl_allocate_block_bytes(size);
  fresh.size = size;
  fresh.used = needed;
  if (open_length > 0) std::memcpy(fresh.bytes.get(), open_text, open_length);
  if (!blocks_.empty() && open_text) {
    block& current = blocks_.back();
    if (open_text == current.bytes.get()) {
      // The open line had the block to itself: the new one replaces it.
      current = std::move(fresh);
      open_text = current.bytes.get();
      return open_text + open_length;
    }
    current.used -= open_length;  // the old copy's room is given back
  }
  blocks_.push_back(std::move(fresh));
  open_text = blocks_.back().bytes.get();
  return open_text + open_length;
}

void kesl_text_arena::release() {
  blocks_.clear();
  blocks_.shrink_to_fit();
}

size_t kesl_text_arena::memory_bytes() const {
  size_t total = blocks_.capacity() * sizeof(block);
  // Counts whole block sizes rather than used bytes, plus the vector's reserved slots.
  for (const block& b : blocks_) total += b.size;
  return total;
}

size_t kesl_text_arena::used_bytes() const {
  size_t total = 0;
  for (const block& b : blocks_) total += b.used;
  return total;
}
