// The main loop's timing recorder: passes and game text in, the summary the
// flood benchmark reads out, and when the file is written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/pass_stats.h"

namespace {

// Returns a fresh path that names no file. mkstemp reserves a unique name, and the file is closed
// and removed at once, so read_file gives an empty string until the stats write there.
std::string temp_path() {
  char name[] = "/tmp/pass_stats_test.XXXXXX";
  int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  std::remove(name);
  return name;
}

// A missing file leaves the stream unopened, so nothing is inserted and the result is an empty
// string, which the tests take as "not written".
std::string read_file(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Opens and closes one pass of the given length. Times in these tests are microseconds, as the
// summary's _us fields read them.
void pass(kesl_pass_stats& stats, int64_t start, int64_t duration) {
  stats.pass_started(start);
  stats.pass_finished(start + duration);
}

}  // namespace

// The window runs from the first store's start (101000) to the last store's end (201000): 0.1 s
// with 5 newlines, so 50 lines a second. The three passes overlapping it are clipped to it for
// busy time: 2000 of the first and 16000 of the third. The 65000 gap matches 185000 minus 120000.
// Passes outside the window count only toward passes and longest_pass_us.
TEST(PassStats, SummaryCoversTheTextWindowOnly) {
  kesl_pass_stats stats("/nonexistent/never-written");
  pass(stats, 0, 50000);  // long, but before any text
  stats.pass_started(100000);
  stats.game_text_stored(101000, 102000, "one\ntwo\nthr", 11);
  stats.pass_finished(103000);
  stats.pass_started(120000);
  stats.game_text_stored(121000, 125000, "ee\nfour\n", 8);
  stats.pass_finished(145000);  // 25 ms: over the mark
  stats.pass_started(185000);
  stats.game_text_stored(185500, 201000, "five\n", 5);
  stats.pass_finished(201500);
  pass(stats, 300000, 40000);  // long, after the text

  kesl_pass_summary s = stats.summary();
  EXPECT_EQ(s.passes, 5);
  EXPECT_EQ(s.longest_pass_us, 50000);
  EXPECT_EQ(s.text_lines, 5);
  EXPECT_EQ(s.text_bytes, 24);
  EXPECT_EQ(s.first_text_us, 101000);
  EXPECT_EQ(s.last_text_us, 201000);
  EXPECT_DOUBLE_EQ(s.text_seconds, 0.1);
  EXPECT_DOUBLE_EQ(s.lines_per_second, 50.0);
  EXPECT_EQ(s.window_passes, 3);
  EXPECT_EQ(s.window_longest_pass_us, 25000);
  EXPECT_EQ(s.window_longest_gap_us, 65000);
  EXPECT_EQ(s.window_passes_over_20ms, 1);
  EXPECT_EQ(s.window_busy_us, 2000 + 25000 + 16000) << "only the part inside the text window";
  EXPECT_EQ(s.window_most_lines_in_a_pass, 2);

  ASSERT_EQ(stats.passes().size(), 5u);
  // Lines are counted per pass by newlines. The "thr" fragment adds none to pass 1, and the "ee\n"
  // that finishes it counts in pass 2.
  EXPECT_EQ(stats.passes()[1].text_lines, 2);
  EXPECT_EQ(stats.passes()[2].text_lines, 2);
  EXPECT_EQ(stats.passes()[3].text_lines, 1);
}

TEST(PassStats, WithoutTextThereIsNoWindowOrRate) {
  kesl_pass_stats stats("/nonexistent/never-written");
  pass(stats, 0, 3000);
  // Text stored with no pass open and no bytes counts as neither a pass nor text. The second
  // finish has no open pass, so passes stays at 1 and the rate reads 0.0.
  stats.game_text_stored(4000, 5000, "", 0);
  stats.pass_finished(9000);  // no pass open: ignored
  kesl_pass_summary s = stats.summary();
  EXPECT_EQ(s.passes, 1);
  EXPECT_EQ(s.longest_pass_us, 3000);
  EXPECT_EQ(s.text_lines, 0);
  EXPECT_EQ(s.lines_per_second, 0.0);
  EXPECT_EQ(s.window_passes, 0);
}

// The first text ends at 200. The pass at 900000 ends under a second later, so nothing is written
// yet. The pass starting at 1000200 is a full second past that text, and its file holds the record
// "pass 0 300 2" (start, finish, lines).
TEST(PassStats, FileIsWrittenOnceTheTextHasBeenQuietForASecondAndAgainAfterLaterText) {
  std::string path = temp_path();
  kesl_pass_stats stats(path);
  stats.pass_started(0);
  stats.game_text_stored(100, 200, "a\nb\n", 4);
  stats.pass_finished(300);
  pass(stats, 20000, 100);
  pass(stats, 900000, 100);
  EXPECT_EQ(read_file(path), "") << "written while the text was still coming";

  pass(stats, 1000200, 100);
  std::string first = read_file(path);
  EXPECT_NE(first.find("text_lines 2\n"), std::string::npos) << first;
  EXPECT_NE(first.find("pass 0 300 2\n"), std::string::npos) << first;
  std::remove(path.c_str());

  // After a write, passes alone do not write the file again until new text arrives.
  pass(stats, 2500000, 100);
  EXPECT_EQ(read_file(path), "") << "written again with nothing new";

  stats.pass_started(3000000);
  stats.game_text_stored(3000010, 3000020, "c\n", 2);
  stats.pass_finished(3000030);
  // The new text ends at 3000020, and this pass starts over a second later, so the file is written
  // again; "passes 7" shows that this pass is counted in it.
  pass(stats, 4000100, 100);
  std::string second = read_file(path);
  EXPECT_NE(second.find("text_lines 3\n"), std::string::npos) << second;
  EXPECT_NE(second.find("passes 7\n"), std::string::npos) << second;
  std::remove(path.c_str());
}

// Repaints count only between the first store's start (1000) and the last store's end (101100).
// The stretches are 1000–31000, 31000–41000 and 41000–101100, so the longest, 60100, runs up to
// the window's end.
TEST(PassStats, RepaintsCountWithinTheTextWindowAndTheLongestStretchWithoutOneIncludesItsEnds) {
  kesl_pass_stats stats("/nonexistent/never-written");
  stats.repainted(500);  // before the text: not counted
  stats.pass_started(1000);
  stats.game_text_stored(1000, 1100, "a\n", 2);
  stats.pass_finished(1200);
  stats.repainted(31000);
  stats.repainted(41000);
  stats.command_sent(42000);
  stats.pass_started(101000);
  stats.game_text_stored(101000, 101100, "b\n", 2);
  stats.pass_finished(101200);
  stats.repainted(200000);  // after it: not counted
  const kesl_pass_summary s = stats.summary();
  EXPECT_EQ(s.window_repaints, 2);
  EXPECT_EQ(s.window_longest_repaint_gap_us, 101100 - 41000);
  const std::string report = stats.report();
  EXPECT_NE(report.find("window_repaints 2\nwindow_longest_repaint_gap_us 60100\ncommand_us 42000\n"), std::string::npos)
      << report;
}

// The callback runs once per report() call, not when it is set, and its text comes before
// "passes". Setting an empty function drops the memory lines.
TEST(PassStats, TheMemoryAccountIsTakenWhenTheReportIsMadeAndLeadsIt) {
  kesl_pass_stats stats("/nonexistent/never-written");
  int made = 0;
  stats.set_memory_report([&made] {
    ++made;
    return "memory_line_text " + std::to_string(made) + "\n";
  });
  EXPECT_EQ(made, 0);
  const std::string first = stats.report();
  EXPECT_EQ(first.rfind("memory_line_text 1\npasses 0\n", 0), 0u) << first;
  EXPECT_EQ(stats.report().rfind("memory_line_text 2\n", 0), 0u);
  stats.set_memory_report({});
  EXPECT_EQ(stats.report().find("memory_"), std::string::npos);
}

// With no recorder active, the free hook functions and the text scope can still be called, and
// they leave active() null.
TEST(PassStats, OffWithoutTheEnvironmentVariable) {
  // The test runner does not set it, so the hooks do nothing.
  ASSERT_EQ(std::getenv("VELLMOOR_PASS_STATS"), nullptr);
  EXPECT_EQ(kesl_pass_stats::active(), nullptr);
  kesl_pass_stats_pass_started();
  kesl_pass_stats_pass_finished();
  { kesl_pass_stats_text_scope timed("x\n", 2); }
  EXPECT_EQ(kesl_pass_stats::active(), nullptr);
}
