/*
 * Checks the speech feed, which collects game lines during a pass and speaks them at flush through
 * a recording port. The fixture starts the port and enables a feed with limits {5, 2}. A pass of
 * up to five lines is said line by line. A larger flood is held until a pass brings nothing more;
 * then come one cancel and a single utterance giving the count skipped and the newest two lines.
 * Further tests cover held passes, reader mode, hidden input, typing, switching off and losing the
 * service.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/recording_speech_port.h"
#include "speech/speech_feed.h"

namespace {

using lines = std::vector<std::string>;

class speech_feed_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(port.start());
    feed.set_enabled(true);
  }
  void add(int count, const char* prefix = "line ") {
    for (int k = 1; k <= count; ++k) feed.add_line(prefix + std::to_string(k), kesl_speech_source::ansi);
  }

  kesl_recording_speech_port port;
  // Five lines per pass are spoken as they are; with 6 lines the newest 2 are kept and 6 - 2 = 4
  // are reported skipped, and with 1,000 it is 998.
  kesl_speech_feed feed{port, kesl_speech_feed_limits{5, 2}};
};

TEST_F(speech_feed_test, lines_are_spoken_in_order_as_text_at_the_flush_without_codes) {
  feed.add_line("\x1b[1m\x1b[33mWelcome\x1b[0m, traveller.", kesl_speech_source::ansi);
  feed.add_line("~Gchat~O: hi", kesl_speech_source::tilde);
  EXPECT_TRUE(port.log().empty());  // nothing before the pass ends
  EXPECT_EQ("", feed.flush());
  EXPECT_EQ((lines{"say text Welcome, traveller.", "say text chat: hi"}), port.log());
  EXPECT_EQ("", feed.flush());  // a pass without text says nothing
  EXPECT_EQ(2u, port.log().size());
}

TEST_F(speech_feed_test, floods_are_cut_to_the_newest_lines_after_the_count_of_those_skipped) {
  struct flood_case {
    int lines_in_pass;
    std::vector<std::string> spoken;
    int cancels;
  };
  const std::vector<flood_case> cases = {
      {5, {"line 1", "line 2", "line 3", "line 4", "line 5"}, 0},  // at the limit: all of it
      {6, {"4 lines skipped.\nline 5\nline 6"}, 1},
      {1000, {"998 lines skipped.\nline 999\nline 1000"}, 1},
  };
  for (const flood_case& c : cases) {
    port.clear();
    add(c.lines_in_pass);
    feed.flush();
    feed.flush();  // the next pass brought nothing more: a flood is over
    EXPECT_EQ(c.spoken, port.spoken_texts()) << c.lines_in_pass;
    EXPECT_EQ(c.cancels, port.cancels()) << c.lines_in_pass;  // a flood first stops what is queued
    EXPECT_EQ(0u, feed.pending_lines());
  }
}

// A flood can span passes: 10 lines and then 3 are all held, leaving 13 pending. The empty pass
// then speaks 13 - 2 = 11 skipped plus the last two.
TEST_F(speech_feed_test, a_flood_over_many_passes_is_spoken_once_when_it_is_over) {
  add(10);
  EXPECT_EQ("", feed.flush());
  EXPECT_TRUE(port.log().empty());  // still arriving, for all the feed knows
  add(3, "more ");
  feed.flush();
  EXPECT_TRUE(port.log().empty());
  EXPECT_EQ(13u, feed.pending_lines());
  feed.flush();  // a pass without text: the flood is over
  EXPECT_EQ((lines{"cancel", "say text 11 lines skipped.\nmore 2\nmore 3"}), port.log());
  EXPECT_EQ(0u, feed.pending_lines());
  port.clear();
  add(2, "after ");  // a few lines after it are spoken at once again
  feed.flush();
  EXPECT_EQ((lines{"after 1", "after 2"}), port.spoken_texts());
}

TEST_F(speech_feed_test, a_flood_that_does_not_end_is_still_spoken_after_the_held_passes) {
  // The third limit lets a flood that never ends be spoken after three held passes. Four passes of
  // 10 give 40 lines, so 38 are skipped. The fifth pass starts a new count, and its 10 lines are
  // spoken at the next empty flush as 8 skipped.
  kesl_speech_feed held{port, kesl_speech_feed_limits{5, 2, 3}};
  held.set_enabled(true);
  int line = 0;
  auto pass = [&] {
    for (int k = 0; k < 10; ++k) held.add_line("line " + std::to_string(++line), kesl_speech_source::plain);
    held.flush();
  };
  for (int k = 0; k < 3; ++k) pass();
  EXPECT_TRUE(port.log().empty());
  pass();  // the fourth pass of the flood: held over three, now spoken
  EXPECT_EQ((lines{"38 lines skipped.\nline 39\nline 40"}), port.spoken_texts());
  port.clear();
  pass();  // and the count starts again
  EXPECT_TRUE(port.log().empty());
  held.flush();
  EXPECT_EQ((lines{"8 lines skipped.\nline 49\nline 50"}), port.spoken_texts());
}

TEST_F(speech_feed_test, reader_mode_drops_decoration_but_it_still_counts_towards_a_flood) {
  feed.set_reader_mode(true);
  feed.add_line("-----", kesl_speech_source::ansi);
  feed.add_line("A room", kesl_speech_source::ansi);
  feed.flush();
  EXPECT_EQ((lines{"A room"}), port.spoken_texts());

  port.clear();
  // Decoration still counts towards the limit: "=====1" to "=====5" plus "the end" make 6 lines,
  // over the limit of 5, so 4 are skipped. Reader mode shortens "=====5" to "=5".
  add(5, "=====");
  feed.add_line("the end", kesl_speech_source::ansi);
  feed.flush();
  feed.flush();
  EXPECT_EQ((lines{"4 lines skipped.\n=5\nthe end"}), port.spoken_texts());
}

TEST_F(speech_feed_test, hidden_input_is_neither_spoken_nor_counted) {
  // The third argument marks hidden input; that line is not collected, so only one line is
  // pending.
  feed.add_line("hunter2", kesl_speech_source::plain, true);
  feed.add_line("Password accepted.", kesl_speech_source::ansi);
  EXPECT_EQ(1u, feed.pending_lines());
  feed.flush();
  EXPECT_EQ((lines{"Password accepted."}), port.spoken_texts());
}

TEST_F(speech_feed_test, typing_cuts_the_queue_only_when_the_setting_says_so) {
  // Cutting on typing is on by default, giving one cancel; once switched off, typing cancels
  // nothing more.
  feed.command_typed();
  EXPECT_EQ(1, port.cancels());
  feed.set_cut_on_typing(false);
  feed.command_typed();
  EXPECT_EQ(1, port.cancels());
}

TEST_F(speech_feed_test, switched_off_it_collects_nothing_and_drops_what_it_had) {
  add(10);
  feed.flush();  // a flood held back
  add(3);
  // Switching off drops the held flood and the 3 lines after it. Lines added and typing while off
  // leave nothing pending and send no cancel.
  feed.set_enabled(false);
  add(3);
  feed.command_typed();
  EXPECT_EQ(0u, feed.pending_lines());
  feed.set_enabled(true);
  feed.flush();
  EXPECT_TRUE(port.log().empty());
}

TEST_F(speech_feed_test, a_service_lost_while_speaking_gives_one_notice_and_stops_the_pass) {
  // The port drops at the first SPEAK, so flush returns the lost notice once, nothing is recorded
  // as spoken and the port stops running. Later passes return an empty string.
  port.drop_at_next_speak();
  add(3);
  EXPECT_EQ(kesl_speech_lost_notice, feed.flush());
  EXPECT_TRUE(port.spoken().empty());
  EXPECT_FALSE(port.running());
  add(3);
  EXPECT_EQ("", feed.flush());  // said once only
  EXPECT_TRUE(port.spoken().empty());
}

}  // namespace
