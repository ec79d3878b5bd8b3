/*
 * Maps text keys to pointers using the same table layout as the pointer set: a power-of-two table
 * indexed through mask_, slots that carry their hash, and kesl_hash_probe for probing, growth and
 * back-shifting. A slot counts as empty when its key is null, so the stored pointer may itself be
 * null. The map allocates a copy of every key and frees it on removal, on destruction, and when
 * growth drops an entry.
 */
#include "core/pointer_map.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/hash.h"
#include "core/hash_probe.h"
#include "core/log.h"

kesl_void_pointer_map::kesl_void_pointer_map(hash_function hash) : hash_(hash ? hash : kesl_hash_text) {
  table_ = new (std::nothrow) slot[initial_capacity]();
  if (!table_) {
    library_code_notify("Error in kesl_void_pointer_map(), initial table alloc failed.", KESL_HARDFAIL,
                        KESL_MOD_CORE);
    return;
  }
  mask_ = initial_capacity - 1;
}

kesl_void_pointer_map::~kesl_void_pointer_map() {
  if (!table_) return;
  // delete[] on an empty slot's null key does nothing, so every slot can be visited.
  for (uint32_t i = 0; i <= mask_; ++i) delete[] table_[i].key;
  delete[] table_;
}

bool kesl_void_pointer_map::grow() {
  uint32_t new_capacity = (mask_ + 1) * 2;
  slot* bigger = new (std::nothrow) slot[new_capacity]();
  if (!bigger) return false;
  uint32_t new_mask = new_capacity - 1;
  for (uint32_t i = 0; i <= mask_; ++i) {
    if (table_[i].empty()) continue;
    if (!kesl_hash_probe::move_insert(bigger, new_mask, table_[i])) {
      library_code_notify("Error in kesl_void_pointer_map::move_insert(), table full?", KESL_SANITY,
                          KESL_MOD_CORE);
      // The old array is about to be freed, and freeing it does not free the keys, so a key that
      // found no place is released here.
      delete[] table_[i].key;
    }
  }
  delete[] table_;
  table_ = bigger;
  mask_ = new_mask;
  return true;
}

int kesl_void_pointer_map::add(void* pointer, const char* key) {
  if (!table_) return 0;
  if (!key) {
    library_code_notify("Error in kesl_void_pointer_map::add(), got null key.", KESL_SANITY, KESL_MOD_CORE);
    return 0;
  }
  // A table that cannot grow keeps working until it is really full.
  if (count_ > static_cast<int>((mask_ + 1) / 2)) grow();
  uint32_t hash = hash_(key);
  kesl_hash_probe::probe_end end = probe(key, hash);
  if (end.what == kesl_hash_probe::probe_end::found) {
    // snprintf cuts off a key too long for the buffer, so the notice may show only the start of
    // the key.
    char text[6000];
    std::snprintf(text, sizeof text,
                  "Error in kesl_void_pointer_map::add(), attempt to add duplicate thing at key '%s'.", key);
    library_code_notify(text, KESL_SANITY, KESL_MOD_CORE);
    return 0;
  }
  if (end.what == kesl_hash_probe::probe_end::wrapped) {
    library_code_notify("Error in kesl_void_pointer_map::add(), table full?", KESL_SANITY, KESL_MOD_CORE);
    return 0;
  }
  // The key is copied only after the probe has found a free slot, so a duplicate or a full table
  // costs no allocation. If the copy itself fails, 0 is returned and the map is unchanged.
  std::size_t length = std::strlen(key);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return 0;
  std::memcpy(copy, key, length + 1);
  slot& s = table_[end.at];
  s.pointer = pointer;
  s.key = copy;
  s.hash = hash;
  ++count_;
  return 1;
}

kesl_hash_probe::probe_end kesl_void_pointer_map::probe(const char* key, uint32_t hash) const {
  return kesl_hash_probe::probe(table_, mask_, hash,
                                [key](const slot& s) { return std::strcmp(s.key, key) == 0; });
}

int kesl_void_pointer_map::find_slot(const char* key, uint32_t hash) const {
  kesl_hash_probe::probe_end end = probe(key, hash);
  if (end.what == kesl_hash_probe::probe_end::found) return static_cast<int>(end.at);
  return end.what == kesl_hash_probe::probe_end::empty ? -1 : -2;  // -2: came all the way round
}

void* kesl_void_pointer_map::find(const char* key) const {
  if (!table_ || !key) return nullptr;
  int at = find_slot(key, hash_(key));
  // A stored null pointer and an absent key both give nullptr here; only contains() tells them
  // apart.
  return at >= 0 ? table_[at].pointer : nullptr;
}

bool kesl_void_pointer_map::contains(const char* key) const {
  if (!table_ || !key) return false;
  return find_slot(key, hash_(key)) >= 0;
}

void* kesl_void_pointer_map::remove(const char* key) {
  if (!table_ || !key) return nullptr;
  int at = find_slot(key, hash_(key));
  if (at == -2) {
    library_code_notify("Error in kesl_void_pointer_map::remove(), table full?", KESL_SANITY, KESL_MOD_CORE);
    return nullptr;
  }
  if (at < 0) return nullptr;
  // The pointer is read before clear() wipes the slot, and the key is freed while the slot still
  // refers to it.
  void* pointer = table_[at].pointer;
  delete[] table_[at].key;
  table_[at].clear();
  --count_;
  // Back-shifting keeps the entries after the hole reachable, as in the pointer set.
  if (!kesl_hash_probe::compact_after_remove(table_, mask_, static_cast<uint32_t>(at))) {
    library_code_notify("Error in kesl_void_pointer_map::compact_after_remove(), table full?", KESL_SANITY,
                        KESL_MOD_CORE);
  }
  return pointer;
}

void kesl_void_pointer_map::list_all(kesl_growable_array<void*>& out) const {
  if (!table_) return;
  for (uint32_t i = 0; i <= mask_; ++i) {
    if (!table_[i].empty()) out.append(table_[i].pointer);
  }
}
