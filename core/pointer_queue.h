#pragma once
// A first-in first-out queue of pointers whose nodes come from a shared pool,
// so that queues filled and drained at a high rate make no heap calls.

struct kesl_pointer_queue_node;

class kesl_pointer_queue {
 public:
  kesl_pointer_queue() = default;
  ~kesl_pointer_queue() { clear(); }
  kesl_pointer_queue(const kesl_pointer_queue&) = delete;
  kesl_pointer_queue& operator=(const kesl_pointer_queue&) = delete;

  void append(void* item);  // at the tail
  void* take();             // from the head; nullptr when empty
  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  void clear();             // nodes go back to the pool; the items are not touched

 private:
  using node = kesl_pointer_queue_node;
  node* head_ = nullptr;
  node** tail_link_ = &head_;  // the last node's link, or head_ when empty
  int count_ = 0;
};
