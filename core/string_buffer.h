#pragma once
// A fixed-capacity text builder. Text beyond the capacity is dropped, the
// buffer always stays terminated, and an overflow is reported (unless quiet)
// when the buffer is cleared or destroyed.

#include <cstddef>
#include <memory>

class string_buffer {
 public:
  static constexpr int default_capacity = 5999;

  explicit string_buffer(int capacity = default_capacity);
  ~string_buffer();
  string_buffer(const string_buffer&) = delete;
  string_buffer& operator=(const string_buffer&) = delete;

  string_buffer& append(const char* text);  // null appends "(null)"
  // At most `count` characters, stopping early at a terminator.
  string_buffer& append(const char* text, std::size_t count);
  string_buffer& append(char c);
  string_buffer& append_int(long long value);
  string_buffer& append_format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void clear();  // reports an overflow first
  void set_quiet(bool quiet) { quiet_ = quiet; }

  const char* c_str() const { return text_; }
  int length() const { return length_; }
  int capacity() const { return capacity_; }
  bool full() const { return length_ >= capacity_; }
  // Whether characters were dropped since the last clear.
  bool overflowed() const { return overflowed_; }

 private:
  void report_overflow() const;

  static constexpr int inline_capacity = default_capacity;
  char inline_[inline_capacity + 1];
  std::unique_ptr<char[]> heap_;
  char* text_;
  int capacity_;
  int length_ = 0;
  bool quiet_ = false;
  bool overflowed_ = false;
};
