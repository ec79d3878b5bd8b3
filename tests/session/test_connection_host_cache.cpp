// The host-name cache behind the game connection: dotted addresses, the
// first lookup waiting for the resolver, later lookups answered at once and
// refreshed by a "dns lookup" thread, failures, and one resolution per host.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "connection_fixtures.h"
#include "session/host_cache.h"

namespace {

// Converts dotted text to the 32-bit network-order value that inet_pton writes, so expected
// addresses compare directly with what the cache returns; `parsed` is zero-initialised, so text
// inet_pton rejects gives 0.
uint32_t address_of(const char* dotted) {
  in_addr parsed{};
  inet_pton(AF_INET, dotted, &parsed);
  return parsed.s_addr;
}

// Waits (at most two seconds) until no background refresh runs.
bool wait_for_refreshes(const kesl_host_cache& cache) {
  // Polls 400 times at 5 ms intervals, about two seconds, and returns false on timeout so callers
  // can ASSERT on it instead of hanging.
  for (int i = 0; i < 400; ++i) {
    if (cache.refreshes_running() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A resolver the test steers: answers from `answer` (0 = failure), counts its
// calls, and can be held at its start until released.
struct scripted_resolver {
  std::mutex mutex;
  std::condition_variable changed;
  // Counts every call, including calls still held at the start, so a test can tell whether a
  // resolution began at all.
  std::atomic<int> calls{0};
  // Number of calls currently parked in the hold wait; tests poll it to know that a refresh thread
  // has reached the resolver.
  std::atomic<int> waiting{0};
  std::atomic<uint32_t> answer{0};
  // Guarded by `mutex`, unlike the atomics, because the condition variable's predicate reads it.
  bool held = false;

  kesl_host_cache::resolver function() {
    // The lambda captures `this`, so the resolver must outlive the cache; each test declares it
    // before the cache, which makes the cache be destroyed first.
    return [this](const char*, uint32_t* out) {
      ++calls;
      {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        // The five-second cap keeps a test that never releases from hanging forever. The predicate
        // also returns at once when release came before the wait.
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return !held; });
        --waiting;
      }
      // `answer` is read only after the hold ends, so a value set while the call was held is the
      // one returned; the refresh test relies on this.
      uint32_t value = answer;
      if (value == 0) return false;
      *out = value;
      return true;
    };
  }
  void hold() {
    std::lock_guard<std::mutex> lock(mutex);
    held = true;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      held = false;
    }
    // Notified after the lock is dropped; the predicate rechecks `held` under the lock in any
    // case.
    changed.notify_all();
  }
  // Waits up to about two seconds until exactly `n` calls are parked in the hold.
  bool wait_until_waiting(int n) {
    for (int i = 0; i < 400; ++i) {
      if (waiting == n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

// The rows fix the accepted shape: exactly four decimal parts from 0 to 255, each one to three
// digits with leading zeros allowed. "0001" has four digits and fails, and no sign, space or
// trailing character is accepted.
TEST(ConnectionHostCache, RecognisesDottedAddressesByTheirShape) {
  struct row {
    const char* text;
    bool dotted;
  };
  const row rows[] = {
      {"10.0.0.1", true},          {"255.255.255.255", true},  {"0.0.0.0", true},
      {"001.002.003.004", true},   {"127.000.000.001", true},  {"256.0.0.1", false},
      {"1.2.3.256", false},        {"1.2.3", false},           {"1.2.3.4.5", false},
      {"1..2.3", false},           {".1.2.3", false},          {"1.2.3.", false},
      {"1.2.3.4a", false},         {" 1.2.3.4", false},        {"1.2.3.-4", false},
      {"", false},                 {"localhost", false},       {"0001.002.003.004", false},
      {"99999999999999999999.1.1.1", false},
  };
  // A null output pointer is accepted here, so the parser can be used to check shape alone.
  for (const row& r : rows) EXPECT_EQ(kesl_parse_dotted_ipv4(r.text, nullptr), r.dotted) << r.text;
  EXPECT_FALSE(kesl_parse_dotted_ipv4(nullptr, nullptr));

  uint32_t address = 0;
  ASSERT_TRUE(kesl_parse_dotted_ipv4("10.20.30.40", &address));
  EXPECT_EQ(address, address_of("10.20.30.40"));
  ASSERT_TRUE(kesl_parse_dotted_ipv4("001.002.003.004", &address));
  EXPECT_EQ(address, address_of("1.2.3.4"));
}

// A dotted address is answered by parsing alone: no resolver call, no cache entry, no refresh
// thread.
TEST(ConnectionHostCache, DottedAddressNeverTouchesTheCacheOrTheResolver) {
  scripted_resolver resolver;
  kesl_host_cache cache(resolver.function());
  uint32_t address = 0;
  ASSERT_TRUE(cache.lookup("10.0.0.1", &address));
  EXPECT_EQ(address, address_of("10.0.0.1"));
  EXPECT_EQ(resolver.calls, 0);
  EXPECT_EQ(cache.entry_count(), 0);
  EXPECT_EQ(cache.refreshes_running(), 0);
}

TEST(ConnectionHostCache, FirstLookupWaitsLaterOnesAnswerAtOnceAndRefresh) {
  scripted_resolver resolver;
  resolver.answer = address_of("192.0.2.7");
  kesl_host_cache cache(resolver.function());

  uint32_t address = 0;
  // cached_lookup only reports what the cache holds and never resolves, so it fails before the
  // first lookup.
  EXPECT_FALSE(cache.cached_lookup("game.example", &address));
  ASSERT_TRUE(cache.lookup("game.example", &address));
  EXPECT_EQ(address, address_of("192.0.2.7"));
  // The first lookup of a host resolves synchronously: one call, and no refresh thread is left
  // running afterwards.
  EXPECT_EQ(resolver.calls, 1);
  EXPECT_EQ(cache.refreshes_running(), 0);

  // The second lookup answers from the cache while the refresh is held back.
  resolver.hold();
  resolver.answer = address_of("192.0.2.8");
  address = 0;
  // With an entry present, lookup returns the stored address at once and starts a background
  // refresh. The held resolver shows that the answer did not wait for it.
  ASSERT_TRUE(cache.lookup("game.example", &address));
  EXPECT_EQ(address, address_of("192.0.2.7"));
  // The test waits until the refresh thread is inside the resolver before checking the running
  // count, or the count could still read 0.
  ASSERT_TRUE(resolver.wait_until_waiting(1));
  EXPECT_EQ(cache.refreshes_running(), 1);
  resolver.release();
  ASSERT_TRUE(wait_for_refreshes(cache));
  // The total of two is the synchronous first lookup plus the one refresh.
  EXPECT_EQ(resolver.calls, 2);

  ASSERT_TRUE(cache.cached_lookup("game.example", &address));
  EXPECT_EQ(address, address_of("192.0.2.8"));
  // The refresh replaces the entry in place instead of adding a second one.
  EXPECT_EQ(cache.entry_count(), 1);
}

TEST(ConnectionHostCache, UnknownHostFailsAndIsAskedAgainNextTime) {
  scripted_resolver resolver;
  kesl_host_cache cache(resolver.function());
  uint32_t address = 0;
  // A failed resolution stores nothing, so the next lookup calls the resolver again (two calls)
  // and starts no refresh.
  EXPECT_FALSE(cache.lookup("nowhere.example", &address));
  EXPECT_FALSE(cache.lookup("nowhere.example", &address));
  EXPECT_EQ(resolver.calls, 2);
  EXPECT_EQ(cache.refreshes_running(), 0);

  resolver.answer = address_of("192.0.2.9");
  ASSERT_TRUE(cache.lookup("nowhere.example", &address));
  EXPECT_EQ(address, address_of("192.0.2.9"));
}

TEST(ConnectionHostCache, FailedOrRunningRefreshKeepsTheOlderAddressWithAWarning) {
  scripted_resolver resolver;
  resolver.answer = address_of("192.0.2.10");
  kesl_host_cache cache(resolver.function());
  uint32_t address = 0;
  ASSERT_TRUE(cache.lookup("game.example", &address));

  log_capture log(1);
  resolver.answer = 0;
  resolver.hold();
  // Returns true once the refresh is started, independent of whether the resolution later
  // succeeds.
  ASSERT_TRUE(cache.start_background_refresh("game.example"));
  ASSERT_TRUE(resolver.wait_until_waiting(1));
  // While it runs: the older address, with the warning.
  ASSERT_TRUE(cache.cached_lookup("game.example", &address));
  EXPECT_EQ(address, address_of("192.0.2.10"));
  EXPECT_EQ(log.count("kesl_threads.pwarn Warning in kesl_thread_create(), using cached DNS entry."), 1);
  resolver.release();
  ASSERT_TRUE(wait_for_refreshes(cache));

  // After it failed: still the older address, still the warning.
  address = 0;
  ASSERT_TRUE(cache.cached_lookup("game.example", &address));
  EXPECT_EQ(address, address_of("192.0.2.10"));
  // The count is cumulative over the capture, so 2 means one more warning since the
  // running-refresh check; a failed refresh keeps the old address.
  EXPECT_EQ(log.count("using cached DNS entry."), 2);
}

TEST(ConnectionHostCache, OnlyOneResolutionOfAHostRunsAtATime) {
  scripted_resolver resolver;
  resolver.answer = address_of("192.0.2.11");
  kesl_host_cache cache(resolver.function());
  resolver.hold();
  ASSERT_TRUE(cache.start_background_refresh("game.example"));
  ASSERT_TRUE(resolver.wait_until_waiting(1));

  // A second refresh and a direct resolution find the first one running.
  ASSERT_TRUE(cache.start_background_refresh("game.example"));
  cache.resolve("game.example");
  // Gives any wrongly started extra refresh up to half a second to appear before the count is
  // checked.
  for (int i = 0; i < 100 && cache.refreshes_running() > 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(cache.refreshes_running(), 1);
  EXPECT_EQ(resolver.calls, 1);
  // A host without any address yet gives no answer while it is being looked up.
  uint32_t address = 0;
  EXPECT_FALSE(cache.cached_lookup("game.example", &address));

  resolver.release();
  ASSERT_TRUE(wait_for_refreshes(cache));
  // Still one call after release: neither the second refresh nor the direct resolve queued a later
  // resolution.
  EXPECT_EQ(resolver.calls, 1);
  ASSERT_TRUE(cache.cached_lookup("game.example", &address));
  EXPECT_EQ(address, address_of("192.0.2.11"));
}

TEST(ConnectionHostCache, EmptyMissingAndOverlongHostsAreNotLookedUp) {
  scripted_resolver resolver;
  resolver.answer = address_of("192.0.2.12");
  kesl_host_cache cache(resolver.function());
  uint32_t address = 0;
  EXPECT_FALSE(cache.lookup(nullptr, &address));
  EXPECT_FALSE(cache.lookup("", &address));
  std::string longest(kesl_host_cache::max_host_length, 'a');
  std::string too_long(kesl_host_cache::max_host_length + 1, 'a');
  // Names over max_host_length are rejected before the resolver is called, as are null and empty
  // names.
  EXPECT_FALSE(cache.lookup(too_long.c_str(), &address));
  EXPECT_EQ(resolver.calls, 0);
  EXPECT_TRUE(cache.lookup(longest.c_str(), &address));
  EXPECT_EQ(resolver.calls, 1);
  // Waits so that no refresh is still running when the resolver and cache go out of scope.
  ASSERT_TRUE(wait_for_refreshes(cache));
}

TEST(ConnectionHostCache, SystemResolverFindsLocalhost) {
  uint32_t address = 0;
  ASSERT_TRUE(kesl_system_resolve_ipv4("localhost", &address));
  EXPECT_EQ(address, address_of("127.0.0.1"));
  // The ".invalid" top-level name is reserved and never resolves, so the system resolver must fail
  // on it.
  EXPECT_FALSE(kesl_system_resolve_ipv4("no-such-host.invalid", &address));
}

}  // namespace
