#pragma once
// The process's own view of its memory, for the flood benchmark's account of
// where resident memory goes: what the kernel keeps resident and what the
// allocator holds, handed out or free.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct kesl_process_memory {
  long long resident = 0;     // resident set, bytes
  long long heap_in_use = 0;  // handed out by the allocator (from its arenas)
  long long heap_free = 0;    // kept by the allocator in its arenas, not handed out
  long long heap_mapped = 0;  // large allocations mapped one by one
  long long block_pool_mapped = 0;  // regions of the block pool (scrollback storage)
};

// Zeroes where a figure cannot be read.
kesl_process_memory kesl_read_process_memory();

// One "memory_NAME BYTES" line per part, the parts first, then the process
// figures and "memory_other_heap": what the allocator and the block pool hand
// out that no part accounts for (allocator headers, other windows, toolkit).
// Parts are (name, bytes) pairs.
std::string kesl_memory_report(const std::vector<std::pair<std::string, long long>>& parts,
                               const kesl_process_memory& process);
