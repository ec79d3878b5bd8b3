/*
 * Tests the open-addressing pointer set and the string-keyed pointer map. Addresses inside one
 * static array serve as distinct pointers. Hand-made hash functions force collisions, including
 * runs that wrap from the end of the table to slot 0. The set is checked for its growth point, for
 * refusing duplicates and null, and against a std::set model under random adds and removals. The
 * map is checked for copying its keys, for null values, and for growth and removals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/pointer_container.h"
#include "core/pointer_map.h"

namespace {

// item(i) is the address of storage[i], and index_of maps it back. i must stay below 4096.
char storage[4096];
void* item(int i) { return &storage[i]; }
int index_of(const void* p) { return static_cast<int>(static_cast<const char*>(p) - storage); }

// Hashes that crowd many entries onto few home slots, some near the end of
// the table so that probe runs wrap round to slot 0.
uint32_t all_same_home(const void*) { return 7; }
// Homes 29, 30 and 31 in the initial 32-slot table; item(5) lands on 31.
uint32_t three_homes_at_the_end(const void* p) { return 29 + index_of(p) % 3; }
// Homes 0, 6, 12, 18 and 24, spread across the table.
uint32_t five_homes(const void* p) { return static_cast<uint32_t>(index_of(p) % 5) * 6; }

// Sorting makes the result independent of slot order, so it can be compared with the sorted model.
std::vector<int> listed(const kesl_void_pointer_container& set) {
  kesl_growable_array<void*> all;
  set.list_all(all);
  std::vector<int> out;
  for (void* p : all) out.push_back(index_of(p));
  std::sort(out.begin(), out.end());
  return out;
}

// Growth happens when an add finds more than half the slots used. With 32 slots, the 17th add sees
// 16 and stays, while the 18th sees 17 and doubles to 64.
TEST(pointer_set, grows_only_when_a_pointer_is_added_to_more_than_half_full) {
  kesl_void_pointer_container set;
  EXPECT_EQ(set.capacity(), 32);
  for (int i = 0; i < 17; ++i) ASSERT_EQ(set.add(item(i)), 1);
  // Holding 16 when the 17th came: no growth.
  EXPECT_EQ(set.capacity(), 32);
  EXPECT_EQ(set.add(item(17)), 1);
  // Holding 17 when the 18th came: doubled.
  EXPECT_EQ(set.capacity(), 64);
  EXPECT_EQ(set.count(), 18);
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(set.contains(item(i))) << i;
}

// add and remove return 1 or 0 instead of failing; null counts as an invalid entry.
TEST(pointer_set, refuses_duplicates_and_null_and_reports_absent_removals) {
  kesl_void_pointer_container set;
  EXPECT_EQ(set.add(item(1)), 1);
  EXPECT_EQ(set.add(item(1)), 0);
  EXPECT_EQ(set.add(nullptr), 0);
  EXPECT_EQ(set.count(), 1);
  EXPECT_EQ(set.remove(item(2)), 0);
  EXPECT_EQ(set.remove(item(1)), 1);
  EXPECT_EQ(set.remove(item(1)), 0);
  EXPECT_EQ(set.count(), 0);
  EXPECT_FALSE(set.contains(item(1)));
}

// The default hash hashes the bytes of the pointer value itself, not the bytes it points at.
TEST(pointer_set, the_default_hash_is_the_one_at_a_time_hash_of_the_pointer) {
  void* p = item(5);
  EXPECT_EQ(kesl_void_pointer_container::pointer_hash(p), kesl_hash_bytes(&p, sizeof p));
}

struct collision_case {
  const char* name;
  kesl_void_pointer_container::hash_function hash;
};

// Random adds and removals against a model; after every removal each entry
// still present must be found, and none removed may be.
TEST(pointer_set, removal_inside_probe_runs_keeps_every_other_entry_findable) {
  const collision_case cases[] = {
      {"one home", all_same_home},
      {"three homes wrapping round", three_homes_at_the_end},
      {"five homes", five_homes},
      {"real hash", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kesl_void_pointer_container set(c.hash);
    std::set<int> model;
    std::mt19937 random(42);
    for (int step = 0; step < 3000; ++step) {
      int i = static_cast<int>(random() % 60);
      // About two steps in three add; an empty model forces an add, so a removal always has
      // something to aim at.
      bool adding = random() % 3 != 0 || model.empty();
      if (adding) {
        EXPECT_EQ(set.add(item(i)), model.count(i) ? 0 : 1);
        model.insert(i);
      } else {
        EXPECT_EQ(set.remove(item(i)), model.count(i) ? 1 : 0);
        model.erase(i);
        // Checking all 60 candidates after each removal catches entries stranded behind a vacated
        // slot.
        for (int k = 0; k < 60; ++k) ASSERT_EQ(set.contains(item(k)), model.count(k) == 1) << "step " << step << " k " << k;
      }
      ASSERT_EQ(set.count(), static_cast<int>(model.size()));
      // The growth rule allows one entry over half, for example 17 in 32.
      ASSERT_LE(set.count(), set.capacity() / 2 + 1);
    }
    EXPECT_EQ(listed(set), std::vector<int>(model.begin(), model.end()));
  }
}

// Removing each head of a 10-long run at slot 7 forces the entries behind it to be reachable again
// every time.
TEST(pointer_set, removing_the_head_of_a_full_collision_run_moves_the_rest_up) {
  kesl_void_pointer_container set(all_same_home);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(set.add(item(i)), 1);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(set.remove(item(i)), 1);
    for (int k = i + 1; k < 10; ++k) EXPECT_TRUE(set.contains(item(k))) << i << " " << k;
  }
  EXPECT_EQ(set.count(), 0);
}

// Key length parity picks slot 30 or 31: "key9" homes on 30 and "key10" on 31.
uint32_t two_key_homes(const char* key) { return 30 + static_cast<uint32_t>(std::strlen(key) % 2); }

// The map copies the key on add, so changing the caller's buffer does not affect lookups. Matching
// is exact and case-sensitive. A null key is refused, but "" is valid. remove returns the stored
// pointer, or nullptr if absent.
TEST(pointer_map, finds_by_exact_key_and_keeps_its_own_copy) {
  kesl_void_pointer_map map;
  char key[16] = "north";
  EXPECT_EQ(map.add(item(1), key), 1);
  std::strcpy(key, "south");
  EXPECT_EQ(map.find("north"), item(1));
  EXPECT_EQ(map.find("south"), nullptr);
  EXPECT_EQ(map.find("North"), nullptr);
  EXPECT_EQ(map.add(item(2), "north"), 0);
  EXPECT_EQ(map.add(item(2), nullptr), 0);
  EXPECT_EQ(map.add(item(2), ""), 1);
  EXPECT_EQ(map.find(""), item(2));
  EXPECT_EQ(map.find(nullptr), nullptr);
  EXPECT_EQ(map.count(), 2);
  EXPECT_EQ(map.remove("north"), item(1));
  EXPECT_EQ(map.remove("north"), nullptr);
  EXPECT_EQ(map.count(), 1);
}

// find cannot distinguish a stored null from an absent key; contains can.
TEST(pointer_map, a_stored_null_pointer_is_still_a_present_key) {
  kesl_void_pointer_map map;
  EXPECT_EQ(map.add(nullptr, "empty"), 1);
  EXPECT_TRUE(map.contains("empty"));
  EXPECT_FALSE(map.contains("other"));
  EXPECT_EQ(map.find("empty"), nullptr);
}

// 100 keys end in 256 slots. Removing every third key, 0 through 99, drops 34 and leaves 66.
TEST(pointer_map, many_colliding_keys_grow_and_survive_removals) {
  for (auto hash : {two_key_homes, static_cast<kesl_void_pointer_map::hash_function>(nullptr)}) {
    kesl_void_pointer_map map(hash);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(map.add(item(i), ("key" + std::to_string(i)).c_str()), 1);
    EXPECT_EQ(map.capacity(), 256);
    for (int i = 0; i < 100; i += 3) EXPECT_EQ(map.remove(("key" + std::to_string(i)).c_str()), item(i));
    for (int i = 0; i < 100; ++i) {
      void* expected = i % 3 ? item(i) : nullptr;
      EXPECT_EQ(map.find(("key" + std::to_string(i)).c_str()), expected) << i;
    }
    kesl_growable_array<void*> all;
    map.list_all(all);
    EXPECT_EQ(all.size(), map.count());
    EXPECT_EQ(map.count(), 66);
  }
}

}  // namespace
