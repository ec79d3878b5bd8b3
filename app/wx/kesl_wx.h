#pragma once
// The application object: runs the start-up sequence and owns the timer that
// drives the UI tick timers of the custom widgets.

#include <wx/app.h>
#include <wx/timer.h>

class kesl_wx : public wxApp {
 public:
  static constexpr int app_timer_id = 1;

  kesl_wx();

  bool OnInit() override;
  int OnExit() override;

  // 0 stops the tick timers; another value (re)starts them at that interval.
  void set_tick_interval(int ms);
  int requested_tick_interval() const { return requested_ms_; }
  int running_tick_interval() const { return running_ms_; }
  wxTimer& app_timer() { return app_timer_; }

 private:
  void on_app_timer(wxTimerEvent& event);

  wxTimer app_timer_;
  int requested_ms_ = 0;
  int running_ms_ = 0;
};

// Sets the tick interval of the running application, when it is a kesl_wx.
void kesl_set_tick_interval(int ms);
