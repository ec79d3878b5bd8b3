/*
 * request marks a change as pending and then either saves at once or schedules one deferred check.
 * That check saves, or schedules itself again, until the interval has passed. saved records the
 * time of every save, including those made through save_now. Deferred calls hold only a weak
 * reference to self_, so they do nothing once the throttle is gone.
 */
#include "config/save_throttle.h"

#include <utility>

#include "core/clock.h"
#include "core/event_queue.h"

namespace {

class scheduled_call : public kesl_event_base {
 public:
  explicit scheduled_call(std::function<void()> run) : run_(std::move(run)) {}
  void run() override { run_(); }

 private:
  std::function<void()> run_;
};

// The default scheduler, used when no schedule function was injected.
void post_to_event_queue(int delay_ms, std::function<void()> run) {
  kesl_post_event(new scheduled_call(std::move(run)), delay_ms);
}

}  // namespace

kesl_save_throttle::kesl_save_throttle(save_function save, int interval_ms)
    : save_(std::move(save)), interval_ms_(interval_ms), self_(std::make_shared<kesl_save_throttle*>(this)) {}

void kesl_save_throttle::set_timing(clock_function clock, schedule_function schedule) {
  clock_ = std::move(clock);
  schedule_ = std::move(schedule);
}

int64_t kesl_save_throttle::now() const { return clock_ ? clock_() : kesl_clock_ms(); }

void kesl_save_throttle::request() {
  pending_ = true;
  const int64_t since = now() - last_save_ms_;
  // A clock that went backwards counts as a passed interval.
  if (!saved_before_ || since >= interval_ms_ || since < 0) {
    save_now();
    return;
  }
  // Example: interval 1000, last save at 200, request at 700: since is 500, so a check is
  // scheduled 500 ms later.
  schedule_after(interval_ms_ - since);
}

void kesl_save_throttle::saved() {
  pending_ = false;
  saved_before_ = true;
  last_save_ms_ = now();
}

void kesl_save_throttle::flush() {
  if (pending_) save_now();
}

void kesl_save_throttle::save_now() {
  // The time is recorded before save_ runs, so a request made from inside the save finds a fresh
  // interval and is held.
  saved();
  if (save_) save_();
}

void kesl_save_throttle::run_scheduled() {
  // Cleared first so that the reschedule below can post again; if saved() ran meanwhile, nothing
  // is pending and the check ends.
  scheduled_ = false;
  if (!pending_) return;
  const int64_t since = now() - last_save_ms_;
  if (since >= interval_ms_ || since < 0) save_now();
  else schedule_after(interval_ms_ - since);
}

void kesl_save_throttle::schedule_after(int64_t delay_ms) {
  // At most one deferred check is outstanding; later requests only set pending_, and that one
  // check saves them all.
  if (scheduled_) return;
  scheduled_ = true;
  std::weak_ptr<kesl_save_throttle*> target = self_;
  auto run = [target] {
    if (auto alive = target.lock()) (*alive)->run_scheduled();
  };
  // The delay lies between 1 and interval_ms_, so narrowing to int keeps it.
  const int delay = static_cast<int>(delay_ms);
  if (schedule_) schedule_(delay, std::move(run));
  else post_to_event_queue(delay, std::move(run));
}
