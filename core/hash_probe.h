#pragma once
// Linear probing helpers shared by the pointer set and the pointer map. A slot
// type provides `hash`, `bool empty() const` and `void clear()`. Tables are a
// power of two in size and at most half full, and removal closes the gap by
// shifting later entries back, so no tombstones are ever needed.

#include <cstdint>

namespace kesl_hash_probe {

// Where a probe run for one hash ended: at the entry it was looking for, at
// the first empty slot (the entry is absent and would go there), or nowhere,
// because the walk came round to where it started (the table is full).
struct probe_end {
  enum { found, empty, wrapped } what;
  uint32_t at;
};

// Walks the probe run of `hash` from its home slot; `matches(slot)` tells the
// entry looked for (slots with another hash are skipped without asking).
template <class Slot, class Matches>
probe_end probe(const Slot* table, uint32_t mask, uint32_t hash, Matches matches) {
  uint32_t start = hash & mask;
  uint32_t at = start;
  do {
    const Slot& s = table[at];
    if (s.empty()) return {probe_end::empty, at};
    if (s.hash == hash && matches(s)) return {probe_end::found, at};
    at = (at + 1) & mask;
  } while (at != start);
  return {probe_end::wrapped, start};
}

// Puts an entry into its first free slot from its home position. False when
// the probe came round to where it started (the table is full).
template <class Slot>
bool move_insert(Slot* table, uint32_t mask, const Slot& entry) {
  uint32_t start = entry.hash & mask;
  uint32_t at = start;
  do {
    if (table[at].empty()) {
      table[at] = entry;
      return true;
    }
    at = (at + 1) & mask;
  } while (at != start);
  return false;
}

// After the slot `gap` was emptied, moves back every later entry of the probe
// run that could otherwise no longer be reached from its home position. An
// entry may stay only where its home lies cyclically after the gap, up to its
// own slot. False when the walk came all the way round.
template <class Slot>
bool compact_after_remove(Slot* table, uint32_t mask, uint32_t gap) {
  uint32_t removed_at = gap;
  uint32_t at = gap;
  for (;;) {
    at = (at + 1) & mask;
    if (at == removed_at) return false;
    if (table[at].empty()) return true;
    uint32_t home = table[at].hash & mask;
    uint32_t home_distance = (home - gap) & mask;
    uint32_t slot_distance = (at - gap) & mask;
    bool reachable_without_gap = home_distance != 0 && home_distance <= slot_distance;
    if (!reachable_without_gap) {
      table[gap] = table[at];
      table[at].clear();
      gap = at;
    }
  }
}

}  // namespace kesl_hash_probe
