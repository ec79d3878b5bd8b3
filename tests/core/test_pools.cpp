/*
 * Tests the fixed-size record allocator, its typed wrapper and its refill report, plus the pointer
 * queue and the growable array. The allocator carves chunks into records and hands them out from a
 * free list. Given-back records are reused last-in first-out, and a new chunk is added only when
 * none are free. Refills are reported through the event queue. The queue is first-in first-out and
 * reusable after draining. The array starts in inline storage and doubles on the heap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/bulk_allocate.h"
#include "core/event_queue.h"
#include "core/growable_array.h"
#include "core/log.h"
#include "core/log_test_files.h"
#include "core/pointer_queue.h"

namespace {

struct size_case {
  std::size_t requested;
  std::size_t alignment;
  std::size_t expected;
};

// The cases fit rounding the size up to a multiple of the larger of the alignment and the pointer
// size: 13 with alignment 8 gives 16, and 40 with alignment 32 gives 64.
TEST(bulk_allocate, records_are_at_least_a_pointer_and_aligned_for_it) {
  const size_case cases[] = {
      {1, 1, sizeof(void*)},  {4, 4, sizeof(void*)}, {8, 8, 8},   {12, 4, 16},
      {13, 8, 16},            {64, 8, 64},           {24, 32, 32}, {40, 32, 64},
  };
  for (const auto& c : cases) {
    kesl_bulk_allocate pool("size case", c.requested, 1024, c.alignment);
    EXPECT_EQ(pool.record_size(), c.expected) << c.requested << " aligned " << c.alignment;
  }
}

// A 4096-byte chunk holds 4096 / 64 = 64 records, handed out at rising addresses 64 bytes apart.
// The 65th take adds a second chunk, leaving 128 records in total and 128 - 65 = 63 free.
TEST(bulk_allocate, refills_a_chunk_at_a_time_in_address_order) {
  kesl_bulk_allocate pool("refill case", 64, 4096, 8);
  EXPECT_EQ(pool.records_per_chunk(), 64u);
  std::vector<char*> taken;
  for (int i = 0; i < 64; ++i) taken.push_back(static_cast<char*>(pool.take()));
  EXPECT_EQ(pool.chunk_count(), 1u);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(taken[i] - taken[i - 1], 64) << i;
  taken.push_back(static_cast<char*>(pool.take()));
  EXPECT_EQ(pool.chunk_count(), 2u);
  EXPECT_EQ(pool.records_total(), 128u);
  EXPECT_EQ(pool.free_count(), 63u);
  for (char* p : taken) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
}

// A record of 5000 bytes exceeds the 4096-byte chunk, yet each chunk still holds one, so two takes
// need two chunks.
TEST(bulk_allocate, a_chunk_smaller_than_a_record_still_holds_one) {
  kesl_bulk_allocate pool("big record", 5000, 4096);
  EXPECT_EQ(pool.records_per_chunk(), 1u);
  void* a = pool.take();
  void* b = pool.take();
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.chunk_count(), 2u);
}

// The last record given back is the first taken again, and reuse needs no new chunk.
TEST(bulk_allocate, given_back_records_are_reused_most_recent_first) {
  kesl_bulk_allocate pool("reuse case", 32, 1024);
  void* a = pool.take();
  void* b = pool.take();
  pool.give(a);
  pool.give(b);
  EXPECT_EQ(pool.take(), b);
  EXPECT_EQ(pool.take(), a);
  EXPECT_EQ(pool.chunk_count(), 1u);
}

// The 32-byte alignment exceeds the pointer size, and alive counts constructions minus
// destructions.
struct alignas(32) wide_record {
  explicit wide_record(int v) : value(v) { ++alive; }
  ~wide_record() { --alive; }
  int value;
  static inline int alive = 0;
};

// create constructs in place with its arguments, and destroy runs the destructor and returns the
// record. Afterwards every record in the pool is free.
TEST(bulk_allocate, a_typed_pool_constructs_and_destroys_in_aligned_records) {
  kesl_bulk_pool<wide_record> pool("struct wide_record", 1024);
  std::vector<wide_record*> records;
  for (int i = 0; i < 40; ++i) records.push_back(pool.create(i));
  EXPECT_EQ(wide_record::alive, 40);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(records[i]->value, i);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(records[i]) % 32, 0u);
  }
  for (auto* r : records) pool.destroy(r);
  EXPECT_EQ(wide_record::alive, 0);
  EXPECT_EQ(pool.pool().free_count(), pool.pool().records_total());
}

// Each thread tags its records with t * 100000 + round, which stays below the next thread's range
// because round < 2000. It checks every batch of 21 before giving it back, so a record handed to
// two threads shows up as an error.
TEST(bulk_allocate, one_pool_serves_several_threads) {
  kesl_bulk_allocate pool("threaded case", 16, 512);
  std::vector<std::thread> threads;
  std::vector<int> errors(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::vector<int*> mine;
      for (int round = 0; round < 2000; ++round) {
        int* p = static_cast<int*>(pool.take());
        *p = t * 100000 + round;
        mine.push_back(p);
        if (mine.size() > 20) {
          for (int* q : mine)
            if (*q / 100000 != t) ++errors[t];
          for (int* q : mine) pool.give(q);
          mine.clear();
        }
      }
      for (int* q : mine) pool.give(q);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(errors[t], 0);
  EXPECT_EQ(pool.free_count(), pool.records_total());
}

using bulk_allocate_report = temporary_log_dir;

// 4800 / 48 = 100 records per chunk. The refill line with the padded count, size and byte total
// appears only after the main loop runs at level 3.
TEST_F(bulk_allocate_report, a_refill_is_reported_by_the_main_loop_at_level_three) {
  std::string file = path("refill.txt");
  ASSERT_TRUE(kesl_log_open(file.c_str()));
  kesl_set_debug_level(3);
  kesl_bulk_allocate pool("struct report_case", 48, 4800);
  pool.take();
  kesl_run_events();
  EXPECT_NE(read_file(file).find("kesl_bulk_allocate.info Allocating    100 objects of size     48 "
                                 "(     4800 bytes), type 'struct report_case'\n"),
            std::string::npos)
      << read_file(file);
}

// 300 items over three rounds show draining fully and refilling keeps strict order; take on an
// empty queue returns nullptr.
TEST(pointer_queue, hands_items_out_first_in_first_out) {
  kesl_pointer_queue queue;
  int items[300];
  EXPECT_EQ(queue.take(), nullptr);
  for (int round = 0; round < 3; ++round) {
    for (int& i : items) queue.append(&i);
    EXPECT_EQ(queue.count(), 300);
    for (int& i : items) ASSERT_EQ(queue.take(), &i);
    EXPECT_EQ(queue.count(), 0);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.take(), nullptr);
  }
  // Appending after draining continues from an empty tail.
  queue.append(&items[1]);
  queue.append(&items[2]);
  EXPECT_EQ(queue.take(), &items[1]);
  queue.append(&items[3]);
  EXPECT_EQ(queue.take(), &items[2]);
  EXPECT_EQ(queue.take(), &items[3]);
}

// After clear, the queue is empty yet accepts and returns new items normally.
TEST(pointer_queue, clear_drops_every_item_and_the_queue_works_on) {
  kesl_pointer_queue queue;
  int a = 0, b = 0;
  queue.append(&a);
  queue.append(&b);
  queue.clear();
  EXPECT_EQ(queue.count(), 0);
  EXPECT_EQ(queue.take(), nullptr);
  queue.append(&b);
  EXPECT_EQ(queue.take(), &b);
}

// Four elements fit inline. The fifth moves storage to the heap at 8, and doubling through 16, 32
// and 64 reaches 128 for 100 elements.
TEST(growable_array, starts_inside_the_object_and_doubles_on_the_heap) {
  kesl_growable_array<int, 4> array;
  EXPECT_EQ(array.capacity(), 4);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(array.append(i));
  EXPECT_FALSE(array.on_heap());
  ASSERT_TRUE(array.append(4));
  EXPECT_TRUE(array.on_heap());
  EXPECT_EQ(array.capacity(), 8);
  for (int i = 5; i < 100; ++i) ASSERT_TRUE(array.append(i));
  EXPECT_EQ(array.capacity(), 128);
  EXPECT_EQ(array.size(), 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(array[i], i);
  array.remove_last();
  EXPECT_EQ(array.size(), 99);
}

// With no inline room, capacity goes 0, 1, 2, 4.
TEST(growable_array, without_inline_room_grows_from_zero_to_one) {
  kesl_growable_array<double, 0> array;
  EXPECT_EQ(array.capacity(), 0);
  array.append(1.5);
  EXPECT_EQ(array.capacity(), 1);
  array.append(2.5);
  EXPECT_EQ(array.capacity(), 2);
  array.append(3.5);
  EXPECT_EQ(array.capacity(), 4);
  EXPECT_EQ(array[2], 3.5);
}

// A heap-backed copy owns separate storage, and a move leaves the source empty. Assignment works
// in both directions between heap-backed and inline contents.
TEST(growable_array, copies_and_moves_keep_the_elements) {
  kesl_growable_array<int, 2> small, large;
  small.append(7);
  for (int i = 0; i < 10; ++i) large.append(i);
  kesl_growable_array<int, 2> small_copy(small), large_copy(large);
  EXPECT_EQ(small_copy.size(), 1);
  EXPECT_EQ(small_copy[0], 7);
  ASSERT_EQ(large_copy.size(), 10);
  EXPECT_NE(large_copy.data(), large.data());
  kesl_growable_array<int, 2> moved(std::move(large));
  EXPECT_EQ(large.size(), 0);
  ASSERT_EQ(moved.size(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(moved[i], i);
  small_copy = moved;
  EXPECT_EQ(small_copy.size(), 10);
  moved = std::move(small);
  EXPECT_EQ(moved.size(), 1);
  EXPECT_EQ(moved[0], 7);
}

}  // namespace
