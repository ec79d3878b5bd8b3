#pragma once
// The render list as it is kept: one packed record per run of text that
// shares its attributes, in display order. A record either holds a copy of
// its text, or, when the view stored that text exactly as it came, only its
// length: the text is then read back from the view's text model, so game
// text lies in memory once. Records are written into large blocks and only
// ever freed all at once.
//
// A record is its kind, flags, colour code and colour (R, G, B), its length
// in 7-bit groups (low first), then either the text and a terminating NUL,
// or, for text lent by the model, how many of the model's stored bytes lie
// between the previous lent record's text and its own (same encoding).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/ansi_render_list.h"
#include "display/text_model.h"

class kesl_compact_render_list {
 public:
  // Where the list ended at some moment; records made later follow it.
  struct position {
    size_t block = 0;
    size_t offset = 0;
    uint64_t lent_end = 0;  // see lent_end()
  };

  kesl_compact_render_list() = default;
  kesl_compact_render_list(const kesl_compact_render_list&) = delete;
  kesl_compact_render_list& operator=(const kesl_compact_render_list&) = delete;

  // A record holding a copy of the text.
  void append(const char* text, size_t length, uint32_t rgb, int flags, int color_code);
  // A record whose text the model stores at [model_start, model_start +
  // length) of its stored bytes; model_start must not lie before lent_end().
  void append_lent(uint64_t model_start, size_t length, uint32_t rgb, int flags, int color_code);
  // Where in the model's stored bytes the text of the last lent record ends
  // (0 when there is none).
  uint64_t lent_end() const { return lent_end_; }

  size_t count() const { return count_; }
  position end() const {
    return blocks_.empty() ? position{0, 0, lent_end_} : position{blocks_.size() - 1, blocks_.back().used, lent_end_};
  }
  static position begin() { return {}; }
  void clear();

  // Hands each record from `from` on to `visit`, in order, as a
  // kesl_render_list (its `next` is null; text and record stay valid only
  // during the call); stops when `visit` returns false. Lent text is read
  // from `model`; without one, or where the model no longer holds it, a lent
  // record comes out shorter (down to empty). Returns false when stopped.
  template <typename F>
  bool for_each(position from, const kesl_text_model* model, F&& visit) const;

  struct memory_split {
    size_t records = 0;  // kind, attributes and lengths
    size_t text = 0;     // copies of texts (not lent), terminators included
    size_t unused = 0;   // room in blocks not (yet) used, and the block table
  };
  memory_split memory_parts() const;

 private:
  using block = kesl_byte_block;
  static constexpr size_t block_bytes = kesl_block_pool::block_bytes;
  static constexpr size_t max_header_bytes = 6 + 10 + 10;

  // Room for `bytes` at the end of the list: a record never spans two blocks.
  char* reserve(size_t bytes) {
    if (!blocks_.empty()) {
      block& last = blocks_.back();
      if (last.size - last.used >= bytes) {
        char* at = last.bytes.get() + last.used;
        last.used += bytes;
        return at;
      }
    }
    return reserve_in_new_block(bytes);
  }
  char* reserve_in_new_block(size_t bytes);
  // Decodes the record at `at` into `record`, reading lent text into
  // `scratch` through the model cursor; returns the record's end.
  static const char* decode(const char* at, const kesl_text_model* model, kesl_text_model::stream_cursor& cursor,
                            std::vector<char>& scratch, kesl_render_list& record);

  std::vector<block> blocks_;
  size_t count_ = 0;
  uint64_t lent_end_ = 0;
  size_t header_bytes_ = 0;
  size_t own_text_bytes_ = 0;
};

template <typename F>
bool kesl_compact_render_list::for_each(position from, const kesl_text_model* model, F&& visit) const {
  kesl_text_model::stream_cursor cursor;
  if (model) model->read_stored(cursor, nullptr, from.lent_end);
  std::vector<char> scratch;
  bool finished = true;
  for (size_t b = from.block; b < blocks_.size() && finished; ++b) {
    const block& blk = blocks_[b];
    const char* at = blk.bytes.get() + (b == from.block ? from.offset : 0);
    const char* end = blk.bytes.get() + blk.used;
    while (at < end) {
      kesl_render_list record;
      at = decode(at, model, cursor, scratch, record);
      if (!visit(static_cast<const kesl_render_list&>(record))) {
        finished = false;
        break;
      }
    }
  }
  return finished;
}
