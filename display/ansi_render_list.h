#pragma once
// The record of everything an ANSI display has shown: one record per run of
// text that shares its attributes, in display order. It lets a display hold
// text back while updates are suspended and replay it later, and it is what
// a saved log is written from. It only grows; clear() drops it all.
//
// Records and texts never move once made, so a record pointer stays a valid
// position (for a suspension) until the next clear().

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct kesl_render_list {
  kesl_render_list* next = nullptr;
  const char* text = "";  // NUL-terminated, line feeds included
  size_t length = 0;
  int32_t red = 0, green = 0, blue = 0;  // foreground the run was shown in
  uint8_t flags = 0;
  uint8_t color_code = 0;
};

// Hands records, in order, to a visitor, which returns false to stop early;
// a record and its text stay valid only during its visit. A walk returns
// false when it was stopped.
using kesl_render_list_visitor = std::function<bool(const kesl_render_list&)>;
using kesl_render_list_walk = std::function<bool(const kesl_render_list_visitor&)>;

class kesl_render_list_store {
 public:
  kesl_render_list_store() = default;
  kesl_render_list_store(const kesl_render_list_store&) = delete;
  kesl_render_list_store& operator=(const kesl_render_list_store&) = delete;

  // Links a record holding a copy of the text at the tail.
  kesl_render_list* append(const char* text, size_t length, uint32_t rgb, int flags, int color_code);
  // The first record, or null.
  const kesl_render_list* first() const { return head_.next; }
  // Positions: the head stands before the first record; the tail is the last
  // record (the head when empty). Records after a position are those linked
  // from it.
  const kesl_render_list* head() const { return &head_; }
  const kesl_render_list* tail() const { return tail_; }
  size_t count() const { return records_.size(); }
  size_t text_bytes() const { return text_bytes_; }
  void clear();

  // Where the store's memory goes.
  struct memory_split {
    size_t records = 0;  // the records themselves
    size_t text = 0;     // copies of the runs' texts, terminators included
    size_t unused = 0;   // room in text blocks not (yet) used
  };
  memory_split memory_parts() const;

 private:
  char* copy_text(const char* text, size_t length);

  static constexpr size_t block_bytes = 64 * 1024;
  kesl_render_list head_;
  kesl_render_list* tail_ = &head_;
  std::deque<kesl_render_list> records_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_ = nullptr;  // the block small texts go into
  size_t block_used_ = 0;
  size_t block_total_ = 0;  // bytes of all blocks
  size_t text_bytes_ = 0;
};
