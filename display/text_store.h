#pragma once
// Storage for the scrollback: arrays that grow in fixed segments (growing
// never moves or copies what is stored) and an arena of large text blocks
// in which each stored line's text lies in one piece. Neither allocates per
// character or per line; memory goes back only on clear.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

template <typename T, unsigned SegmentBits = 12>
class kesl_segmented_array {
  static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

 public:
  static constexpr size_t segment_size = size_t{1} << SegmentBits;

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
      segments_.push_back(std::make_unique_for_overwrite<T[]>(segment_size));
    }
    (*this)[size_++] = value;
  }
  // Forgets the elements but keeps the segments for reuse.
  void clear() { size_ = 0; }
  // Forgets the elements and returns the memory.
  void release() {
    size_ = 0;
    segments_.clear();
    segments_.shrink_to_fit();
  }
  size_t memory_bytes() const {
    return segments_.size() * segment_size * sizeof(T) +
           segments_.capacity() * sizeof(std::unique_ptr<T[]>);
  }

 private:
  static constexpr size_t mask = segment_size - 1;
  std::vector<std::unique_ptr<T[]>> segments_;
  size_t size_ = 0;
};

// Text of closed lines followed by the one open line, which alone may grow.
// When the open line outgrows its block it moves, whole, to a new block.
class kesl_text_arena {
 public:
  static constexpr size_t block_bytes = 64 * 1024;

  // Makes room for `count` bytes right after the open text, which starts at
  // `open_text` (null for none yet) and holds `open_length` bytes, and returns
  // where they go. `open_text` is updated when the open text had to move.
  // Returns null when the size cannot be represented.
  char* grow_open(char*& open_text, size_t open_length, size_t count);
  void release();
  size_t memory_bytes() const;

 private:
  struct block {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    size_t used = 0;
  };
  std::vector<block> blocks_;
};
