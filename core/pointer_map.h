#pragma once
// A map from text keys to pointers. Open addressing with linear probing in a
// table that doubles whenever it would pass half full; removal shifts entries
// back instead of leaving tombstones. The map keeps its own copy of each key
// and never owns the objects its pointers point to. Keys compare exactly.

#include <cstdint>

#include "core/growable_array.h"
#include "core/hash_probe.h"

class kesl_void_pointer_map {
 public:
  using hash_function = uint32_t (*)(const char* key);
  static constexpr int initial_capacity = 32;

  // `hash` replaces the key hash (tests use it to force collisions).
  explicit kesl_void_pointer_map(hash_function hash = nullptr);
  ~kesl_void_pointer_map();
  kesl_void_pointer_map(const kesl_void_pointer_map&) = delete;
  kesl_void_pointer_map& operator=(const kesl_void_pointer_map&) = delete;

  int add(void* pointer, const char* key);  // 1; 0 for a null or duplicate key or a full table
  void* find(const char* key) const;        // nullptr when absent
  bool contains(const char* key) const;     // also for a stored null pointer
  void* remove(const char* key);            // the pointer that was stored, or nullptr
  // Appends every stored pointer, in table order.
  void list_all(kesl_growable_array<void*>& out) const;

  int count() const { return count_; }
  int capacity() const { return table_ ? static_cast<int>(mask_ + 1) : 0; }

 private:
  struct slot {
    void* pointer;
    char* key;  // owned; null marks an empty slot
    uint32_t hash;
    bool empty() const { return key == nullptr; }
    void clear() { pointer = nullptr; key = nullptr; hash = 0; }
  };

  bool grow();
  kesl_hash_probe::probe_end probe(const char* key, uint32_t hash) const;
  int find_slot(const char* key, uint32_t hash) const;  // -1 absent, -2 came round

  hash_function hash_;
  slot* table_ = nullptr;
  uint32_t mask_ = 0;
  int count_ = 0;
};
