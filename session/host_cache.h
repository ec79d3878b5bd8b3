#pragma once
// Host names of the game server turned into IPv4 addresses, with a small
// cache so that a reconnect does not wait for the system resolver: a host
// that was found once is answered from the cache at once while a "dns lookup"
// thread refreshes it in the background. Only the first lookup of a host
// blocks its caller for as long as the resolver takes.
//
// The cache is shared between the GUI thread and the lookup threads and is
// touched only under its mutex; the resolver itself runs outside it. At most
// one resolution per host runs at a time.
//
// Addresses are IPv4 in network byte order, as sockets take them.

#include <cstdint>
#include <functional>
#include <memory>

class kesl_host_cache {
 public:
  // Longest host name kept; longer names are not looked up at all.
  static constexpr int max_host_length = 127;

  // Asks the system for one IPv4 address of a host; true when one was found.
  using resolver = std::function<bool(const char* host, uint32_t* address)>;

  // The process-wide cache that the game connection uses (system resolver).
  static kesl_host_cache& instance();

  // Test seam: a resolver of the test's own. Empty: the system resolver.
  explicit kesl_host_cache(resolver resolve = {});
  ~kesl_host_cache();
  kesl_host_cache(const kesl_host_cache&) = delete;
  kesl_host_cache& operator=(const kesl_host_cache&) = delete;

  // The address to connect to: a dotted address converted directly; a cached
  // address at once (refreshed in the background); otherwise the resolver's
  // answer, waited for. False when the host cannot be looked up.
  bool lookup(const char* host, uint32_t* address);

  // The cache alone, never the resolver. A host whose lookup is running or
  // last failed still gives its older address, if it ever had one.
  bool cached_lookup(const char* host, uint32_t* address);

  // Resolves the host now, on the calling thread, and records the outcome.
  // Does nothing for a dotted address, an empty or too long host, or a host
  // whose resolution is already running elsewhere.
  void resolve(const char* host);

  // Starts a "dns lookup" thread that resolves the host; true when started.
  bool start_background_refresh(const char* host);

  // Background resolutions started and not yet finished.
  int refreshes_running() const;
  // Number of hosts in the cache.
  int entry_count() const;

 private:
  struct state;
  struct refresh_job;
  static void refresh_thread(void* argument);

  std::shared_ptr<state> state_;
};

// Whether the host is written as a dotted IPv4 address: four decimal numbers
// of at most 255 joined by three dots, 4 to 12 digits in all, nothing else.
// When it is and `address` is given, the address in network byte order.
bool kesl_parse_dotted_ipv4(const char* host, uint32_t* address);

// The system resolver (IPv4 only).
bool kesl_system_resolve_ipv4(const char* host, uint32_t* address);
