/*
 * Turns host names into IPv4 addresses through a list of entries kept in a shared state. Both the
 * cache object and each background refresh job hold that state by shared_ptr, so a running lookup
 * thread keeps it alive after the cache is gone. lookup first asks cached_lookup. On a hit for a
 * name it starts a refresh thread; on a miss it resolves on the calling thread and then reads the
 * cache again. resolve_host marks an entry in progress under the mutex, runs the resolver
 * unlocked, then records the address or a failure flag under the mutex again. Dotted addresses are
 * parsed directly and never enter the cache.
 */
#include "session/host_cache.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <list>
#include <mutex>
#include <string>

#include "core/log.h"
#include "core/thread.h"
#include "kesl_rpc/network_socket.h"

namespace {

// One entry per host name. Once any lookup succeeds, has_address stays true, so a later failure or
// a running lookup still leaves the old address usable.
struct host_entry {
  std::string name;
  bool lookup_in_progress = false;
  bool last_lookup_failed = false;
  bool has_address = false;
  uint32_t address = 0;
};

// Null, empty and longer-than-max_host_length (127) names are rejected, so a 128-character name
// never gets an entry.
bool usable_host_name(const char* host) {
  return host && host[0] != '\0' && std::strlen(host) <= static_cast<std::size_t>(kesl_host_cache::max_host_length);
}

}  // namespace

// Shared by the cache and every refresh_job. Entries and the counter are touched only under mutex;
// resolve is set once in the constructor and afterwards only called.
struct kesl_host_cache::state {
  mutable std::mutex mutex;
  std::list<host_entry> entries;  // newest first; entries are never removed
  resolver resolve;
  // Counts refresh threads that have been started and have not yet finished.
  int refreshes_running = 0;

  // Exact-name linear search; the caller must hold mutex. The returned pointer stays valid because
  // std::list elements never move and entries are never erased.
  host_entry* find(const char* host) {
    for (host_entry& entry : entries)
      if (entry.name == host) return &entry;
    return nullptr;
  }

  void resolve_host(const char* host) {
    // Dotted addresses and unusable names return before any entry exists, so the cache holds only
    // real names.
    if (!usable_host_name(host) || kesl_parse_dotted_ipv4(host, nullptr)) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      host_entry* entry = find(host);
      if (entry && entry->lookup_in_progress) return;  // another resolution is running
      if (!entry) {
        // A new host's entry is created before the resolver runs, so a concurrent caller sees
        // lookup_in_progress and starts no second resolution.
        entries.emplace_front();
        entry = &entries.front();
        entry->name = host;
      }
      entry->lookup_in_progress = true;
    }
    check_socket_stack_startup();
    uint32_t found = 0;
    // The resolver runs without the lock, so other threads can read the cache while it waits.
    bool ok = resolve(host, &found);
    std::lock_guard<std::mutex> lock(mutex);
    // Found again rather than reusing the earlier pointer; it must exist, since entries are never
    // removed.
    host_entry* entry = find(host);
    entry->lookup_in_progress = false;
    if (ok) {
      entry->address = found;
      entry->has_address = true;
      entry->last_lookup_failed = false;
    } else {
      entry->last_lookup_failed = true;  // an older address stays usable
    }
  }
};

// Heap argument for one refresh thread: the shared_ptr keeps state alive, and the host string is
// its own copy, independent of the caller's pointer.
struct kesl_host_cache::refresh_job {
  std::shared_ptr<state> shared;
  std::string host;
};

kesl_host_cache& kesl_host_cache::instance() {
  // Never destroyed: lookup threads may still run while the process exits.
  static kesl_host_cache* cache = new kesl_host_cache;
  return *cache;
}

kesl_host_cache::kesl_host_cache(resolver resolve) : state_(std::make_shared<state>()) {
  // An empty resolver falls back to kesl_system_resolve_ipv4.
  state_->resolve = resolve ? std::move(resolve) : resolver(&kesl_system_resolve_ipv4);
}

// A running lookup thread keeps the shared state alive on its own.
kesl_host_cache::~kesl_host_cache() = default;

bool kesl_host_cache::lookup(const char* host, uint32_t* address) {
  if (cached_lookup(host, address)) {
    // Every hit on a name starts a refresh thread; that thread returns early if a resolution for
    // the host is already running.
    if (!kesl_parse_dotted_ipv4(host, nullptr)) start_background_refresh(host);
    return true;
  }
  // On a miss the caller waits for the resolver. If another resolution is already running, resolve
  // returns at once and the second cached_lookup fails unless an older address exists.
  resolve(host);
  return cached_lookup(host, address);
}

bool kesl_host_cache::cached_lookup(const char* host, uint32_t* address) {
  if (!host) return false;
  if (kesl_parse_dotted_ipv4(host, address)) return true;
  bool stale = false;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    host_entry* entry = state_->find(host);
    if (!entry) return false;
    // Example: a host once resolved, whose last refresh failed, has last_lookup_failed and
    // has_address both true, so its old address is returned, marked stale.
    if (entry->lookup_in_progress || entry->last_lookup_failed) {
      if (!entry->has_address) return false;
      stale = true;
    }
    if (address) *address = entry->address;
  }
  // The warning is logged after the lock is released.
  if (stale) library_code_notify("Warning in kesl_thread_create(), using cached DNS entry.", KESL_PWARN, KESL_MOD_THREADS);
  return true;
}

void kesl_host_cache::resolve(const char* host) { state_->resolve_host(host); }

bool kesl_host_cache::start_background_refresh(const char* host) {
  if (!usable_host_name(host) || kesl_parse_dotted_ipv4(host, nullptr)) return false;
  // On success the thread owns the job; on failure it is deleted below.
  auto* job = new refresh_job{state_, host};
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Raised before the thread starts, so refreshes_running never reads zero while a refresh
    // thread exists.
    ++state_->refreshes_running;
  }
  if (kesl_start_thread("dns lookup", &refresh_thread, job)) return true;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    --state_->refreshes_running;
  }
  delete job;
  return false;
}

void kesl_host_cache::refresh_thread(void* argument) {
  // The unique_ptr deletes the job when the thread finishes.
  std::unique_ptr<refresh_job> job(static_cast<refresh_job*>(argument));
  job->shared->resolve_host(job->host.c_str());
  std::lock_guard<std::mutex> lock(job->shared->mutex);
  --job->shared->refreshes_running;
}

int kesl_host_cache::refreshes_running() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->refreshes_running;
}

int kesl_host_cache::entry_count() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return static_cast<int>(state_->entries.size());
}

bool kesl_parse_dotted_ipv4(const char* host, uint32_t* address) {
  if (!host) return false;
  unsigned char bytes[4];
  int parts = 0;
  int digits_total = 0;
  int digits_in_part = 0;
  unsigned value = 0;
  for (const char* at = host;; ++at) {
    char c = *at;
    if (c >= '0' && c <= '9') {
      // Twelve digits is four parts of three digits each.
      if (++digits_total > 12) return false;
      ++digits_in_part;
      value = value * 10 + static_cast<unsigned>(c - '0');
      if (value > 255) return false;
    } else if (c == '.' || c == '\0') {
      if (digits_in_part == 0 || parts == 4) return false;
      bytes[parts++] = static_cast<unsigned char>(value);
      value = 0;
      digits_in_part = 0;
      if (c == '\0') break;
    } else {
      return false;
    }
  }
  if (parts != 4 || digits_total < 4) return false;
  // Bytes are copied in text order, the first number at the lowest address, which is network byte
  // order.
  if (address) std::memcpy(address, bytes, sizeof bytes);
  return true;
}

bool kesl_system_resolve_ipv4(const char* host, uint32_t* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Only IPv4 stream results are asked for; a getaddrinfo error or an empty list gives false.
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  bool ok = false;
  // The first AF_INET result with an address wins; s_addr is already in network byte order.
  for (addrinfo* at = found; at; at = at->ai_next) {
    if (at->ai_family != AF_INET || !at->ai_addr) continue;
    *address = reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr.s_addr;
    ok = true;
    break;
  }
  // The list is freed whether or not an address was found.
  freeaddrinfo(found);
  return ok;
}
