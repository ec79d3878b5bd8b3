/*
 * Drives the clock functions from a fake time source whose tick counts milliseconds and whose wall
 * value counts seconds. The tests check where readings are anchored, how they drift toward the
 * wall clock, and how they resist a tick that goes back or wraps at 32 bits. A last test checks
 * that readings stay monotonic on real time across threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/clock.h"

namespace {

struct fake_time {
  int64_t tick = 1000;
  int64_t wall = 1700000000;
};

class clock_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambdas read time_ through this, so a test changes the time just by assigning to the
    // fields. TearDown clears them before the fixture, and time_ with it, is destroyed.
    kesl_set_time_source([this] { return time_.tick; }, [this] { return time_.wall; });
  }
  void TearDown() override { kesl_set_time_source(nullptr, nullptr); }
  fake_time time_;
};

}  // namespace

TEST_F(clock_test, first_reading_is_anchored_half_a_second_into_the_wall_second) {
  EXPECT_EQ(kesl_clock_ms(), 1700000000500);
  time_.tick += 250;
  EXPECT_EQ(kesl_clock_ms(), 1700000000750);
  EXPECT_EQ(kesl_clock_seconds(), 1700000000);
  EXPECT_EQ(kesl_clock_us(), 1700000000750000);
}

TEST_F(clock_test, drifts_towards_the_wall_clock_five_ms_per_reading) {
  EXPECT_EQ(kesl_clock_ms(), 1700000000500);
  time_.wall += 2;  // the wall clock jumped ahead
  int64_t first = kesl_clock_ms();
  int64_t second = kesl_clock_ms();
  int64_t third = kesl_clock_ms();
  EXPECT_EQ(second - first, 5);
  EXPECT_EQ(third - second, 5);

  time_.wall -= 4;  // now behind: the clock slows down but never goes back
  int64_t before = kesl_clock_ms();
  for (int i = 0; i < 10; ++i) EXPECT_GE(kesl_clock_ms(), before);
  time_.tick += 1000;
  // The ten readings in the loop and this one each hold back 5 ms. Those taken while the tick
  // stood still are not shown as a step back; they come out of the 1000 ms the tick then gains,
  // leaving 1000 - 55.
  EXPECT_EQ(kesl_clock_ms(), before + 1000 - 10 * 5 - 5);
}

TEST_F(clock_test, never_runs_backwards_when_the_tick_does) {
  int64_t start = kesl_clock_ms();
  time_.tick -= 300;
  EXPECT_EQ(kesl_clock_ms(), start);
  time_.tick += 400;
  EXPECT_EQ(kesl_clock_ms(), start + 100);
}

TEST_F(clock_test, a_wrapping_32_bit_tick_keeps_counting) {
  time_.tick = 4294967000;
  int64_t start = kesl_clock_ms();
  // 2^32 is 4294967296, so the tick ran 296 ms up to the wrap and 200 ms after it: 496.
  time_.tick = 200;  // wrapped after 496 ms
  EXPECT_EQ(kesl_clock_ms(), start + 496);
}

TEST(system_clock, is_near_wall_time_and_safe_from_several_threads) {
  int64_t wall = kesl_wall_seconds();
  EXPECT_LE(std::llabs(kesl_clock_seconds() - wall), 2);
  std::atomic<bool> backwards{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&backwards] {
      int64_t last = kesl_clock_ms();
      for (int i = 0; i < 20000; ++i) {
        int64_t now = kesl_clock_ms();
        if (now < last) backwards = true;
        last = now;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(backwards);
  int64_t before = kesl_clock_ms();
  kesl_sleep_ms(20);
  EXPECT_GE(kesl_clock_ms() - before, 15);
}
