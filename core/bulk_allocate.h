#pragma once
// Pools of fixed-size records. Each record type has one process-wide pool that
// takes memory from the system a chunk at a time and recycles records through
// a free list, so that records created and destroyed at a high rate cause no
// heap calls once the pool has grown. Memory is never given back before exit.
//
// A free record holds the link to the next free one in its first bytes, so a
// record is at least a pointer wide and aligned for both the pointer and the
// record type. A lock keeps a pool sound when records of one type are made on
// more than one thread.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "core/log.h"

// The pools the client keeps, by type name and bytes requested per refill.
struct kesl_pool_spec {
  const char* type_name;
  std::size_t chunk_size;
};
inline constexpr kesl_pool_spec kesl_pool_socket_buffer{"kesl_socket_buffer", 65536};
inline constexpr kesl_pool_spec kesl_pool_channel_interface_node{"struct kesl_rpc_channel_interface_node", 1024};
inline constexpr kesl_pool_spec kesl_pool_pointer_queue_node{"kesl_pointer_queue pool", 4096};
inline constexpr kesl_pool_spec kesl_pool_extra_desc{"struct extra_desc", 65536};
inline constexpr kesl_pool_spec kesl_pool_textctrl_chunk{"class kesl_textctrl_chunk", 262144};

class kesl_bulk_allocate {
 public:
  kesl_bulk_allocate(const char* type_name, std::size_t record_size, std::size_t chunk_size,
                     std::size_t alignment = alignof(std::max_align_t))
      : type_name_(type_name ? type_name : "(null)"),
        alignment_(alignment < alignof(free_record*) ? alignof(free_record*) : alignment),
        record_size_(round_record_size(record_size, alignment_)),
        chunk_size_(chunk_size) {}
  // A pool's memory goes back only with the pool itself. Process-wide pools
  // are made once and never destroyed (see kesl_process_pool), so records
  // given back late in shutdown never land in freed memory.
  ~kesl_bulk_allocate() {
    while (chunks_) {
      chunk_header* next = chunks_->next;
      ::operator delete(chunks_, std::align_val_t(alignment_));
      chunks_ = next;
    }
  }
  kesl_bulk_allocate(const kesl_bulk_allocate&) = delete;
  kesl_bulk_allocate& operator=(const kesl_bulk_allocate&) = delete;

  // Uninitialised memory for one record. Refills from the system when the free
  // list is empty; if even a single record cannot be had, the process ends.
  void* take() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!free_) refill();
    free_record* record = free_;
    free_ = record->next;
    --free_count_;
    return record;
  }

  // Puts a record back at the front of the free list.
  void give(void* record) {
    if (!record) return;
    std::lock_guard<std::mutex> hold(lock_);
    auto* entry = static_cast<free_record*>(record);
    entry->next = free_;
    free_ = entry;
    ++free_count_;
  }

  const char* type_name() const { return type_name_; }
  std::size_t record_size() const { return record_size_; }
  std::size_t chunk_size() const { return chunk_size_; }
  std::size_t records_per_chunk() const {
    std::size_t count = chunk_size_ / record_size_;
    return count ? count : 1;
  }
  std::size_t chunk_count() {
    std::lock_guard<std::mutex> hold(lock_);
    return chunk_count_;
  }
  std::size_t records_total() {
    std::lock_guard<std::mutex> hold(lock_);
    return records_total_;
  }
  std::size_t free_count() {
    std::lock_guard<std::mutex> hold(lock_);
    return free_count_;
  }

 private:
  struct free_record {
    free_record* next;
  };
  // Every chunk starts with this header, padded to the record alignment.
  struct chunk_header {
    chunk_header* next;
  };

  static std::size_t round_up(std::size_t value, std::size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
  }
  static std::size_t round_record_size(std::size_t size, std::size_t alignment) {
    if (size < sizeof(free_record)) size = sizeof(free_record);
    return round_up(round_up(size, 4), alignment);
  }

  void report(const char* format, std::size_t count, unsigned flags) {
    char text[512];
    std::snprintf(text, sizeof text, format, static_cast<int>(count), static_cast<int>(record_size_),
                  static_cast<int>(count * record_size_), type_name_);
    library_code_notify(text, flags, KESL_MOD_BULK_ALLOCATE);
  }

  void* allocate_chunk(std::size_t records) {
    std::size_t header = round_up(sizeof(chunk_header), alignment_);
    void* memory =
        ::operator new(header + records * record_size_, std::align_val_t(alignment_), std::nothrow);
    if (!memory) return nullptr;
    auto* head = static_cast<chunk_header*>(memory);
    head->next = chunks_;
    chunks_ = head;
    ++chunk_count_;
    return static_cast<char*>(memory) + header;
  }

  void refill() {
    std::size_t records = records_per_chunk();
    report("Allocating %6d objects of size %6d (%9d bytes), type '%s'", records, KESL_INFO);
    char* memory = static_cast<char*>(allocate_chunk(records));
    if (!memory) {
      report("Error in kesl_bulk_allocate(), malloc failed for %6d objects of size %6d (%9d bytes), "
             "type '%s'.  Trying single object.",
             records, KESL_HARDFAIL);
      records = 1;
      memory = static_cast<char*>(allocate_chunk(records));
      if (!memory) {
        report("Error in kesl_bulk_allocate(), malloc failed for %6d objects of size %6d (%9d bytes), "
               "type '%s'.  Failing and exiting.",
               records, KESL_HARDFAIL);
        std::exit(1);
      }
    }
    // Linked in address order, so consecutive takes walk up the chunk.
    for (std::size_t i = records; i-- > 0;) {
      auto* record = reinterpret_cast<free_record*>(memory + i * record_size_);
      record->next = free_;
      free_ = record;
    }
    free_count_ += records;
    records_total_ += records;
  }

  const char* type_name_;
  std::size_t alignment_;
  std::size_t record_size_;
  std::size_t chunk_size_;
  std::mutex lock_;
  free_record* free_ = nullptr;
  chunk_header* chunks_ = nullptr;
  std::size_t chunk_count_ = 0;
  std::size_t records_total_ = 0;
  std::size_t free_count_ = 0;
};

// A pool for one record type: construct in a pooled record, destroy back.
template <class T>
class kesl_bulk_pool {
 public:
  kesl_bulk_pool(const char* type_name, std::size_t chunk_size)
      : pool_(type_name, sizeof(T), chunk_size, alignof(T)) {}

  template <class... Args>
  T* create(Args&&... args) {
    return new (pool_.take()) T(std::forward<Args>(args)...);
  }
  void destroy(T* record) {
    if (!record) return;
    record->~T();
    pool_.give(record);
  }
  kesl_bulk_allocate& pool() { return pool_; }

 private:
  kesl_bulk_allocate pool_;
};

// The one pool of a record type for the whole process, made on first use and
// kept until exit: `static kesl_bulk_allocate& pool = kesl_process_pool(...)`.
inline kesl_bulk_allocate& kesl_process_pool(const char* type_name, std::size_t record_size,
                                             std::size_t chunk_size,
                                             std::size_t alignment = alignof(std::max_align_t)) {
  return *new kesl_bulk_allocate(type_name, record_size, chunk_size, alignment);
}
