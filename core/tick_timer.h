#pragma once
// UI tick timers: light-weight periodic callbacks for widget animation (colour
// flashes, drag scrolling, blinking frames). They are not toolkit timers; one
// service owns them all and is driven by a single application timer, which
// hands it the interval that has passed.
//
// A timer started with a period fires at the first tick after the start and
// then once per period; with a repeat limit of N it fires N times and stops.
// A timer may be started, stopped or deleted from inside any callback.

#include <list>
#include <unordered_set>
#include <vector>

struct tick_timer;
using tick_timer_callback = void (*)(void* user_data, tick_timer* timer);

struct tick_timer {
  int period_ms = 200;
  int accumulated_ms = 0;
  int fire_count = -1;  // raised by one before each call, so 0 in the first call
  int repeat_limit = 0;  // 0: unlimited
  bool stopped = true;
  bool deleted = false;
  tick_timer_callback callback = nullptr;
  void* user_data = nullptr;

 private:
  friend class kesl_tick_timer_service;
  enum class place { known, starting, active };
  place where = place::known;
};

class kesl_tick_timer_service {
 public:
  kesl_tick_timer_service() = default;
  ~kesl_tick_timer_service();  // frees every timer it still holds
  kesl_tick_timer_service(const kesl_tick_timer_service&) = delete;
  kesl_tick_timer_service& operator=(const kesl_tick_timer_service&) = delete;

  // A stopped timer with period 200 ms; the service owns it until deleted.
  tick_timer* create(tick_timer_callback callback, void* user_data);
  // Runs the timer `limit` times (0: forever) every `period_ms`. Restarting a
  // running timer only resets its values. Returns false for a deleted timer.
  bool start(tick_timer* timer, int limit, int period_ms);
  bool start(tick_timer* timer, int period_ms);
  // The timer stops calling back at once and leaves the active list at the next tick.
  void stop(tick_timer* timer);
  // Frees an idle timer at once; a running one is freed by the next tick.
  // The pointer must not be used afterwards.
  void destroy(tick_timer* timer);

  // One tick of the application timer, `interval_ms` after the previous one.
  void run(int interval_ms);

  int active_count() const { return static_cast<int>(active_.size()); }
  int timer_count() const { return static_cast<int>(all_.size()); }

 private:
  void free_timer(tick_timer* timer);

  std::unordered_set<tick_timer*> all_;
  std::vector<tick_timer*> starting_;
  std::list<tick_timer*> active_;
};

// The process-wide service that the application timer drives.
kesl_tick_timer_service& kesl_tick_timers();
