#include "core/clock.h"

#include <time.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

int64_t system_tick_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t system_wall_seconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec);
}

// The millisecond clock follows the tick count but is anchored to the wall
// clock and drifts back towards it by 5 ms per call, so timestamps compare
// with wall time while never running backwards.
struct clock_state {
  std::mutex lock;
  std::function<int64_t()> tick_ms;
  std::function<int64_t()> wall_seconds;
  bool anchored = false;
  int64_t offset = 0;
  int64_t last_tick = 0;
  int64_t last_value = 0;

  int64_t tick() { return tick_ms ? tick_ms() : system_tick_ms(); }
  int64_t wall() { return wall_seconds ? wall_seconds() : system_wall_seconds(); }
};

clock_state& state() {
  static clock_state instance;
  return instance;
}

constexpr int64_t wrap_threshold = 2000000000;
constexpr int64_t drift_step_ms = 5;

}  // namespace

int64_t kesl_clock_ms() {
  clock_state& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  int64_t tick = s.tick();
  int64_t wall = s.wall();
  if (!s.anchored) {
    s.offset = wall * 1000 + 500 - tick;
    s.anchored = true;
    s.last_tick = tick;
    s.last_value = tick + s.offset;
  }
  // A 32-bit tick source wraps after 49.7 days; a 64-bit one never does.
  if (s.last_tick > wrap_threshold && tick < wrap_threshold) s.offset += int64_t{1} << 32;
  s.last_tick = tick;
  int64_t value = tick + s.offset;
  int64_t value_seconds = value / 1000;
  if (value_seconds > wall) {
    s.offset -= drift_step_ms;
  } else if (value_seconds < wall) {
    s.offset += drift_step_ms;
  }
  if (value < s.last_value) value = s.last_value;
  s.last_value = value;
  return value;
}

int64_t kesl_clock_seconds() { return kesl_clock_ms() / 1000; }

int64_t kesl_clock_us() { return kesl_clock_ms() * 1000; }

int64_t kesl_wall_seconds() {
  clock_state& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.wall();
}

void kesl_sleep_ms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void kesl_sleep_seconds(int seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

void kesl_set_time_source(std::function<int64_t()> tick_ms, std::function<int64_t()> wall_seconds) {
  clock_state& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.tick_ms = std::move(tick_ms);
  s.wall_seconds = std::move(wall_seconds);
  s.anchored = false;  // a new source starts a new anchor
  s.last_value = 0;
}

int64_t kesl_tick_ms() {
  clock_state& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.tick();
}
