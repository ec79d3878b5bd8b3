#pragma once
// Keeps an exit countdown ticking after the main window, whose timer drove
// it, has gone: should the process still run when the countdown ends, it is
// ended then. The timer lives until the process ends.

#include <wx/timer.h>

#include "app/exit_countdown.h"

class kesl_exit_timer : public wxTimer {
 public:
  static kesl_exit_timer& instance();

  // Continues `countdown` from where it stands, one tick every `interval_ms`.
  void take_over(kesl_exit_countdown countdown, int interval_ms);
  const kesl_exit_countdown& countdown() const { return countdown_; }

  void Notify() override;

 private:
  kesl_exit_timer() = default;
  kesl_exit_countdown countdown_;
};
