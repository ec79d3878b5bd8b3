#pragma once
// A set of pointers, looked up by identity. Open addressing with linear
// probing in a table that doubles whenever it would pass half full; removal
// shifts entries back instead of leaving tombstones. The set never owns what
// its pointers point to. Null cannot be stored (it marks an empty slot).

#include <cstdint>

#include "core/growable_array.h"
#include "core/hash_probe.h"

class kesl_void_pointer_container {
 public:
  using hash_function = uint32_t (*)(const void* pointer);
  static constexpr int initial_capacity = 32;

  // `hash` replaces the pointer hash (tests use it to force collisions).
  explicit kesl_void_pointer_container(hash_function hash = nullptr);
  ~kesl_void_pointer_container();
  kesl_void_pointer_container(const kesl_void_pointer_container&) = delete;
  kesl_void_pointer_container& operator=(const kesl_void_pointer_container&) = delete;

  int add(void* pointer);     // 1; 0 for a duplicate, null or a full table
  int remove(void* pointer);  // 1 when it was present
  bool contains(const void* pointer) const;
  // Appends every pointer, in table order.
  void list_all(kesl_growable_array<void*>& out) const;

  int count() const { return count_; }
  int capacity() const { return table_ ? static_cast<int>(mask_ + 1) : 0; }

  // The default hash: one-at-a-time over the pointer's bytes.
  static uint32_t pointer_hash(const void* pointer);

 private:
  struct slot {
    void* pointer;
    uint32_t hash;
    bool empty() const { return pointer == nullptr; }
    void clear() { pointer = nullptr; hash = 0; }
  };

  bool grow();
  kesl_hash_probe::probe_end probe(const void* pointer, uint32_t hash) const;
  int find_slot(const void* pointer, uint32_t hash) const;  // -1 absent, -2 came round

  hash_function hash_;
  slot* table_ = nullptr;
  uint32_t mask_ = 0;
  int count_ = 0;
};
