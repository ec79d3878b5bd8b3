#pragma once
// Blocks of 64 KiB for storage that grows all evening (scrollback text, its
// line records, render records), carved out of 2 MiB regions mapped on their
// own, aligned to 2 MiB and advised for huge pages. Where the system backs a
// region with one huge page, filling it costs one page fault instead of 512.
// Without huge pages (or where the advice is refused) the regions work all
// the same, just with small pages.
//
// Freed memory goes back to the system: a region whose blocks are all free
// is unmapped, except one kept whole, so that storage cleared and refilled
// again and again (a small window alone in its region) does not map and
// fault in a fresh region each time. Free blocks of regions still in use
// are taken first; their pages are dropped only once many pile up (8 regions'
// worth), because dropping part of a region splits its huge page for good,
// and a clear frees many blocks in a row whose regions mostly end up wholly
// free a moment later.
//
// One pool serves the whole process, from any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class kesl_block_pool {
 public:
  static constexpr std::size_t block_bytes = std::size_t{64} * 1024;
  static constexpr std::size_t region_bytes = std::size_t{2} * 1024 * 1024;
  static constexpr std::size_t blocks_per_region = region_bytes / block_bytes;
  // Wholly free regions kept mapped for reuse.
  static constexpr std::size_t default_keep_regions = 1;
  // Free blocks of regions still in use whose pages stay until this many
  // pile up (or trim()).
  static constexpr std::size_t default_loose_limit = 8 * blocks_per_region;

  // Advises a fresh region for huge pages; returns false when refused.
  using advise_function = bool (*)(void* region, std::size_t bytes);
  static bool advise_huge_pages(void* region, std::size_t bytes);

  explicit kesl_block_pool(std::size_t keep_regions = default_keep_regions,
                           std::size_t loose_limit = default_loose_limit, advise_function advise = advise_huge_pages);
  // Unmaps every region: blocks still out are gone with it.
  ~kesl_block_pool();
  kesl_block_pool(const kesl_block_pool&) = delete;
  kesl_block_pool& operator=(const kesl_block_pool&) = delete;

  // The process-wide pool, made on first use and kept until exit.
  static kesl_block_pool& shared();

  // A block of block_bytes, aligned to block_bytes; its contents are
  // undefined. Throws std::bad_alloc when no region can be mapped.
  void* take();
  // Gives back a block from take() of this pool.
  void give(void* block);
  // Returns the pages of every free block of the regions still in use.
  void trim();

  struct figures {
    std::size_t regions = 0;       // mapped
    std::size_t blocks_out = 0;    // handed out and not given back
    std::size_t kept_regions = 0;  // wholly free, kept for reuse
    std::size_t loose_blocks = 0;  // free in regions in use, pages not returned
    std::size_t huge_advised = 0;  // regions for which the huge-page advice was taken
    std::size_t mapped_bytes() const { return regions * region_bytes; }
    // Free memory whose pages were not returned (resident where touched).
    std::size_t spare_bytes() const { return kept_regions * region_bytes + loose_blocks * block_bytes; }
  };
  figures counts() const;

 private:
  struct region {
    char* base;
    uint32_t free;   // a bit per block: free
    uint32_t loose;  // free, pages not returned (a kept region has none)
    bool kept;       // wholly free and kept
    bool huge;       // the huge-page advice was taken
  };
  static constexpr uint32_t all_blocks = blocks_per_region == 32 ? ~uint32_t{0} : (uint32_t{1} << blocks_per_region) - 1;
  static_assert(blocks_per_region <= 32, "a region's blocks are one 32-bit mask");

  region& map_region();
  region* region_of(const void* block);
  void sweep();

  const std::size_t keep_regions_;
  const std::size_t loose_limit_;
  const advise_function advise_;
  mutable std::mutex lock_;
  std::vector<region> regions_;  // by address
  std::size_t blocks_out_ = 0;
  std::size_t kept_regions_ = 0;
  std::size_t loose_blocks_ = 0;
  std::size_t cold_blocks_ = 0;  // free, pages returned, in regions in use
};
