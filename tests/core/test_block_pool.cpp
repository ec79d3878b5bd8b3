// Blocks for growing storage, carved out of huge-page-sized regions: where
// they lie, when memory is reused, when it goes back to the system.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/block_pool.h"

namespace {

constexpr std::size_t block = kesl_block_pool::block_bytes;
constexpr std::size_t per_region = kesl_block_pool::blocks_per_region;

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Whether every page of the block is resident (null when it cannot be told).
std::vector<bool> residency(const std::vector<char*>& blocks) {
  std::vector<bool> out;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> pages(block / page);
  for (char* b : blocks) {
    if (mincore(b, block, pages.data()) != 0) return {};
    bool all = true;
    for (unsigned char p : pages) all = all && (p & 1);
    out.push_back(all);
  }
  return out;
}

std::vector<char*> take(kesl_block_pool& pool, std::size_t count) {
  std::vector<char*> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<char*>(pool.take()));
  return out;
}

TEST(block_pool, carves_aligned_distinct_blocks_out_of_aligned_regions) {
  kesl_block_pool pool;
  const std::vector<char*> blocks = take(pool, per_region + 1);
  std::set<uintptr_t> regions;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(address(blocks[i]) % block, 0u) << i;
    regions.insert(address(blocks[i]) & ~(kesl_block_pool::region_bytes - 1));
    std::memset(blocks[i], static_cast<int>(i), block);
  }
  EXPECT_EQ(std::set<char*>(blocks.begin(), blocks.end()).size(), blocks.size());
  EXPECT_EQ(regions.size(), 2u);  // a region holds 32 blocks
  EXPECT_EQ(pool.counts().regions, 2u);
  EXPECT_EQ(pool.counts().blocks_out, blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i][0], static_cast<char>(i));
    EXPECT_EQ(blocks[i][block - 1], static_cast<char>(i));
  }
}

TEST(block_pool, reuses_free_blocks_and_keeps_a_few_wholly_free_regions) {
  kesl_block_pool pool(/*keep_regions=*/1);
  std::vector<char*> blocks = take(pool, 3 * per_region);
  char* const freed = blocks[5];
  pool.give(freed);
  EXPECT_EQ(pool.take(), freed);  // a free block in a region in use comes first

  for (char* b : blocks) pool.give(b);
  kesl_block_pool::figures after_clear = pool.counts();
  EXPECT_EQ(after_clear.blocks_out, 0u);
  EXPECT_EQ(after_clear.regions, 1u);  // one kept, two unmapped
  EXPECT_EQ(after_clear.kept_regions, 1u);
  EXPECT_EQ(after_clear.spare_bytes(), kesl_block_pool::region_bytes);

  blocks = take(pool, per_region);  // refills the kept region, maps none
  EXPECT_EQ(pool.counts().regions, 1u);
  EXPECT_EQ(pool.counts().kept_regions, 0u);
  for (char* b : blocks) pool.give(b);

  kesl_block_pool keeps_none(/*keep_regions=*/0);
  blocks = take(keeps_none, 2 * per_region);
  for (char* b : blocks) keeps_none.give(b);
  EXPECT_EQ(keeps_none.counts().regions, 0u);
  EXPECT_EQ(keeps_none.counts().spare_bytes(), 0u);
}

TEST(block_pool, returns_the_pages_of_free_blocks_once_many_are_loose_or_on_trim) {
  kesl_block_pool pool(/*keep_regions=*/0, /*loose_limit=*/4);
  const std::vector<char*> blocks = take(pool, per_region);
  for (char* b : blocks) std::memset(b, 'x', block);
  if (residency(blocks).empty()) GTEST_SKIP() << "page residency cannot be read here";

  for (int i = 0; i < 3; ++i) pool.give(blocks[i]);
  EXPECT_EQ(pool.counts().loose_blocks, 3u);
  std::vector<bool> resident = residency({blocks[0], blocks[1], blocks[2]});
  EXPECT_EQ(resident, (std::vector<bool>{true, true, true}));  // kept for the next take

  pool.give(blocks[3]);  // the fourth loose block returns them all
  EXPECT_EQ(pool.counts().loose_blocks, 0u);
  resident = residency({blocks[0], blocks[1], blocks[2], blocks[3], blocks[4], blocks[31]});
  EXPECT_EQ(resident, (std::vector<bool>{false, false, false, false, true, true}));
  EXPECT_EQ(blocks[4][0], 'x');  // blocks still out keep their contents
  EXPECT_EQ(blocks[31][block - 1], 'x');

  pool.give(blocks[10]);
  pool.trim();
  EXPECT_EQ(residency({blocks[10]}), std::vector<bool>{false});
  EXPECT_EQ(pool.counts().loose_blocks, 0u);

  // Returned blocks are handed out again before a new region is mapped.
  for (int i = 0; i < 5; ++i) pool.take();
  EXPECT_EQ(pool.counts().regions, 1u);
  EXPECT_EQ(pool.counts().blocks_out, per_region);
}

// The advice is refused where huge pages are off or not built in: the pool
// works the same. It is asked for whole, aligned regions.
std::vector<std::pair<uintptr_t, std::size_t>> advised;
bool refuse_advice(void* region, std::size_t bytes) {
  advised.emplace_back(address(region), bytes);
  return false;
}

TEST(block_pool, works_the_same_when_huge_pages_are_refused) {
  advised.clear();
  kesl_block_pool pool(kesl_block_pool::default_keep_regions, kesl_block_pool::default_loose_limit, refuse_advice);
  std::vector<char*> blocks = take(pool, per_region + 1);
  for (char* b : blocks) std::memset(b, 'y', block);
  EXPECT_EQ(pool.counts().regions, 2u);
  EXPECT_EQ(pool.counts().huge_advised, 0u);
  ASSERT_EQ(advised.size(), 2u);
  for (const auto& [at, bytes] : advised) {
    EXPECT_EQ(at % kesl_block_pool::region_bytes, 0u);
    EXPECT_EQ(bytes, kesl_block_pool::region_bytes);
  }
  for (char* b : blocks) pool.give(b);
  EXPECT_EQ(pool.counts().blocks_out, 0u);

  kesl_block_pool no_advice(kesl_block_pool::default_keep_regions, kesl_block_pool::default_loose_limit, nullptr);
  char* b = static_cast<char*>(no_advice.take());
  b[0] = 'z';
  no_advice.give(b);
}

TEST(block_pool_death, stops_at_a_block_it_never_handed_out_or_one_given_twice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        kesl_block_pool pool;
        char* b = static_cast<char*>(pool.take());
        pool.give(b + 16);
      },
      "never handed out");
  EXPECT_DEATH(
      {
        kesl_block_pool pool;
        static char elsewhere[16];
        pool.take();
        pool.give(elsewhere);
      },
      "never handed out");
  EXPECT_DEATH(
      {
        kesl_block_pool pool;
        void* b = pool.take();
        pool.take();
        pool.give(b);
        pool.give(b);
      },
      "given back twice");
}

#if defined(__SANITIZE_ADDRESS__)
// Blocks live outside the heap, so the pool itself marks free ones: a write
// into scrollback storage after it was cleared is caught as it would be in
// heap memory.
TEST(block_pool_death, a_free_block_is_off_limits_under_the_address_sanitizer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        kesl_block_pool pool;
        char* b = static_cast<char*>(pool.take());
        pool.take();
        pool.give(b);
        b[100] = 'x';
      },
      "use-after-poison");
}
#endif

}  // namespace
