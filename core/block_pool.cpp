#include "core/block_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KESL_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define KESL_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define KESL_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define KESL_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#endif
#endif
#ifndef KESL_POISON
#define KESL_POISON(at, bytes) ((void)(at), (void)(bytes))
#define KESL_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace {

// A misused block would corrupt whatever later takes it: stop at once.
[[noreturn]] void misuse(const char* what) {
  std::fprintf(stderr, "kesl_block_pool: %s\n", what);
  std::abort();
}

void unmap(void* at, std::size_t bytes) {
  KESL_UNPOISON(at, bytes);  // the addresses may come back from another mapping
  munmap(at, bytes);
}

}  // namespace

bool kesl_block_pool::advise_huge_pages(void* region, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  return madvise(region, bytes, MADV_HUGEPAGE) == 0;
#else
  (void)region;
  (void)bytes;
  return false;
#endif
}

kesl_block_pool::kesl_block_pool(std::size_t keep_regions, std::size_t loose_limit, advise_function advise)
    : keep_regions_(keep_regions), loose_limit_(loose_limit), advise_(advise) {}

kesl_block_pool::~kesl_block_pool() {
  for (const region& r : regions_) unmap(r.base, region_bytes);
}

kesl_block_pool& kesl_block_pool::shared() {
  // Never destroyed: blocks may be given back late in shutdown.
  static kesl_block_pool* pool = new kesl_block_pool;
  return *pool;
}

// Maps twice the size and trims both ends, so the region starts on a 2 MiB
// boundary, where the system can back it with a huge page.
kesl_block_pool::region& kesl_block_pool::map_region() {
  const std::size_t span = 2 * region_bytes;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* const start = static_cast<char*>(mapped);
  const uintptr_t address = reinterpret_cast<uintptr_t>(start);
  char* const base = start + ((region_bytes - address % region_bytes) % region_bytes);
  if (base > start) munmap(start, static_cast<std::size_t>(base - start));
  char* const end = base + region_bytes;
  if (end < start + span) munmap(end, static_cast<std::size_t>(start + span - end));
  const bool huge = advise_ && advise_(base, region_bytes);
  KESL_POISON(base, region_bytes);

  const region fresh{base, all_blocks, 0, false, huge};
  auto at = std::lower_bound(regions_.begin(), regions_.end(), base,
                             [](const region& r, const char* b) { return r.base < b; });
  return *regions_.insert(at, fresh);
}

kesl_block_pool::region* kesl_block_pool::region_of(const void* block) {
  const char* at = static_cast<const char*>(block);
  auto after = std::upper_bound(regions_.begin(), regions_.end(), at,
                                [](const char* b, const region& r) { return b < r.base; });
  if (after == regions_.begin()) return nullptr;
  region& r = *(after - 1);
  return at < r.base + region_bytes ? &r : nullptr;
}

void* kesl_block_pool::take() {
  char* block = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Blocks whose pages are there first, so reuse costs no page faults;
    // then a kept region; then blocks whose pages were returned; then a new
    // region.
    region* from = nullptr;
    if (loose_blocks_ > 0) {
      for (region& r : regions_) {
        if (r.loose) {
          from = &r;
          break;
        }
      }
    }
    if (!from && kept_regions_ > 0) {
      for (region& r : regions_) {
        if (r.kept) {
          from = &r;
          break;
        }
      }
    }
    if (!from && cold_blocks_ > 0) {
      for (region& r : regions_) {
        if (r.free & ~r.loose) {
          from = &r;
          break;
        }
      }
    }
    if (!from) from = &map_region();

    if (from->kept || from->free == all_blocks) {
      // A kept or new region coming into use: its other blocks are loose
      // from now on (in a new one, the pages appear as they are touched).
      if (from->kept) --kept_regions_;
      from->kept = false;
      loose_blocks_ += blocks_per_region - static_cast<std::size_t>(std::popcount(from->loose));
      from->loose = all_blocks;
    }
    const uint32_t choice = from->loose ? from->loose : from->free;
    const uint32_t bit = uint32_t{1} << std::countr_zero(choice);
    if (from->loose & bit) --loose_blocks_;
    else --cold_blocks_;
    from->loose &= ~bit;
    from->free &= ~bit;
    ++blocks_out_;
    block = from->base + static_cast<std::size_t>(std::countr_zero(bit)) * block_bytes;
  }
  KESL_UNPOISON(block, block_bytes);
  return block;
}

void kesl_block_pool::give(void* block) {
  if (!block) return;
  std::lock_guard<std::mutex> hold(lock_);
  region* r = region_of(block);
  const std::size_t offset = r ? static_cast<std::size_t>(static_cast<char*>(block) - r->base) : 0;
  if (!r || offset % block_bytes != 0) misuse("a block given back that the pool never handed out");
  const uint32_t bit = uint32_t{1} << (offset / block_bytes);
  if (r->free & bit) misuse("a block given back twice");
  KESL_POISON(block, block_bytes);
  r->free |= bit;
  --blocks_out_;
  if (r->free != all_blocks) {
    r->loose |= bit;
    if (++loose_blocks_ >= loose_limit_) sweep();
    return;
  }
  // Wholly free: kept whole, or unmapped.
  loose_blocks_ -= static_cast<std::size_t>(std::popcount(r->loose));
  cold_blocks_ -= blocks_per_region - 1 - static_cast<std::size_t>(std::popcount(r->loose));
  r->loose = 0;
  if (kept_regions_ < keep_regions_) {
    r->kept = true;
    ++kept_regions_;
    return;
  }
  unmap(r->base, region_bytes);
  regions_.erase(regions_.begin() + (r - regions_.data()));
}

void kesl_block_pool::trim() {
  std::lock_guard<std::mutex> hold(lock_);
  sweep();
}

// Returns the pages of loose blocks, a run of neighbouring blocks at a time;
// the addresses stay, for later takes.
void kesl_block_pool::sweep() {
  for (region& r : regions_) {
    for (uint32_t loose = r.loose; loose != 0;) {
      const int first = std::countr_zero(loose);
      const int run = std::countr_one(loose >> first);
      madvise(r.base + static_cast<std::size_t>(first) * block_bytes, static_cast<std::size_t>(run) * block_bytes,
              MADV_DONTNEED);
      loose &= first + run >= 32 ? 0 : ~uint32_t{0} << (first + run);
    }
    cold_blocks_ += static_cast<std::size_t>(std::popcount(r.loose));
    r.loose = 0;
  }
  loose_blocks_ = 0;
}

kesl_block_pool::figures kesl_block_pool::counts() const {
  std::lock_guard<std::mutex> hold(lock_);
  figures f;
  f.regions = regions_.size();
  f.blocks_out = blocks_out_;
  f.kept_regions = kept_regions_;
  f.loose_blocks = loose_blocks_;
  for (const region& r : regions_) f.huge_advised += r.huge ? 1 : 0;
  return f;
}
