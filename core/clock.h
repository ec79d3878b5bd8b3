#pragma once
// Process clocks. The millisecond clock is wall-clock anchored and never runs
// backwards; it is guarded for use from several threads. Tests may replace the
// time source.

#include <cstdint>
#include <functional>

int64_t kesl_clock_ms();
int64_t kesl_clock_seconds();
int64_t kesl_clock_us();
int64_t kesl_wall_seconds();  // CLOCK_REALTIME
void kesl_sleep_ms(int ms);
void kesl_sleep_seconds(int seconds);

// Test seam: a replacement for the raw monotonic tick count (milliseconds) and
// the wall clock (seconds). Pass empty functions to restore the system clocks.
void kesl_set_time_source(std::function<int64_t()> tick_ms, std::function<int64_t()> wall_seconds);
// The raw monotonic tick count in milliseconds (or the test source).
int64_t kesl_tick_ms();
