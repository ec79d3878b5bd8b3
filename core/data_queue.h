#pragma once
// First-in first-out byte queue made of fixed 4,072-byte buffers. Released
// buffers go to one process-wide free list (safe across threads) and are
// reused, so steady traffic makes no heap calls.

#include <cstddef>
#include <cstdint>

struct private_socket_queue_buffer;

class kesl_data_queue {
 public:
  static constexpr int buffer_bytes = 4072;

  explicit kesl_data_queue(int buffer_limit = -1);  // -1 (or 0): unlimited
  ~kesl_data_queue();
  kesl_data_queue(const kesl_data_queue&) = delete;
  kesl_data_queue& operator=(const kesl_data_queue&) = delete;

  int store(const void* source, int count);  // returns bytes stored
  int store_text(const char* text);          // without its terminator
  int read_block(void* destination, int count);
  int bytes_available() const;
  bool is_empty() const;
  int get_remaining_space() const;  // -1 when unlimited
  bool is_full() const { return full_; }
  int buffer_count() const { return buffer_count_; }
  // Buffers waiting on the shared free list, and the bytes each one takes.
  static long long free_buffer_count();
  static size_t bytes_per_buffer();
  void clear();

 private:
  bool try_create_new_buffer();  // false when full or out of memory
  void warn_if_exhausted_head() const;

  private_socket_queue_buffer* head_ = nullptr;
  private_socket_queue_buffer* tail_ = nullptr;
  private_socket_queue_buffer* write_ = nullptr;
  int buffer_limit_;
  int buffer_count_ = 0;
  // Unread bytes, kept as they come and go: readers ask after every block.
  long long available_ = 0;
  bool full_ = false;
};
