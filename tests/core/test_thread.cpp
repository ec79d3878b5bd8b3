/*
 * Checks that the thread starter runs the given function with its argument on a new thread, that
 * the thread name is cut to 15 characters, and that a null function is refused.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "core/thread.h"

namespace {

// State shared between the test thread and the started thread, guarded by lock. finished is the
// condition the waiter checks.
struct handoff {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  std::string name;
  int value = 0;
};

void record_name(void* argument) {
  auto* h = static_cast<handoff*>(argument);
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  std::lock_guard<std::mutex> guard(h->lock);
  h->name = name;
  h->value = 42;
  h->finished = true;
  h->done.notify_one();
}

}  // namespace

TEST(thread, runs_the_function_with_its_argument_under_a_cut_name) {
  handoff h;
  ASSERT_TRUE(kesl_start_thread("kesl_file_playout_object decoder", record_name, &h));
  std::unique_lock<std::mutex> guard(h.lock);
  // The 10-second limit turns a thread that never runs into a failure instead of a hang.
  ASSERT_TRUE(h.done.wait_for(guard, std::chrono::seconds(10), [&h] { return h.finished; }));
  EXPECT_EQ(h.value, 42);
  // "kesl_file_playo" is the first 15 characters of the requested name.
  EXPECT_EQ(h.name, "kesl_file_playo");
}

TEST(thread, refuses_a_null_function) { EXPECT_FALSE(kesl_start_thread("nothing", nullptr, nullptr)); }
