// The account of where the client's memory went, as the flood benchmark
// reads it: the parts, the process figures, and what no part accounts for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process_memory.h"
#include "core/block_pool.h"

// memory_other_heap is heap in use plus heap mapped plus the block pool's mapping, minus the
// parts: 5000 + 1000 + 2000 - 4500 = 3500. The parts come first in the order given, then the
// process figures.
TEST(ProcessMemory, ReportListsThePartsThenWhatTheHeapHoldsBeyondThem) {
  kesl_process_memory process;
  process.resident = 9000;
  process.heap_in_use = 5000;
  process.heap_free = 300;
  process.heap_mapped = 1000;
  process.block_pool_mapped = 2000;
  const std::string report = kesl_memory_report({{"line_text", 4000}, {"colour_runs", 500}}, process);
  EXPECT_EQ(report,
            "memory_line_text 4000\nmemory_colour_runs 500\nmemory_resident 9000\nmemory_heap_in_use 5000\n"
            "memory_heap_free 300\nmemory_heap_mapped 1000\nmemory_block_pool_mapped 2000\nmemory_other_heap 3500\n");
}

// Figures past 32 bits print in full: 8e12 + 6e12 + 5e12 - 4e12 gives 15000000000000.
TEST(ProcessMemory, ReportKeepsFiguresOfAFullScrollbackWhole) {
  kesl_process_memory process;
  process.resident = 9000000000000;
  process.heap_in_use = 8000000000000;
  process.heap_free = 7000000000000;
  process.heap_mapped = 6000000000000;
  process.block_pool_mapped = 5000000000000;
  const std::string report = kesl_memory_report({{"line_text", 4000000000000}}, process);
  EXPECT_EQ(report,
            "memory_line_text 4000000000000\nmemory_resident 9000000000000\nmemory_heap_in_use 8000000000000\n"
            "memory_heap_free 7000000000000\nmemory_heap_mapped 6000000000000\n"
            "memory_block_pool_mapped 5000000000000\nmemory_other_heap 15000000000000\n");
}

// Holding a 64 KiB vector should raise heap in use plus heap mapped by at least that much between
// the two readings.
TEST(ProcessMemory, ReadsTheResidentSetAndSeesTheHeapGrow) {
  const kesl_process_memory before = kesl_read_process_memory();
  EXPECT_GT(before.resident, 0);
  std::vector<char> held(1 << 16, 'x');
  const kesl_process_memory after = kesl_read_process_memory();
  // A sanitizer's allocator replaces the one whose figures are read.
  if (after.heap_in_use == 0 && after.heap_mapped == 0) GTEST_SKIP() << "the allocator keeps no figures";
  EXPECT_GE(after.heap_in_use + after.heap_mapped, before.heap_in_use + before.heap_mapped + (1 << 16));
  EXPECT_EQ(held[100], 'x');
}

// Taking one block leaves at least one pool region mapped. The block is given back, so the shared
// pool ends as it started.
TEST(ProcessMemory, CountsTheBlockPoolsRegions) {
  void* block = kesl_block_pool::shared().take();
  const kesl_process_memory with_block = kesl_read_process_memory();
  EXPECT_GE(with_block.block_pool_mapped, static_cast<long long>(kesl_block_pool::region_bytes));
  kesl_block_pool::shared().give(block);
}
