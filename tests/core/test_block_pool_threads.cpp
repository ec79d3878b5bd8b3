// One block pool serves every thread's storage: blocks taken and given on
// several threads at once stay whole and never go to two holders.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/block_pool.h"

TEST(block_pool_threads, hands_each_block_to_one_holder_at_a_time) {
  // Nothing kept and a small loose limit, so regions are unmapped and pages
  // returned while other threads take and write.
  kesl_block_pool pool(/*keep_regions=*/0, /*loose_limit=*/8);
  constexpr int threads = 4;
  constexpr int rounds = 40;
  std::vector<int> damaged(threads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&pool, &damaged, t] {
      for (int round = 0; round < rounds; ++round) {
        std::vector<char*> held;
        for (int i = 0; i < 3 + (round + t) % 40; ++i) {
          char* b = static_cast<char*>(pool.take());
          std::memset(b, 'a' + t, kesl_block_pool::block_bytes);
          held.push_back(b);
        }
        for (char* b : held) {
          if (b[0] != 'a' + t || b[kesl_block_pool::block_bytes - 1] != 'a' + t) ++damaged[t];
          pool.give(b);
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(damaged[t], 0) << "thread " << t;
  EXPECT_EQ(pool.counts().blocks_out, 0u);
  EXPECT_EQ(pool.counts().regions, 0u);
}
