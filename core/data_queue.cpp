/*
 * Implements the byte queue as a singly linked chain of fixed buffers. store appends to the buffer
 * at write_ and opens a new tail buffer whenever write_ is null; read_block drains from head_ and
 * hands each buffer that is both full and fully read back to a shared free list. write_ is cleared
 * once its buffer fills, so the next store opens a fresh one. buffer_count_ and available_ are
 * updated on both paths, so limits and byte counts need no walk of the chain.
 */
#include "core/data_queue.h"

#include <cstring>
#include <mutex>
#include <new>

#include "core/log.h"

// written and read are offsets into data: the bytes between them are unread, and read never passes
// written.
struct private_socket_queue_buffer {
  uint32_t written;
  uint32_t read;
  private_socket_queue_buffer* next;
  unsigned char data[kesl_data_queue::buffer_bytes];
};

namespace {

// Released buffers wait here for reuse and are never given back to the
// system. Queues on different threads share it, hence the lock.
struct buffer_free_list {
  std::mutex lock;
  private_socket_queue_buffer* first = nullptr;
  // Mirrors the length of the list for free_buffer_count and changes only under the lock.
  long long count = 0;
};

buffer_free_list& free_list() {
  static buffer_free_list list;
  return list;
}

// Pops the free list under its lock and falls back to the heap only when the list is empty, with
// the lock already released; a failed allocation gives nullptr instead of throwing. A reused
// buffer keeps its old fields, which try_create_new_buffer resets.
private_socket_queue_buffer* get_buffer() {
  {
    auto& list = free_list();
    std::lock_guard<std::mutex> hold(list.lock);
    if (list.first) {
      private_socket_queue_buffer* buffer = list.first;
      list.first = buffer->next;
      --list.count;
      return buffer;
    }
  }
  return new (std::nothrow) private_socket_queue_buffer;
}

void release_buffer(private_socket_queue_buffer* buffer) {
  auto& list = free_list();
  std::lock_guard<std::mutex> hold(list.lock);
  buffer->next = list.first;
  list.first = buffer;
  ++list.count;
}

constexpr uint32_t capacity = kesl_data_queue::buffer_bytes;

}  // namespace

long long kesl_data_queue::free_buffer_count() {
  auto& list = free_list();
  std::lock_guard<std::mutex> hold(list.lock);
  return list.count;
}

kesl_data_queue::kesl_data_queue(int buffer_limit) : buffer_limit_(buffer_limit) {}

kesl_data_queue::~kesl_data_queue() { clear(); }

// Refuses once a positive limit is reached and sets full_ until read_block releases a buffer; with
// a limit of 2, at most 2 × 4,072 = 8,144 bytes are held.
bool kesl_data_queue::try_create_new_buffer() {
  if (buffer_limit_ > 0 && buffer_count_ >= buffer_limit_) {
    full_ = true;
    return false;
  }
  private_socket_queue_buffer* buffer = get_buffer();
  if (!buffer) {
    library_code_notify(
        "Error in kesl_data_queue::try_create_new_buffer(), memory allocation fail in "
        "private_socket_queue_buffer::get_buffer().",
        KESL_HARDFAIL, KESL_MOD_SOCKET);
    return false;
  }
  buffer->written = 0;
  buffer->read = 0;
  buffer->next = nullptr;
  if (tail_)
    tail_->next = buffer;
  else
    head_ = buffer;
  tail_ = buffer;
  write_ = buffer;
  ++buffer_count_;
  return true;
}

// Each pass fills what is left of write_ and then moves on; 5,000 bytes into an empty queue put
// 4,072 in one buffer and 928 in a second. Returns less than count when the limit or memory stops
// it.
int kesl_data_queue::store(const void* source, int count) {
  if (!source || count <= 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(source);
  int stored = 0;
  while (stored < count) {
    if (!write_ && !try_create_new_buffer()) break;
    uint32_t room = capacity - write_->written;
    uint32_t take = static_cast<uint32_t>(count - stored);
    if (take > room) take = room;
    std::memcpy(write_->data + write_->written, bytes + stored, take);
    write_->written += take;
    available_ += take;
    stored += static_cast<int>(take);
    // A full buffer is left for reading only; clearing write_ makes the next pass open a new one.
    if (write_->written == capacity) write_ = nullptr;
  }
  return stored;
}

int kesl_data_queue::store_text(const char* text) {
  if (!text) return 0;
  std::size_t length = std::strlen(text);
  // Clamped because store takes its count as an int.
  int count = length > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(length);
  return store(text, count);
}

void kesl_data_queue::warn_if_exhausted_head() const {
  if (head_ && head_->read == head_->written && head_->next) {
    library_code_notify(
        "Warning in kesl_data_queue::read_block(), top buffer empty in list of other buffers.",
        KESL_SANITY, KESL_MOD_SOCKET);
  }
}

// Copies across buffers while count allows. A head that is full and fully read goes to the free
// list, and full_ is cleared because a buffer slot has opened. A head still being filled is kept
// even when drained.
int kesl_data_queue::read_block(void* destination, int count) {
  if (!head_ || !destination || count <= 0) return 0;
  if (head_->read == head_->written) {
    warn_if_exhausted_head();
    return 0;
  }
  auto* out = static_cast<unsigned char*>(destination);
  int copied = 0;
  while (head_ && copied < count) {
    uint32_t unread = head_->written - head_->read;
    uint32_t take = static_cast<uint32_t>(count - copied);
    if (take > unread) take = unread;
    std::memcpy(out + copied, head_->data + head_->read, take);
    head_->read += take;
    available_ -= take;
    copied += static_cast<int>(take);
    // Stopped by count: the rest of this buffer waits for the next read.
    if (head_->read < head_->written) break;
    // A buffer that is still being filled stays for further writes.
    if (head_->written < capacity) break;
    private_socket_queue_buffer* done = head_;
    head_ = done->next;
    if (!head_) tail_ = nullptr;
    if (write_ == done) write_ = nullptr;
    release_buffer(done);
    --buffer_count_;
    full_ = false;
  }
  return copied;
}

int kesl_data_queue::bytes_available() const {
  if (head_ && head_->read == head_->written) warn_if_exhausted_head();
  return available_ > INT32_MAX ? INT32_MAX : static_cast<int>(available_);
}

// A lone buffer that has been fully read counts as empty, even though the queue still holds it.
bool kesl_data_queue::is_empty() const {
  return !head_ || (!head_->next && head_->read == head_->written);
}

int kesl_data_queue::get_remaining_space() const {
  // A limit of 0 or below stores without bound, so it has no remaining space
  // to speak of either.
  if (buffer_limit_ <= 0) return -1;
  long long written = 0;
  for (auto* buffer = head_; buffer; buffer = buffer->next) written += buffer->written;
  // Counts every byte written into held buffers, read or not, against the limit; a limit of 3 with
  // 5,000 bytes written leaves 3 × 4,072 − 5,000 = 7,216.
  long long space = static_cast<long long>(buffer_limit_) * capacity - written;
  if (space < 0) {
    library_code_notify("Warning in kesl_data_queue::get_remaining_space(), negative available space?",
                        KESL_SANITY, KESL_MOD_SOCKET);
    return 0;
  }
  return space > INT32_MAX ? INT32_MAX : static_cast<int>(space);
}

// Returns every held buffer to the shared free list, not to the heap, and resets the counters so
// the queue can be used again.
void kesl_data_queue::clear() {
  while (head_) {
    private_socket_queue_buffer* buffer = head_;
    head_ = buffer->next;
    release_buffer(buffer);
  }
  tail_ = nullptr;
  write_ = nullptr;
  buffer_count_ = 0;
  available_ = 0;
  full_ = false;
}

// The size of the whole record, including its offsets and link, not only its data.
size_t kesl_data_queue::bytes_per_buffer() { return sizeof(private_socket_queue_buffer); }
