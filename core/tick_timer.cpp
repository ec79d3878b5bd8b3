/*
 * Owns every timer in all_ and moves each between three places: known (idle), starting (queued by
 * start) and active (checked by each run). start and destroy on a queued or active timer only set
 * values or flags, and run applies them at a tick. Because of this, a callback may start, stop or
 * destroy any timer, its own included, without disturbing the list being walked. A timer is freed
 * by destroy when idle, by run when flagged deleted, or by the destructor.
 */
#include "core/tick_timer.h"

kesl_tick_timer_service::~kesl_tick_timer_service() {
  for (tick_timer* timer : all_) delete timer;
}

tick_timer* kesl_tick_timer_service::create(tick_timer_callback callback, void* user_data) {
  auto* timer = new tick_timer;
  timer->callback = callback;
  timer->user_data = user_data;
  all_.insert(timer);
  return timer;
}

bool kesl_tick_timer_service::start(tick_timer* timer, int limit, int period_ms) {
  if (timer == nullptr || timer->deleted) return false;
  timer->repeat_limit = limit;
  timer->period_ms = period_ms;
  // accumulated_ms begins at one full period, so the first run after start fires at once.
  // fire_count begins at -1, so it is 0 in that first call.
  timer->accumulated_ms = period_ms;
  timer->fire_count = -1;
  timer->stopped = false;
  // A timer already on the start or active list keeps its place there, so it
  // is never linked twice.
  if (timer->where == tick_timer::place::known) {
    timer->where = tick_timer::place::starting;
    starting_.push_back(timer);
  }
  return true;
}

bool kesl_tick_timer_service::start(tick_timer* timer, int period_ms) {
  return start(timer, 0, period_ms);
}

void kesl_tick_timer_service::stop(tick_timer* timer) {
  if (timer != nullptr) timer->stopped = true;
}

void kesl_tick_timer_service::destroy(tick_timer* timer) {
  if (timer == nullptr || timer->deleted) return;
  // An idle timer is on no list and can be freed now. A queued or active one is only flagged,
  // because freeing it here would leave a pointer in a list, and run frees it later.
  if (timer->where == tick_timer::place::known) {
    free_timer(timer);
  } else {
    timer->deleted = true;
  }
}

void kesl_tick_timer_service::free_timer(tick_timer* timer) {
  all_.erase(timer);
  delete timer;
}

void kesl_tick_timer_service::run(int interval_ms) {
  std::vector<tick_timer*> starting;
  // Taking the queue empties starting_. Starts made by callbacks later in this run wait for the
  // next tick.
  starting.swap(starting_);
  for (tick_timer* timer : starting) {
    if (timer->deleted) {
      free_timer(timer);
    } else if (timer->stopped) {
      timer->where = tick_timer::place::known;
    } else {
      timer->where = tick_timer::place::active;
      // New timers go to the front, so they are checked in this same tick.
      active_.push_front(timer);
    }
  }

  for (auto it = active_.begin(); it != active_.end();) {
    tick_timer* timer = *it;
    if (timer->deleted) {
      it = active_.erase(it);
      free_timer(timer);
      continue;
    }
    if (timer->stopped) {
      it = active_.erase(it);
      timer->where = tick_timer::place::known;
      continue;
    }
    // At most one call is made per tick. With period 200 and ticks of 50, accumulated_ms goes 200
    // (fires, drops to 0, then 50), 100, 150, 200, and the fifth tick fires again.
    if (timer->accumulated_ms >= timer->period_ms) {
      timer->fire_count++;
      timer->accumulated_ms -= timer->period_ms;
      if (timer->callback != nullptr) timer->callback(timer->user_data, timer);
      // fire_count is already the zero-based number of this call, so limit 3 stops the timer after
      // the calls numbered 0, 1 and 2. It leaves the active list at the next tick.
      if (timer->repeat_limit > 0 && timer->repeat_limit == timer->fire_count + 1) timer->stopped = true;
    }
    timer->accumulated_ms += interval_ms;
    ++it;
  }
}

kesl_tick_timer_service& kesl_tick_timers() {
  // The function-local static is built on first use and destroyed at exit, freeing any timers
  // left.
  static kesl_tick_timer_service service;
  return service;
}
