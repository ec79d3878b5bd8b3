#pragma once
// Storage for the scrollback: arrays that grow in fixed segments (growing
// never moves or copies what is stored) and an arena of large text blocks
// in which each stored line's text lies in one piece. Neither allocates per
// character or per line; memory goes back only on clear. Segments and blocks
// of 64 KiB come from the process's block pool (see core/block_pool.h), so
// a growing scrollback lands in huge pages where the system has them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/block_pool.h"
#include "core/bulk_allocate.h"

// Segments come from the block pool when they are one block, from the heap
// otherwise, or from a process-wide record pool whose records are one
// segment each (they then recycle between arrays).
template <typename T, unsigned SegmentBits = 12>
class kesl_segmented_array {
  static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

 public:
  static constexpr size_t segment_size = size_t{1} << SegmentBits;
  static constexpr size_t segment_bytes = segment_size * sizeof(T);

  kesl_segmented_array() = default;
  // The pool's records must hold at least segment_bytes.
  explicit kesl_segmented_array(kesl_bulk_allocate* pool) : pool_(pool) {}
  ~kesl_segmented_array() { release(); }
  kesl_segmented_array(const kesl_segmented_array&) = delete;
  kesl_segmented_array& operator=(const kesl_segmented_array&) = delete;

  T& operator[](size_t index) { return segments_[index >> SegmentBits][index & mask]; }
  const T& operator[](size_t index) const {
    return segments_[index >> SegmentBits][index & mask];
  }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  void push_back(const T& value) {
    if ((size_ >> SegmentBits) == segments_.size()) {
      segments_.push_back(new_segment());
    }
    (*this)[size_++] = value;
  }
  // Forgets the elements but keeps the segments for reuse.
  void clear() { size_ = 0; }
  // Forgets the elements and returns the memory.
  void release() {
    for (T* segment : segments_) {
      if (pool_) pool_->give(segment);
      else if constexpr (segment_is_block) kesl_block_pool::shared().give(segment);
      else delete[] segment;
    }
    size_ = 0;
    segments_.clear();
    segments_.shrink_to_fit();
  }
  size_t memory_bytes() const {
    return segments_.size() * segment_bytes + segments_.capacity() * sizeof(T*);
  }

 private:
  static constexpr size_t mask = segment_size - 1;
  static constexpr bool segment_is_block = segment_bytes == kesl_block_pool::block_bytes;
  T* new_segment() {
    if (pool_) return static_cast<T*>(pool_->take());
    if constexpr (segment_is_block) return static_cast<T*>(kesl_block_pool::shared().take());
    else return new T[segment_size];
  }
  std::vector<T*> segments_;
  kesl_bulk_allocate* pool_ = nullptr;
  size_t size_ = 0;
};

// Gives a block's bytes back where they came from.
struct kesl_block_bytes_free {
  bool pooled = false;
  void operator()(char* bytes) const {
    if (pooled) kesl_block_pool::shared().give(bytes);
    else delete[] bytes;
  }
};
using kesl_block_bytes = std::unique_ptr<char[], kesl_block_bytes_free>;
// Uninitialised bytes: a pool block when `size` is exactly one, else heap.
kesl_block_bytes kesl_allocate_block_bytes(size_t size);

// A block of bytes, filled from the front.
struct kesl_byte_block {
  kesl_block_bytes bytes;
  size_t size = 0;
  size_t used = 0;
};

// Text of closed lines followed by the one open line, which alone may grow.
// When the open line outgrows its block it moves, whole, to a new block.
class kesl_text_arena {
 public:
  static constexpr size_t block_bytes = kesl_block_pool::block_bytes;

  // Makes room for `count` bytes right after the open text, which starts at
  // `open_text` (null for none yet) and holds `open_length` bytes, and returns
  // where they go. `open_text` is updated when the open text had to move.
  // Returns null when the size cannot be represented.
  char* grow_open(char*& open_text, size_t open_length, size_t count) {
    // Almost always the block has room: only the rare move is out of line.
    if (!blocks_.empty()) {
      block& current = blocks_.back();
      if (current.size - current.used >= count) {
        char* place = current.bytes.get() + current.used;
        if (!open_text) open_text = place;
        current.used += count;
        return place;
      }
    }
    return grow_into_new_block(open_text, open_length, count);
  }
  void release();
  size_t memory_bytes() const;
  // Bytes handed out and still held by the blocks' contents.
  size_t used_bytes() const;

 private:
  using block = kesl_byte_block;
  char* grow_into_new_block(char*& open_text, size_t open_length, size_t count);
  std::vector<block> blocks_;
};

// The open line's packed colour runs: bytes added a few at a time, often
// enough that they are written straight into place, not copied there.
class kesl_small_append_buffer {
 public:
  static constexpr size_t max_append = 16;

  // Room for up to max_append bytes after the last; append() keeps those
  // written there.
  char* tail() {
    if (capacity_ - size_ < max_append) grow();
    return bytes_.get() + size_;
  }
  void append(size_t count) { size_ += count; }
  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  void clear() { size_ = 0; }
  void release() {
    bytes_.reset();
    size_ = capacity_ = 0;
  }

 private:
  void grow() {
    const size_t capacity = capacity_ < 64 ? 64 : capacity_ * 2;
    std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
    bytes_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
