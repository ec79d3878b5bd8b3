/*
 * Implements a singly linked first-in first-out list whose nodes are taken from one process-wide
 * pool and given back to it. tail_link_ always points at the link that the next append must fill.
 */
#include "core/pointer_queue.h"

#include "core/bulk_allocate.h"

struct kesl_pointer_queue_node {
  void* item;
  kesl_pointer_queue_node* next;
};

namespace {

kesl_bulk_allocate& node_pool() {
  static kesl_bulk_allocate& pool =
      kesl_process_pool(kesl_pool_pointer_queue_node.type_name, sizeof(kesl_pointer_queue_node),
                        kesl_pool_pointer_queue_node.chunk_size, alignof(kesl_pointer_queue_node));
  return pool;
}

}  // namespace

void kesl_pointer_queue::append(void* item) {
  node* entry = static_cast<node*>(node_pool().take());
  entry->item = item;
  entry->next = nullptr;
  *tail_link_ = entry;
  tail_link_ = &entry->next;
  ++count_;
}

void* kesl_pointer_queue::take() {
  node* entry = head_;
  if (!entry) return nullptr;
  head_ = entry->next;
  // When the last node leaves, tail_link_ would still point into that node, which is going back to
  // the pool, so it is reset to head_.
  if (!head_) tail_link_ = &head_;
  --count_;
  void* item = entry->item;
  node_pool().give(entry);
  return item;
}

void kesl_pointer_queue::clear() {
  while (head_) {
    node* entry = head_;
    head_ = entry->next;
    node_pool().give(entry);
  }
  tail_link_ = &head_;
  count_ = 0;
}
