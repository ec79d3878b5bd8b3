/*
 * Holds a hash set of non-null pointers in one table whose capacity is a power of two, so mask_
 * (capacity - 1) turns a hash into a slot index. Each slot stores its pointer with the hash
 * computed when it was added. Probing, reinsertion on growth and back-shifting after removal go
 * through kesl_hash_probe. If the constructor's allocation failed, table_ stays null and every
 * method returns 0, false or nothing.
 */
#include "core/pointer_container.h"

#include <cstdio>
#include <new>

#include "core/hash.h"
#include "core/hash_probe.h"
#include "core/log.h"

uint32_t kesl_void_pointer_container::pointer_hash(const void* pointer) {
  // Hashes the bytes of the pointer value itself, not what it points to.
  return kesl_hash_bytes(&pointer, sizeof pointer);
}

kesl_void_pointer_container::kesl_void_pointer_container(hash_function hash)
    : hash_(hash ? hash : pointer_hash) {
  table_ = new (std::nothrow) slot[initial_capacity]();
  if (!table_) {
    library_code_notify("Error in kesl_void_pointer_container(), initial table alloc failed.", KESL_HARDFAIL,
                        KESL_MOD_CORE);
    return;
  }
  mask_ = initial_capacity - 1;
}

kesl_void_pointer_container::~kesl_void_pointer_container() { delete[] table_; }

bool kesl_void_pointer_container::grow() {
  // Capacity starts at 32 and only ever doubles, so it stays a power of two and new_mask has all
  // its low bits set; for example, 32 grows to 64 with mask 63.
  uint32_t new_capacity = (mask_ + 1) * 2;
  slot* bigger = new (std::nothrow) slot[new_capacity]();
  // If the allocation fails, the old table is left untouched and stays in use.
  if (!bigger) return false;
  uint32_t new_mask = new_capacity - 1;
  for (uint32_t i = 0; i <= mask_; ++i) {
    if (table_[i].empty()) continue;
    if (!kesl_hash_probe::move_insert(bigger, new_mask, table_[i])) {
      library_code_notify("Error in kesl_void_pointer_container::move_insert(), table full?", KESL_SANITY,
                          KESL_MOD_CORE);
    }
  }
  delete[] table_;
  table_ = bigger;
  mask_ = new_mask;
  return true;
}

int kesl_void_pointer_container::add(void* pointer) {
  if (!table_ || !pointer) return 0;
  // A table that cannot grow keeps working until it is really full.
  if (count_ > static_cast<int>((mask_ + 1) / 2)) grow();
  uint32_t hash = hash_(pointer);
  kesl_hash_probe::probe_end end = probe(pointer, hash);
  if (end.what == kesl_hash_probe::probe_end::found) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Error in kesl_void_pointer_container::add(), attempt to add duplicate thing %p.", pointer);
    library_code_notify(text, KESL_SANITY, KESL_MOD_CORE);
    return 0;
  }
  // wrapped means the probe visited every slot without finding a match or an empty slot, which can
  // happen once growth has failed and the table has filled.
  if (end.what == kesl_hash_probe::probe_end::wrapped) {
    library_code_notify("Error in kesl_void_pointer_container::add(), table full?", KESL_SANITY,
                        KESL_MOD_CORE);
    return 0;
  }
  table_[end.at].pointer = pointer;
  table_[end.at].hash = hash;
  ++count_;
  return 1;
}

kesl_hash_probe::probe_end kesl_void_pointer_container::probe(const void* pointer, uint32_t hash) const {
  return kesl_hash_probe::probe(table_, mask_, hash,
                                [pointer](const slot& s) { return s.pointer == pointer; });
}

int kesl_void_pointer_container::find_slot(const void* pointer, uint32_t hash) const {
  kesl_hash_probe::probe_end end = probe(pointer, hash);
  if (end.what == kesl_hash_probe::probe_end::found) return static_cast<int>(end.at);
  return end.what == kesl_hash_probe::probe_end::empty ? -1 : -2;  // -2: came all the way round
}

bool kesl_void_pointer_container::contains(const void* pointer) const {
  if (!table_ || !pointer) return false;
  return find_slot(pointer, hash_(pointer)) >= 0;
}

int kesl_void_pointer_container::remove(void* pointer) {
  if (!table_ || !pointer) return 0;
  int at = find_slot(pointer, hash_(pointer));
  if (at == -2) {
    library_code_notify("Error in kesl_void_pointer_container::remove(), table full?", KESL_SANITY,
                        KESL_MOD_CORE);
    return 0;
  }
  if (at < 0) return 0;
  table_[at].clear();
  --count_;
  // Clearing leaves a hole that would end later probes early. Compaction moves entries of the same
  // run back over it so they stay reachable.
  if (!kesl_hash_probe::compact_after_remove(table_, mask_, static_cast<uint32_t>(at))) {
    library_code_notify("Error in kesl_void_pointer_container::compact_after_remove(), table full?",
                        KESL_SANITY, KESL_MOD_CORE);
  }
  return 1;
}

// Nothing in out is cleared first; the pointers are appended after whatever it already holds.
void kesl_void_pointer_container::list_all(kesl_growable_array<void*>& out) const {
  if (!table_) return;
  for (uint32_t i = 0; i <= mask_; ++i) {
    if (!table_[i].empty()) out.append(table_[i].pointer);
  }
}
