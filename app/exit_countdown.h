#pragma once
// The orderly exit. Shutting down starts a countdown of 20 main-window ticks
// so that what the last commands queued still reaches the server; at the
// next-to-last tick the window saves and destroys itself, and should the
// process still run one tick later it is ended at once.

#include <functional>

class kesl_exit_countdown {
 public:
  static constexpr int start_ticks = 20;

  using requested_exit_function = std::function<void()>;
  using end_process_function = std::function<void(int status)>;

  // By default the process ends through std::_Exit after flushing stdio.
  kesl_exit_countdown(requested_exit_function requested_exit = {}, end_process_function end_process = {});

  void set_requested_exit(requested_exit_function requested_exit) { requested_exit_ = std::move(requested_exit); }
  void set_end_process(end_process_function end_process) { end_process_ = std::move(end_process); }

  // system_shutdown_handler: (re)starts the countdown at 20.
  void system_shutdown_handler();
  // The exit step of one main-window tick.
  void tick();

  int value() const { return value_; }

 private:
  requested_exit_function requested_exit_;
  end_process_function end_process_;
  int value_ = 0;
};

// Ends the process at once with `status`, without running destructors.
[[noreturn]] void kesl_end_process_now(int status);
