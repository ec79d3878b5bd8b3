#pragma once
// The client's main loop: one non-blocking pass every 20 ms, driven by the
// main window's timer. A pass reads the clock and watches for stalls, polls
// and services the sockets, does the once-a-second work, runs posted events
// and flushes what the sockets have queued. No step may block.

#include <cstdint>
#include <functional>
#include <vector>

#include "kesl_rpc/main_loop_sockets.h"

// Gaps between passes, kept for inspection in a debugger or a test; never shown.
struct kesl_main_loop_stall_statistics {
  double smallest_gap = 0.0;
  double largest_gap = 0.0;
  double total_gap = 0.0;
  long long passes = 0;
  double stalled_seconds = 0.0;  // sum of the gaps longer than a second
};

class kesl_main_loop {
 public:
  using clock_function = std::function<int64_t()>;  // microseconds
  using tls_init_function = std::function<bool()>;

  // By default the process clock is used; tests inject their own.
  explicit kesl_main_loop(clock_function clock_us = {});

  void set_sockets(kesl_main_loop_sockets* sockets) { sockets_ = sockets; }
  kesl_main_loop_sockets* sockets() const { return sockets_; }

  // Extra work for the once-a-second step (the audio layer's release of
  // finished sound objects). Returns an id for remove_once_a_second_hook.
  int add_once_a_second_hook(std::function<void()> hook);
  void remove_once_a_second_hook(int id);

  // Prepares the loop: takes the time, initialises the TLS library through
  // `tls_init`, resets the stall statistics and remembers the current second.
  // Returns false (after logging why) when TLS cannot be initialised; the
  // caller then ends the process.
  bool server_main_startup(const tls_init_function& tls_init);

  void main_loop_pass();
  // Whether the last pass left input waiting that its reads could not take
  // (each read is bounded): the next pass should then come as soon as the
  // window has painted and handled its input, not a timer period later.
  // The once-a-second step and the events follow the clock, however often
  // passes come.
  bool catch_up_wanted() const { return catch_up_wanted_; }
  // Runs at the end of every pass (null: nothing); whoever drives the loop
  // arranges catch-up passes through it.
  void set_after_pass_hook(std::function<void()> hook) { after_pass_ = std::move(hook); }

  const kesl_main_loop_stall_statistics& stall_statistics() const { return stats_; }
  int64_t last_whole_second() const { return last_second_; }

 private:
  int64_t now_us() const;
  void check_stall(int64_t now);
  void once_a_second(int64_t current_second);

  struct hook {
    int id;
    std::function<void()> run;
  };

  clock_function clock_;
  kesl_main_loop_sockets* sockets_ = nullptr;
  std::vector<hook> hooks_;
  int next_hook_id_ = 1;
  kesl_main_loop_stall_statistics stats_;
  int64_t previous_pass_us_ = 0;
  bool have_previous_pass_ = false;
  int64_t last_second_ = 0;
  bool catch_up_wanted_ = false;
  std::function<void()> after_pass_;
};

// The process-wide loop that the main window drives.
kesl_main_loop& kesl_the_main_loop();
