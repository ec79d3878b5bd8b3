/*
 * Checks the tick-driven timer service. Timers are created stopped, fire on the first tick after a
 * start and then once per period, and leave the active list when their repeat limit is reached. A
 * timer destroyed inside its own callback is freed on the next tick, while an idle timer is freed
 * at once. Each test drives the service with run_ticks, 20 ms per tick.
 */
#include "core/tick_timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every callback call: the timer's fire_count and the tick it happened on. It can also
// destroy its own timer on a chosen call.
struct recorder {
  kesl_tick_timer_service* service = nullptr;
  std::vector<int> fire_counts;  // fire_count seen by each call
  std::vector<int> ticks;        // tick number of each call
  int tick = 0;
  int delete_at_call = -1;       // deletes its own timer in this call (1-based)
};

void record(void* user_data, tick_timer* timer) {
  auto* r = static_cast<recorder*>(user_data);
  r->fire_counts.push_back(timer->fire_count);
  r->ticks.push_back(r->tick);
  // The check runs after recording, so the deleting call is itself counted.
  if (static_cast<int>(r->fire_counts.size()) == r->delete_at_call) r->service->destroy(timer);
}

void run_ticks(kesl_tick_timer_service& service, recorder& r, int count, int interval_ms = 20) {
  for (int i = 0; i < count; i++) {
    // The tick counter is raised before run, so the first run is tick 1.
    r.tick++;
    service.run(interval_ms);
  }
}

}  // namespace

TEST(tick_timer, a_new_timer_is_stopped_with_a_200_ms_period) {
  kesl_tick_timer_service service;
  recorder r;
  tick_timer* timer = service.create(record, &r);
  EXPECT_EQ(timer->period_ms, 200);
  EXPECT_EQ(timer->fire_count, -1);
  EXPECT_EQ(timer->repeat_limit, 0);
  EXPECT_TRUE(timer->stopped);
  // Twenty ticks pass and a timer that was never started makes no call.
  run_ticks(service, r, 20);
  EXPECT_TRUE(r.fire_counts.empty());
}

TEST(tick_timer, fires_at_the_first_tick_after_the_start_and_then_once_per_period) {
  kesl_tick_timer_service service;
  recorder r;
  r.service = &service;
  tick_timer* timer = service.create(record, &r);
  // With a 60 ms period and 20 ms ticks, calls land on ticks 1, 4, 7 and 10, with fire_count 0 to
  // 3.
  service.start(timer, 60);
  run_ticks(service, r, 10);
  EXPECT_EQ(r.ticks, (std::vector<int>{1, 4, 7, 10}));
  EXPECT_EQ(r.fire_counts, (std::vector<int>{0, 1, 2, 3}));
}

TEST(tick_timer, a_limit_of_n_fires_n_times_then_leaves_the_active_list) {
  kesl_tick_timer_service service;
  recorder r;
  tick_timer* timer = service.create(record, &r);
  // Twenty fires 200 ms apart need ticks 1 to 191 (1+19×10), well inside 400 ticks.
  service.start(timer, 20, 200);  // the flash: 20 fires at 200 ms
  run_ticks(service, r, 400);
  ASSERT_EQ(r.fire_counts.size(), 20u);
  EXPECT_EQ(r.fire_counts.back(), 19);
  EXPECT_TRUE(timer->stopped);
  EXPECT_EQ(service.active_count(), 0);
  EXPECT_EQ(service.timer_count(), 1);  // stopped, not freed

  // Restarting adds two fires at 20 ms, giving 22 calls in all.
  service.start(timer, 2, 20);  // a stopped timer can run again
  run_ticks(service, r, 10);
  EXPECT_EQ(r.fire_counts.size(), 22u);
}

TEST(tick_timer, deleting_from_its_own_callback_stops_it_and_frees_it_at_the_next_tick) {
  kesl_tick_timer_service service;
  recorder r;
  r.service = &service;
  r.delete_at_call = 2;
  tick_timer* timer = service.create(record, &r);
  service.start(timer, 20);
  run_ticks(service, r, 2);
  EXPECT_EQ(r.fire_counts.size(), 2u);
  // After the second call destroys the timer, it is still counted until the next tick frees it.
  EXPECT_EQ(service.timer_count(), 1);  // marked, still held
  run_ticks(service, r, 10);
  EXPECT_EQ(r.fire_counts.size(), 2u);
  EXPECT_EQ(service.timer_count(), 0);
  EXPECT_EQ(service.active_count(), 0);
}

TEST(tick_timer, deleting_a_timer_that_was_never_started_frees_it_at_once) {
  kesl_tick_timer_service service;
  tick_timer* timer = service.create(nullptr, nullptr);
  EXPECT_EQ(service.timer_count(), 1);
  service.destroy(timer);
  EXPECT_EQ(service.timer_count(), 0);
}

TEST(tick_timer, a_timer_deleted_before_its_first_tick_never_fires) {
  kesl_tick_timer_service service;
  recorder r;
  tick_timer* timer = service.create(record, &r);
  service.start(timer, 20);
  service.destroy(timer);
  // Once destroyed, a timer can no longer be started, even though it never ran.
  EXPECT_FALSE(service.start(timer, 20));  // a deleted timer cannot be revived
  run_ticks(service, r, 5);
  EXPECT_TRUE(r.fire_counts.empty());
  EXPECT_EQ(service.timer_count(), 0);
}

TEST(tick_timer, a_stopped_timer_returns_to_idle_and_can_then_be_freed_at_once) {
  kesl_tick_timer_service service;
  recorder r;
  tick_timer* timer = service.create(record, &r);
  service.start(timer, 20);
  run_ticks(service, r, 3);
  // Three fires happen before the stop, and the next three ticks add none.
  service.stop(timer);
  run_ticks(service, r, 3);
  EXPECT_EQ(r.fire_counts.size(), 3u);
  EXPECT_EQ(service.active_count(), 0);
  service.destroy(timer);
  EXPECT_EQ(service.timer_count(), 0);
}

TEST(tick_timer, restarting_a_running_timer_resets_it_without_linking_it_twice) {
  kesl_tick_timer_service service;
  recorder r;
  tick_timer* timer = service.create(record, &r);
  service.start(timer, 20);
  service.start(timer, 20);  // still on the start list
  run_ticks(service, r, 2);
  // Restarting an active timer resets fire_count to 0. With the limit of 3, the calls read 0, 1,
  // then 0, 1, 2, and the timer ends inactive.
  service.start(timer, 3, 20);  // already active
  run_ticks(service, r, 10);
  EXPECT_EQ(service.active_count(), 0);
  ASSERT_EQ(r.fire_counts.size(), 5u);  // two, then three more from a fresh count
  EXPECT_EQ(r.fire_counts, (std::vector<int>{0, 1, 0, 1, 2}));
}

TEST(tick_timer, every_active_timer_is_served_in_one_tick) {
  kesl_tick_timer_service service;
  recorder a, b;
  // The 20 ms timer fires every tick (4 times). The 40 ms timer fires every other tick, on ticks 1
  // and 3.
  service.start(service.create(record, &a), 20);
  service.start(service.create(record, &b), 40);
  run_ticks(service, a, 4);
  EXPECT_EQ(a.fire_counts.size(), 4u);
  EXPECT_EQ(b.fire_counts.size(), 2u);
}
