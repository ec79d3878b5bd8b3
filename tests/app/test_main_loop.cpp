/*
 * Checks the main loop's pass order, its once-a-second step, its stall and time-skip reporting and
 * its start-up, all on a clock the test sets by hand in microseconds. Recording sockets and a
 * recording event append step names to a journal that points at the fixture's list. The
 * once-a-second work runs only when the whole second of the clock changes between passes.
 */
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"
#include "core/event_queue.h"

namespace {

// Points at the current fixture's step list during a test and is reset afterwards, so the
// recording classes can log without holding a fixture.
std::vector<std::string>* journal = nullptr;

class recording_sockets : public kesl_main_loop_sockets {
 public:
  void read_all() override { journal->push_back("read"); }
  void process_input_all() override { journal->push_back("process"); }
  void once_a_second_all() override {
    journal->push_back("second");
    seconds++;
  }
  void write_all() override { journal->push_back("write"); }
  // Lets a test ask for catch-up passes by claiming that more input waits.
  bool more_input_waiting() override { return more; }
  int seconds = 0;
  bool more = false;
};

class recording_event : public kesl_event_base {
 public:
  void run() override { journal->push_back("event"); }
};

// A main loop on a hand-driven clock, with recording sockets and a
// once-a-second hook, started as the application starts it.
class main_loop_test : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = &steps;
    loop.set_sockets(&sockets);
    loop.add_once_a_second_hook([this] { hook_runs++; });
    // Start-up runs with a TLS check that succeeds and records the current second, 10; the steps
    // it logs are cleared so each test sees only its own passes.
    ASSERT_TRUE(loop.server_main_startup([] { return true; }));
    steps.clear();
  }
  void TearDown() override { journal = nullptr; }

  void pass_at(int64_t us) {
    now_us = us;
    loop.main_loop_pass();
  }

  std::vector<std::string> steps;
  // 10.2 seconds, so the first later pass at 11.0 seconds crosses into a new second.
  int64_t now_us = 10'200'000;
  kesl_main_loop loop{[this] { return now_us; }};
  recording_sockets sockets;
  int hook_runs = 0;
};

}  // namespace

TEST_F(main_loop_test, a_pass_runs_its_steps_in_order) {
  kesl_post_event(new recording_event, 0);
  pass_at(11'000'000);
  // An event posted with no delay runs after the once-a-second step and before writing.
  EXPECT_EQ(steps, (std::vector<std::string>{"read", "process", "second", "event", "write"}));
  EXPECT_EQ(hook_runs, 1);
}

TEST_F(main_loop_test, catch_up_passes_are_wanted_while_input_waits_and_the_seconds_still_follow_the_clock) {
  std::vector<bool> seen;
  loop.set_after_pass_hook([&] { seen.push_back(loop.catch_up_wanted()); });
  sockets.more = true;
  pass_at(10'300'000);
  // Passes within second 10 do no once-a-second work, however often catch-up asks for them.
  pass_at(10'300'200);  // catch-up passes, well within the second
  pass_at(10'300'400);
  EXPECT_EQ(hook_runs, 0);
  EXPECT_EQ(sockets.seconds, 0);
  sockets.more = false;
  pass_at(11'000'100);
  EXPECT_FALSE(loop.catch_up_wanted());
  // The after-pass hook reads the flag the pass has just left, so the last entry is false once no
  // input waits.
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false})) << "the hook sees what the pass left";
  EXPECT_EQ(hook_runs, 1);
  EXPECT_EQ(sockets.seconds, 1);
  // An empty function removes the after-pass hook, so the next pass adds nothing to seen.
  loop.set_after_pass_hook({});
  pass_at(11'000'200);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(main_loop_test, within_the_same_second_there_is_no_once_a_second_work) {
  pass_at(10'220'000);
  pass_at(10'999'999);
  // Without a second boundary a pass is only read, process and write.
  EXPECT_EQ(steps, (std::vector<std::string>{"read", "process", "write", "read", "process", "write"}));
  EXPECT_EQ(hook_runs, 0);
}

TEST_F(main_loop_test, a_gap_of_exactly_one_second_is_not_a_stall_but_one_more_millisecond_is) {
  log_capture log(0);  // the stall line ignores the debug level
  // The gap from 10.2 to 11.2 seconds is exactly 1.000 second and is not reported.
  pass_at(11'200'000);
  EXPECT_FALSE(log.contains("stall"));
  // From 11.2 to 12.201 seconds the gap is 1.001 seconds, just over the limit.
  pass_at(12'201'000);
  EXPECT_TRUE(log.contains("Main loop stall detected - 1.001 seconds.\n"));
  EXPECT_EQ(log.count("stall"), 1);

  const kesl_main_loop_stall_statistics& stats = loop.stall_statistics();
  // Both gaps count as passes; only the second one adds to the stalled time.
  EXPECT_EQ(stats.passes, 2);
  EXPECT_DOUBLE_EQ(stats.smallest_gap, 1.0);
  EXPECT_DOUBLE_EQ(stats.largest_gap, 1.001);
  EXPECT_DOUBLE_EQ(stats.stalled_seconds, 1.001);
}

TEST_F(main_loop_test, after_a_long_gap_the_once_a_second_work_runs_once_and_the_skip_is_reported) {
  log_capture log(3);  // info notifications print at level 3
  // From second 10 to second 15 is a skip of 5; the socket and hook work still runs once, not once
  // per missed second.
  pass_at(15'300'000);
  EXPECT_EQ(sockets.seconds, 1);
  EXPECT_EQ(hook_runs, 1);
  EXPECT_EQ(loop.last_whole_second(), 15);
  EXPECT_TRUE(log.contains("kesl_server_main.info Server main loop lag detect - time skip of 5 seconds.\n"));

  pass_at(16'000'000);  // the next second is ordinary again
  EXPECT_EQ(sockets.seconds, 2);
  EXPECT_EQ(log.count("lag detect"), 1);
}

TEST_F(main_loop_test, a_clock_jumping_back_reports_a_negative_stall_and_a_negative_skip) {
  log_capture log(3);
  // From 10.2 back to 7.7 seconds the gap is -2.5 seconds, and second 10 back to 7 is a skip of
  // -3; a changed second still runs the work once.
  pass_at(7'700'000);
  EXPECT_TRUE(log.contains("Main loop stall detected - -2.500 seconds.\n"));
  EXPECT_EQ(sockets.seconds, 1);
  EXPECT_EQ(hook_runs, 1);
  EXPECT_TRUE(log.contains("time skip of -3 seconds."));
  EXPECT_EQ(loop.last_whole_second(), 7);

  // Second 7 is now the current one, so this pass at 7.72 seconds runs no once-a-second work.
  pass_at(7'720'000);  // and the loop carries on from the new time
  EXPECT_EQ(sockets.seconds, 1);
  EXPECT_EQ(log.count("stall"), 1);
}

TEST_F(main_loop_test, a_removed_hook_no_longer_runs) {
  int other_runs = 0;
  int id = loop.add_once_a_second_hook([&] { other_runs++; });
  pass_at(11'000'000);
  loop.remove_once_a_second_hook(id);
  pass_at(12'000'000);
  EXPECT_EQ(other_runs, 1);
  // The fixture's own hook keeps running at each new second after the other is removed.
  EXPECT_EQ(hook_runs, 2);
}

TEST(main_loop_startup, announces_the_boot_and_remembers_the_current_second) {
  log_capture log(3);
  kesl_main_loop loop([] { return int64_t{42'500'000}; });
  ASSERT_TRUE(loop.server_main_startup([] { return true; }));
  // A clock of 42.5 seconds gives a whole second of 42.
  EXPECT_EQ(loop.last_whole_second(), 42);
  EXPECT_TRUE(log.contains("kesl_server_main.info Boot complete.  Entering main loop.\n"));
  // No sockets are set on this loop, and the pass still runs without a stall report.
  loop.main_loop_pass();  // no sockets registered yet: nothing to do, no stall
  EXPECT_FALSE(log.contains("stall"));
}

TEST(main_loop_startup, a_broken_tls_library_stops_the_start) {
  log_capture log(1);
  kesl_main_loop loop([] { return int64_t{1'000'000}; });
  // A failing TLS check makes start-up return false after logging both failure lines.
  EXPECT_FALSE(loop.server_main_startup([] { return false; }));
  EXPECT_TRUE(log.contains("kesl_server_main.hardfail Boot failed, SSL startup is broken.\n"));
  EXPECT_TRUE(log.contains("Unable to start main server loop.  Exiting.\n"));
  EXPECT_FALSE(log.contains("Boot complete"));
}
