/*
 * Keeps elements in inline_ until the count passes inline_count, then in one malloc'd block that
 * each growth replaces with one twice as large. data_ always points at whichever area holds them,
 * and on_heap() tells the two apart by comparing data_ with inline_. Copies and moves must repoint
 * data_, since a pointer copied from another object would still aim at that object's inline area.
 */
#pragma once
// An array of plain values that grows by doubling. The first elements live in
// an area inside the object, so short lists never touch the heap; the first
// growth beyond it moves them to the heap. Growth never throws: a failed
// allocation makes append() return false and leaves the array as it was.

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

template <class T, int inline_count = 8>
class kesl_growable_array {
  // Elements are moved with memcpy and never constructed or destroyed, so only types copyable as
  // raw bytes may be stored.
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");
  static_assert(inline_count >= 0);

 public:
  kesl_growable_array() = default;
  ~kesl_growable_array() { release(); }

  kesl_growable_array(const kesl_growable_array& other) { copy_from(other); }
  kesl_growable_array& operator=(const kesl_growable_array& other) {
    if (this != &other) {
      // Dropping the count first means a growth in copy_from carries over no old elements; if that
      // growth fails, the array is left empty.
      count_ = 0;
      copy_from(other);
    }
    return *this;
  }
  kesl_growable_array(kesl_growable_array&& other) noexcept { take_from(other); }
  kesl_growable_array& operator=(kesl_growable_array&& other) noexcept {
    if (this != &other) {
      release();
      take_from(other);
    }
    return *this;
  }

  bool append(const T& value) {
    // With inline_count 8 the capacity goes 8, 16, 32; with inline_count 0 it starts at 0 and the
    // first append grows it to 1.
    if (count_ == capacity_ && !grow(capacity_ ? capacity_ * 2 : 1)) return false;
    data_[count_++] = value;
    return true;
  }
  void remove_last() {
    if (count_ > 0) --count_;
  }
  void clear() { count_ = 0; }

  int size() const { return count_; }
  int capacity() const { return capacity_; }
  bool empty() const { return count_ == 0; }
  bool on_heap() const { return data_ != inline_data(); }

  T& operator[](int index) { return data_[index]; }
  const T& operator[](int index) const { return data_[index]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

 private:
  T* inline_data() { return reinterpret_cast<T*>(inline_); }
  const T* inline_data() const { return reinterpret_cast<const T*>(inline_); }

  bool grow(int new_capacity) {
    T* bigger = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(new_capacity)));
    if (!bigger) return false;
    if (count_) std::memcpy(bigger, data_, sizeof(T) * static_cast<std::size_t>(count_));
    if (on_heap()) std::free(data_);
    data_ = bigger;
    capacity_ = new_capacity;
    return true;
  }

  void release() {
    if (on_heap()) std::free(data_);
    data_ = inline_data();
    capacity_ = inline_count;
    count_ = 0;
  }

  void copy_from(const kesl_growable_array& other) {
    // Grows to the source's capacity, not its count; a fresh object already has inline_count
    // slots, so a source that fits there needs no heap.
    if (other.count_ > capacity_ && !grow(other.capacity_)) return;
    if (other.count_) std::memcpy(data_, other.data_, sizeof(T) * static_cast<std::size_t>(other.count_));
    count_ = other.count_;
  }

  void take_from(kesl_growable_array& other) {
    if (other.on_heap()) {
      data_ = other.data_;
      capacity_ = other.capacity_;
    } else if (other.count_) {
      std::memcpy(inline_, other.inline_, sizeof(T) * static_cast<std::size_t>(other.count_));
    }
    count_ = other.count_;
    // The moved-from array is left empty and back on its own inline area, ready for reuse.
    other.data_ = other.inline_data();
    other.capacity_ = inline_count;
    other.count_ = 0;
  }

  // Sized for at least one element so the array is never zero-length when inline_count is 0.
  alignas(T) unsigned char inline_[sizeof(T) * (inline_count ? inline_count : 1)];
  T* data_ = inline_data();
  int capacity_ = inline_count;
  int count_ = 0;
};
