/*
 * Runs the shutdown countdown: the handler sets it to 20, each tick lowers it by one, and the exit
 * request and the forced end fire at fixed values.
 */
#include "app/exit_countdown.h"

#include <cstdio>
#include <cstdlib>

#include "core/log.h"

kesl_exit_countdown::kesl_exit_countdown(requested_exit_function requested_exit, end_process_function end_process)
    : requested_exit_(std::move(requested_exit)), end_process_(std::move(end_process)) {}

void kesl_exit_countdown::system_shutdown_handler() {
  kesl_log_at(2, "kesl_mw system_shutdown_handler.\n");
  value_ = start_ticks;
}

void kesl_exit_countdown::tick() {
  if (value_ > 0) {
    kesl_log_at(2, "kesl_mw::shutdown flag %d.\n", value_);
    value_--;
    if (value_ == 0) {
      kesl_log_at(2, "kesl_mw::shutdown - exit forced.\n");
      if (end_process_) {
        end_process_(0);
      } else {
        kesl_end_process_now(0);
      }
    }
  }
  // Checked after the decrement, so the requested exit fires on the tick that lowers 2 to 1 (from
  // 20, the 19th tick) and the forced end comes on the next one.
  if (value_ == 1) {
    kesl_log_at(2, "kesl_mw::shutdown - requested exit\n");
    if (requested_exit_) requested_exit_();
  }
}

void kesl_end_process_now(int status) {
  std::fflush(nullptr);
  // _Exit runs no atexit handlers or destructors, so stdio is flushed explicitly first.
  std::_Exit(status);
}
