/*
 * Reads the process's memory figures and formats them as "memory_NAME BYTES" lines.
 * kesl_read_process_memory combines the kernel's resident page count, the allocator's totals and
 * the block pool's mapped bytes. kesl_memory_report writes the caller's parts first, then those
 * figures. It then subtracts the parts' sum from the allocator and pool totals to give
 * memory_other_heap.
 */
#include "app/process_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "core/block_pool.h"

kesl_process_memory kesl_read_process_memory() {
  kesl_process_memory m;
  // If the file cannot be opened or its two fields cannot be read, resident keeps its initial 0.
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    long long pages = 0, resident_pages = 0;
    if (std::fscanf(f, "%lld %lld", &pages, &resident_pages) == 2) {
      // statm counts pages, so the second field times the page size gives bytes: 1000 pages of
      // 4096 bytes is 4096000.
      m.resident = resident_pages * static_cast<long long>(sysconf(_SC_PAGESIZE));
    }
    std::fclose(f);
  }
  const struct mallinfo2 info = mallinfo2();
  m.heap_in_use = static_cast<long long>(info.uordblks);
  m.heap_free = static_cast<long long>(info.fordblks);
  m.heap_mapped = static_cast<long long>(info.hblkhd);
  m.block_pool_mapped = static_cast<long long>(kesl_block_pool::shared().counts().mapped_bytes());
  return m;
}

std::string kesl_memory_report(const std::vector<std::pair<std::string, long long>>& parts,
                               const kesl_process_memory& process) {
  std::string out;
  char line[320];
  long long accounted = 0;
  for (const auto& [name, bytes] : parts) {
    std::snprintf(line, sizeof line, "memory_%s %lld\n", name.c_str(), bytes);
    out += line;
    accounted += bytes;
  }
  // Other heap is in use plus mapped plus pool minus the parts: 50 MB + 10 MB + 20 MB - 70 MB = 10
  // MB. It goes negative when the parts count more than those totals.
  std::snprintf(line, sizeof line,
                "memory_resident %lld\nmemory_heap_in_use %lld\nmemory_heap_free %lld\nmemory_heap_mapped %lld\n"
                "memory_block_pool_mapped %lld\nmemory_other_heap %lld\n",
                process.resident, process.heap_in_use, process.heap_free, process.heap_mapped,
                process.block_pool_mapped,
                process.heap_in_use + process.heap_mapped + process.block_pool_mapped - accounted);
  out += line;
  return out;
}
