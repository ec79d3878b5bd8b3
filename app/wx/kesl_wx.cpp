/*
 * Runs the start-up sequence and drives the tick timers from one repeating wxTimer. requested_ms_
 * holds the interval last asked for, and running_ms_ holds the one the timer runs at.
 * set_tick_interval and each tick bring the two together, so a tick callback may change or stop
 * the interval.
 */
#include "app/wx/kesl_wx.h"

#include "app/wx/startup_sequence.h"
#include "core/log.h"
#include "core/tick_timer.h"

kesl_wx::kesl_wx() : app_timer_(this, app_timer_id) {
  Bind(wxEVT_TIMER, &kesl_wx::on_app_timer, this, app_timer_id);
}

bool kesl_wx::OnInit() {
  requested_ms_ = 0;
  running_ms_ = 0;
  kesl_run_startup_sequence(argc, argv);
  app_timer_.SetOwner(this, app_timer_id);
  // The main window has normally asked for its interval by now.
  if (requested_ms_ > 0 && !app_timer_.IsRunning()) {
    running_ms_ = requested_ms_;
    app_timer_.Start(running_ms_, wxTIMER_CONTINUOUS);
  }
  return true;
}

int kesl_wx::OnExit() {
  app_timer_.Stop();
  kesl_log_at(2, "--------------------------- PROGRAM EXIT --------------------------\n");
  return wxApp::OnExit();
}

void kesl_wx::set_tick_interval(int ms) {
  requested_ms_ = ms;
  if (ms <= 0) {
    app_timer_.Stop();
    running_ms_ = 0;
    return;
  }
  // An unchanged interval leaves the running timer alone rather than restarting it.
  if (ms != running_ms_) {
    running_ms_ = ms;
    app_timer_.Start(ms, wxTIMER_CONTINUOUS);
  }
}

void kesl_wx::on_app_timer(wxTimerEvent&) {
  if (requested_ms_ <= 0) {
    running_ms_ = requested_ms_;
    app_timer_.Stop();
    return;
  }
  // Each tick passes the running interval as the elapsed time: at a 50 ms timer this is run(50).
  kesl_tick_timers().run(running_ms_);
  // A callback may have asked for another interval.
  if (requested_ms_ != running_ms_ && requested_ms_ > 0) {
    running_ms_ = requested_ms_;
    app_timer_.Start(running_ms_, wxTIMER_CONTINUOUS);
  }
}

void kesl_set_tick_interval(int ms) {
  if (auto* app = dynamic_cast<kesl_wx*>(wxTheApp)) app->set_tick_interval(ms);
}
