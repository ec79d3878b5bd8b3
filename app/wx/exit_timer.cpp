#include "app/wx/exit_timer.h"

kesl_exit_timer& kesl_exit_timer::instance() {
  // Never destroyed: it must outlast the application object and every window.
  static kesl_exit_timer* timer = new kesl_exit_timer;
  return *timer;
}

void kesl_exit_timer::take_over(kesl_exit_countdown countdown, int interval_ms) {
  countdown_ = std::move(countdown);
  // Whatever asked for the orderly exit has gone with the window.
  countdown_.set_requested_exit({});
  Start(interval_ms, wxTIMER_CONTINUOUS);
}

void kesl_exit_timer::Notify() {
  countdown_.tick();
  if (countdown_.value() == 0) Stop();
}
