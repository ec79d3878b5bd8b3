#pragma once
// Catch-up passes: a pass reads at most a bounded amount from each socket,
// so during a flood the main loop would otherwise take in one bound per
// timer period and sit idle in between. When a pass leaves input waiting,
// the next one is queued on the toolkit's main loop behind its input, its
// timers and its redraws, which run first, and comes as soon as those are
// done; it queues the next in turn as long as input keeps waiting. The
// timer's own passes, and with them the once-a-second work and the
// time-outs, which follow the clock, go on as before. Stops with the main
// window.

#include "app/component_list.h"

class kesl_main_loop;

class kesl_mw_catch_up_passes : public kesl_component {
 public:
  // Takes the loop's after-pass hook until stopped or destroyed.
  explicit kesl_mw_catch_up_passes(kesl_main_loop& loop);
  ~kesl_mw_catch_up_passes() override;
  kesl_mw_catch_up_passes(const kesl_mw_catch_up_passes&) = delete;
  kesl_mw_catch_up_passes& operator=(const kesl_mw_catch_up_passes&) = delete;

  void stop() override;
  long long passes_run() const { return passes_run_; }

 private:
  void after_pass();
  static int run(void* self);

  kesl_main_loop& loop_;
  unsigned source_ = 0;  // the queued pass, 0 for none
  bool stopped_ = false;
  long long passes_run_ = 0;
};
