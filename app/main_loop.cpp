/*
 * Runs one pass of the client loop: stall bookkeeping, socket reads and input processing,
 * once-a-second work, posted events, socket writes and the after-pass hook, in that order. The
 * clock can be injected. The previous pass time and the last whole second carry over between
 * passes. server_main_startup seeds them, and check_stall seeds them on the first pass if it was
 * not called.
 */
#include "app/main_loop.h"

#include <algorithm>
#include <cstdio>

#include "app/pass_stats.h"
#include "core/clock.h"
#include "core/event_queue.h"
#include "core/log.h"

namespace {

// Whole seconds of a microsecond time, rounded down also for negative times.
int64_t whole_seconds(int64_t us) {
  int64_t seconds = us / 1000000;
  // Integer division truncates toward zero, so a negative remainder needs one less: -1500000 us
  // gives -2, not -1.
  if (us % 1000000 < 0) --seconds;
  return seconds;
}

}  // namespace

kesl_main_loop::kesl_main_loop(clock_function clock_us) : clock_(std::move(clock_us)) {}

int64_t kesl_main_loop::now_us() const { return clock_ ? clock_() : kesl_clock_us(); }

int kesl_main_loop::add_once_a_second_hook(std::function<void()> run) {
  // Ids start at 1 and only grow, so a removed id is never handed out again.
  int id = next_hook_id_++;
  hooks_.push_back(hook{id, std::move(run)});
  return id;
}

void kesl_main_loop::remove_once_a_second_hook(int id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const hook& h) { return h.id == id; }),
               hooks_.end());
}

bool kesl_main_loop::server_main_startup(const tls_init_function& tls_init) {
  int64_t now = now_us();
  // A missing tls_init counts as a failed start.
  if (!tls_init || !tls_init()) {
    library_code_notify("Boot failed, SSL startup is broken.", KESL_HARDFAIL, KESL_MOD_SERVER_MAIN);
    kesl_log_at(1, "Unable to start main server loop.  Exiting.\n");
    return false;
  }
  stats_ = kesl_main_loop_stall_statistics{};
  previous_pass_us_ = now;
  have_previous_pass_ = true;
  library_code_notify("Boot complete.  Entering main loop.", KESL_INFO, KESL_MOD_SERVER_MAIN);
  last_second_ = whole_seconds(now);
  return true;
}

void kesl_main_loop::check_stall(int64_t now) {
  if (!have_previous_pass_) {
    // A loop driven without start-up measures from its first pass.
    previous_pass_us_ = now;
    last_second_ = whole_seconds(now);
    have_previous_pass_ = true;
  }
  // The gap in seconds: passes 1,250,000 us apart give 1.25, which is logged and added to
  // stalled_seconds; a gap below -1 is logged but never counted as stalled.
  double gap = static_cast<double>(now - previous_pass_us_) / 1000000.0;
  if (gap > 1.0 || gap < -1.0) kesl_log("Main loop stall detected - %.3f seconds.\n", gap);
  // The first measured pass sets both extremes outright.
  if (stats_.passes == 0 || gap < stats_.smallest_gap) stats_.smallest_gap = gap;
  if (stats_.passes == 0 || gap > stats_.largest_gap) stats_.largest_gap = gap;
  stats_.total_gap += gap;
  stats_.passes++;
  if (gap > 1.0) stats_.stalled_seconds += gap;
  previous_pass_us_ = now;
}

void kesl_main_loop::once_a_second(int64_t current_second) {
  // Nothing runs until the whole second changes.
  if (current_second == last_second_) return;
  int64_t before = last_second_;
  if (sockets_ != nullptr) sockets_->once_a_second_all();
  // A hook may remove itself; walk a copy.
  std::vector<hook> hooks = hooks_;
  for (const hook& h : hooks) h.run();
  // Advances from the previous second instead of taking the current one, so a jump shows: going
  // from 100 to 103 reports a skip of 3 seconds, then resynchronises.
  last_second_ = before + 1;
  if (last_second_ != current_second) {
    // The work above ran once; the seconds in between are skipped, not caught up.
    char text[96];
    std::snprintf(text, sizeof text, "Server main loop lag detect - time skip of %d seconds.",
                  static_cast<int>(current_second - before));
    library_code_notify(text, KESL_INFO, KESL_MOD_SERVER_MAIN);
    last_second_ = current_second;
  }
}

void kesl_main_loop::main_loop_pass() {
  kesl_pass_stats_pass_started();
  int64_t now = now_us();
  check_stall(now);
  if (sockets_ != nullptr) {
    sockets_->read_all();
    sockets_->process_input_all();
  }
  once_a_second(whole_seconds(now));
  kesl_run_events();
  if (sockets_ != nullptr) sockets_->write_all();
  // Read after the writes, and false whenever no sockets are set.
  catch_up_wanted_ = sockets_ != nullptr && sockets_->more_input_waiting();
  kesl_pass_stats_pass_finished();
  if (after_pass_) after_pass_();
}

kesl_main_loop& kesl_the_main_loop() {
  static kesl_main_loop loop;
  return loop;
}
