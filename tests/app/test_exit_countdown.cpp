/*
 * Checks the countdown that ends the program after a shutdown request. The shutdown sets the count
 * to 20 and each tick lowers it by one. One tick before the end the window-closing callback runs
 * once, and on the last tick the process-ending callback runs with status 0. Without a shutdown,
 * ticks do nothing.
 */
#include "app/exit_countdown.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/log_capture.h"

namespace {

// Records on which tick the window was destroyed and the process ended.
struct exit_recorder {
  int tick = 0;
  std::vector<int> requested_exits;
  std::vector<int> ends;
  std::vector<int> statuses;
  // The first callback requests the window's exit and the second ends the process with a status.
  // Both record the tick they ran on.
  kesl_exit_countdown countdown{[this] { requested_exits.push_back(tick); },
                                [this](int status) {
                                  ends.push_back(tick);
                                  statuses.push_back(status);
                                }};
  void run_ticks(int n) {
    for (int i = 0; i < n; i++) {
      // The counter rises before each tick, so the first tick is numbered 1.
      tick++;
      countdown.tick();
    }
  }
};

}  // namespace

TEST(exit_countdown, without_a_shutdown_ticks_do_nothing) {
  exit_recorder r;
  r.run_ticks(100);
  EXPECT_EQ(r.countdown.value(), 0);
  EXPECT_TRUE(r.requested_exits.empty());
  EXPECT_TRUE(r.ends.empty());
}

TEST(exit_countdown, destroys_the_window_at_tick_19_and_forces_the_end_at_tick_20) {
  log_capture log(2);
  exit_recorder r;
  r.countdown.system_shutdown_handler();
  EXPECT_EQ(r.countdown.value(), 20);
  // Counting down from 20, the window exit comes on tick 19 and the forced end on tick 20. The
  // five extra ticks trigger neither callback again.
  r.run_ticks(25);
  EXPECT_EQ(r.requested_exits, (std::vector<int>{19}));
  EXPECT_EQ(r.ends, (std::vector<int>{20}));
  EXPECT_EQ(r.statuses, (std::vector<int>{0}));

  EXPECT_TRUE(log.contains("kesl_mw system_shutdown_handler.\n"));
  EXPECT_TRUE(log.contains("kesl_mw::shutdown flag 20.\n"));
  EXPECT_TRUE(log.contains("kesl_mw::shutdown flag 1.\n"));
  // The log shows values from 20 down to 1, but never 0.
  EXPECT_FALSE(log.contains("kesl_mw::shutdown flag 0."));
  EXPECT_EQ(log.count("kesl_mw::shutdown - requested exit\n"), 1);
  EXPECT_EQ(log.count("kesl_mw::shutdown - exit forced.\n"), 1);
}

TEST(exit_countdown, a_second_shutdown_restarts_the_countdown_at_20) {
  exit_recorder r;
  r.countdown.system_shutdown_handler();
  r.run_ticks(10);
  EXPECT_EQ(r.countdown.value(), 10);
  // A repeated shutdown resets the count to 20. The exits then come 19 and 20 ticks after it:
  // ticks 29 and 30, not 19 and 20.
  r.countdown.system_shutdown_handler();
  EXPECT_EQ(r.countdown.value(), 20);
  r.run_ticks(30);
  EXPECT_EQ(r.requested_exits, (std::vector<int>{29}));
  EXPECT_EQ(r.ends, (std::vector<int>{30}));
}
