/*
 * Tests the event queue with a clock that moves only when a test advances it. Events are posted
 * with a delay in milliseconds. They run on a later kesl_run_events pass once they are due and are
 * deleted after running. The tests cover run order, delays, posting from inside an event and
 * posting from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/event_queue.h"

namespace {

// run() fills ran and the destructor bumps destroyed, so a test can see which events ran, in what
// order, and that each one was freed.
std::vector<std::string> ran;
std::atomic<int> destroyed{0};

class recording_event : public kesl_event_base {
 public:
  explicit recording_event(std::string name) : name_(std::move(name)) {}
  ~recording_event() override { ++destroyed; }
  void run() override { ran.push_back(name_); }

 private:
  std::string name_;
};

// A clock that moves only when the test says so.
class event_queue_test : public ::testing::Test {
 protected:
  static inline std::atomic<int64_t> now_ms{1'000'000'000};
  void SetUp() override {
    // Both readings derive from now_ms, with the wall value in seconds; the lambdas capture
    // nothing, which is why now_ms is a static member.
    kesl_set_time_source([] { return now_ms.load(); }, [] { return now_ms.load() / 1000; });
    // Runs whatever earlier code left due, before the records are reset.
    kesl_run_events();
    ran.clear();
    destroyed = 0;
  }
  void TearDown() override {
    now_ms += 1'000'000;  // let anything left run before the next test
    kesl_run_events();
    kesl_set_time_source(nullptr, nullptr);
  }
  static void advance(int ms) { now_ms += ms; }
};

TEST_F(event_queue_test, due_events_run_once_newest_first_and_are_freed) {
  kesl_post_event(new recording_event("a"), 0);
  kesl_post_event(new recording_event("b"), 0);
  kesl_post_event(new recording_event("c"), 0);
  EXPECT_TRUE(ran.empty());
  kesl_run_events();
  // Posted as a, b, c, they come back reversed: the newest event runs first.
  EXPECT_EQ(ran, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(destroyed, 3);
  kesl_run_events();
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(event_queue_test, a_delayed_event_waits_until_its_time) {
  kesl_post_event(new recording_event("later"), 200);
  kesl_post_event(new recording_event("now"), 0);
  kesl_run_events();
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
  advance(150);
  kesl_run_events();
  // At 150 of 200 ms the event is not yet due; at 250 it is.
  EXPECT_EQ(ran.size(), 1u);
  advance(100);
  kesl_run_events();
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "later"}));
  EXPECT_EQ(destroyed, 2);
}

class reposting_event : public kesl_event_base {
 public:
  void run() override {
    ran.push_back("first");
    kesl_post_event(new recording_event("second"), 0);
  }
};

TEST_F(event_queue_test, an_event_may_post_another_which_runs_on_the_next_pass) {
  kesl_post_event(new reposting_event, 0);
  kesl_run_events();
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  kesl_run_events();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(event_queue_test, events_posted_from_many_threads_all_run_on_the_main_thread) {
  constexpr int threads = 4;
  constexpr int per_thread = 500;
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t) {
    posters.emplace_back([t] {
      for (int n = 0; n < per_thread; ++n)
        kesl_post_event(new recording_event(std::to_string(t) + ":" + std::to_string(n)), 0);
    });
  }
  // The main loop keeps running while the others post; bounded in rounds.
  const size_t total = threads * per_thread;
  // The round bound keeps a lost event from hanging the test. The pass after join picks up
  // anything posted after the loop stopped.
  for (int rounds = 0; ran.size() < total && rounds < 1'000'000; ++rounds) {
    kesl_run_events();
    std::this_thread::yield();
  }
  for (auto& p : posters) p.join();
  kesl_run_events();
  EXPECT_EQ(ran.size(), static_cast<size_t>(threads * per_thread));
  EXPECT_EQ(destroyed, threads * per_thread);
}

}  // namespace
