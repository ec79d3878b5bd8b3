/*
 * Tests the process-wide log through its global entry points. Each file test opens a log under the
 * fixture's temporary directory, writes, closes it, and reads the file back to count expected
 * substrings. Debug level, announce flag and write function are global state, so tests set them
 * explicitly; the last two are restored before leaving. seam_guard swaps in recording_write so the
 * writer's system writes can be inspected and made to fail or recurse. The bulk allocator test
 * calls kesl_run_events before and after notifying, to show which lines wait for the main loop.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/event_queue.h"
#include "core/log.h"
#include "core/log_writer.h"
#include "core/log_test_files.h"

namespace {

using log_file_test = temporary_log_dir;

// Counts overlapping matches, because each search restarts one character after the last hit: "aa"
// in "aaa" counts 2. The buffer test relies on this. A run of 10240 x's holds two overlapping runs
// of 10239, so "exactly one" pins the run length.
int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// One notification: its flag bits, module code and the debug level in force, with the single line
// it must produce.
struct notify_case {
  unsigned flags;
  int module;
  int level;
  const char* expected;  // nullptr: nothing may be printed
};

// The flags become a dotted suffix after the module name, in a fixed order. Code 12345 falls back
// to kesl_unknown. In these cases, INFO lines need level 3 and level 0 suppresses even FERR. Flags
// of 0 print nothing at any level.
TEST_F(log_file_test, notifications_carry_module_and_flag_suffixes_and_respect_the_level) {
  const notify_case cases[] = {
      {KESL_HARDFAIL, 100, 1, "kesl_core.hardfail note\n"},
      {KESL_HARDFAIL | KESL_INFO, 100, 3, "kesl_core.hardfail.info note\n"},
      {KESL_HARDFAIL | KESL_INFO, 100, 2, nullptr},
      {KESL_SOFTFAIL | KESL_INFO, 101, 3, "kesl_socket.softfail.info note\n"},
      {KESL_SOFTFAIL | KESL_INFO, 101, 2, nullptr},
      {KESL_INFO, 105, 3, "kesl_xml.info note\n"},
      {KESL_INFO, 105, 1, nullptr},
      {KESL_SANITY | KESL_PERF | KESL_FERR | KESL_FWARN, 204, 1,
       "kesl_rpc_channel_interface.sanity.perf.ferr.fwarn note\n"},
      {KESL_PERR | KESL_PWARN | KESL_DEBUG, 900, 1, "kesl_rsalib.perr.pwarn.debug note\n"},
      {KESL_FERR, 12345, 1, "kesl_unknown.ferr note\n"},
      {KESL_FERR, 100, 0, nullptr},
      {0, 100, 3, nullptr},
      {0, 100, 0, nullptr},
  };
  int index = 0;
  for (const auto& c : cases) {
    // Each case gets its own file, so a line left by an earlier case cannot satisfy or spoil the
    // next count.
    std::string file = path(("notify" + std::to_string(index++)).c_str());
    ASSERT_TRUE(kesl_log_open(file.c_str()));
    // The level is global and carries over between cases, so every case sets its own.
    kesl_set_debug_level(c.level);
    library_code_notify("note", c.flags, c.module);
    kesl_log_close();
    std::string text = read_file(file);
    SCOPED_TRACE("flags " + std::to_string(c.flags) + " level " + std::to_string(c.level));
    if (c.expected) {
      // Counting the whole expected line once checks the module name, the suffix order and the
      // trailing newline together.
      EXPECT_EQ(count_of(text, c.expected), 1) << text;
    } else {
      // Suppressed cases look for "note" anywhere, which also rules out a partial line.
      EXPECT_EQ(count_of(text, "note"), 0) << text;
    }
  }
}

// Codes outside the table, here 0 and 117, map to the shared name kesl_unknown instead of failing.
TEST(log_modules, table_names_the_client_codes_and_unknown_ones) {
  EXPECT_STREQ(kesl_module_name(108), "kesl_bulk_allocate");
  EXPECT_STREQ(kesl_module_name(109), "kesl_sigsafe_logfile");
  EXPECT_STREQ(kesl_module_name(306), "kesl_server_rpc_socket");
  EXPECT_STREQ(kesl_module_name(803), "kesl_client_opengl");
  EXPECT_STREQ(kesl_module_name(0), "kesl_unknown");
  EXPECT_STREQ(kesl_module_name(117), "kesl_unknown");
  // Every code of the core, RPC and server groups has a name of its own.
  for (int code : {100, 103, 112, 116, 200, 204, 300, 302, 307}) {
    EXPECT_STRNE(kesl_module_name(code), "kesl_unknown") << code;
  }
}

// At level 0, kesl_log_at drops levels 1 and 3 but writes level 0. Plain text and both
// time-stamped forms are written whatever the level. The pair form joins its two words with one
// space.
TEST_F(log_file_test, level_zero_still_writes_unconditional_and_time_stamped_lines) {
  std::string file = path("level0");
  ASSERT_TRUE(kesl_log_open(file.c_str()));
  kesl_set_debug_level(0);
  kesl_log_at(1, "level one %d\n", 1);
  kesl_log_at(3, "level three\n");
  kesl_log_at(0, "level zero\n");
  kesl_log_text("plain\n");
  kesl_log_timestamped("stamped");
  kesl_log_timestamped_pair("word", "pair");
  kesl_log_close();
  std::string text = read_file(file);
  EXPECT_EQ(count_of(text, "level one"), 0);
  EXPECT_EQ(count_of(text, "level three"), 0);
  EXPECT_EQ(count_of(text, "level zero\n"), 1);
  EXPECT_EQ(count_of(text, "plain\n"), 1);
  EXPECT_EQ(count_of(text, ": stamped\n"), 1);
  EXPECT_EQ(count_of(text, ": word pair\n"), 1);
  // "YYYYMMDDhhmmss: Opening logfile." begins the file.
  ASSERT_GT(text.size(), 16u);
  // The first 14 characters must be digits. substr(14, 18) is exactly the 18 characters of ":
  // Opening logfile.".
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(isdigit(static_cast<unsigned char>(text[i]))) << text;
  EXPECT_EQ(text.substr(14, 18), ": Opening logfile.");
}

// 20000 characters go in and exactly 10239 come out. The two counts together prove the cut length,
// since a run of 10240 would match both patterns.
TEST_F(log_file_test, formatted_output_is_cut_at_the_buffer_size) {
  std::string file = path("long");
  ASSERT_TRUE(kesl_log_open(file.c_str()));
  std::string huge(20000, 'x');
  kesl_log("%s", huge.c_str());
  // A null text is written as "(null)" instead of being skipped or crashing the writer.
  kesl_log_text(nullptr);
  kesl_log_close();
  std::string text = read_file(file);
  EXPECT_EQ(count_of(text, std::string(10239, 'x')), 1);
  EXPECT_EQ(count_of(text, std::string(10240, 'x')), 0);
  EXPECT_EQ(count_of(text, "(null)"), 1);
}

// Opening a second file while one is open closes the first. The old file gets a warning naming the
// new file after its last text. The new file begins with a notice naming the old one.
TEST_F(log_file_test, switching_files_announces_in_the_old_and_the_new_file) {
  std::string first = path("first.txt");
  std::string second = path("second.txt");
  ASSERT_TRUE(kesl_log_open(first.c_str()));
  EXPECT_TRUE(kesl_log_is_open());
  EXPECT_STREQ(kesl_log_current_name(), first.c_str());
  kesl_log_text("in first\n");
  ASSERT_TRUE(kesl_log_open(second.c_str()));
  EXPECT_STREQ(kesl_log_current_name(), second.c_str());
  kesl_log_text("in second\n");
  EXPECT_TRUE(kesl_log_close());
  EXPECT_FALSE(kesl_log_is_open());
  // Once closed, the log reports no current name at all.
  EXPECT_EQ(kesl_log_current_name(), nullptr);

  std::string old_text = read_file(first);
  std::string new_text = read_file(second);
  EXPECT_EQ(count_of(old_text, "in first\n(warning - opening new logfile '" + second +
                                   "', automatically closing this one)\n"),
            1)
      << old_text;
  EXPECT_EQ(count_of(old_text, "in second"), 0);
  // Offset 0 means the redirect notice comes before even the time-stamped opening line.
  EXPECT_EQ(new_text.find("(warning - output redirected from previous logfile '" + first + "')\n"), 0u)
      << new_text;
  EXPECT_EQ(count_of(new_text, ": Opening logfile.\nin second\n"), 1);
  EXPECT_EQ(count_of(new_text, ": Closing logfile.\n"), 1);
}

// Opening under a missing directory fails and leaves nothing open, yet the stored name still
// points at the old file.
TEST_F(log_file_test, a_failed_switch_leaves_no_file_open_and_the_old_name_stored) {
  std::string first = path("first.txt");
  ASSERT_TRUE(kesl_log_open(first.c_str()));
  EXPECT_FALSE(kesl_log_open(path("missing/dir/log.txt").c_str()));
  EXPECT_FALSE(kesl_log_is_open());
  ASSERT_NE(kesl_log_current_name(), nullptr);
  EXPECT_STREQ(kesl_log_current_name(), first.c_str());
}

TEST_F(log_file_test, an_existing_log_is_emptied_unless_appending_is_asked_for) {
  const struct {
    kesl_log_open_mode mode;
    bool keeps_the_old_text;
  } cases[] = {{kesl_log_open_mode::truncate, false}, {kesl_log_open_mode::append, true}};
  // Announcing is turned off for the loop; the opening and closing stamp lines are still expected
  // below.
  kesl_signal_safe_logfile::instance().set_announce(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keeps_the_old_text ? "append" : "truncate");
    std::string file = path(c.keeps_the_old_text ? "append.txt" : "truncate.txt");
    {
      std::ofstream out(file, std::ios::binary);
      out << std::string(500, '#');  // an earlier, longer run's log
    }
    ASSERT_TRUE(kesl_log_open(file.c_str(), c.mode));
    kesl_log_text("again\n");
    kesl_log_close();
    std::string text = read_file(file);
    EXPECT_EQ(count_of(text, "#"), c.keeps_the_old_text ? 500 : 0) << text;
    // In append mode the 500 old bytes stay at offset 0, with the new session after them.
    EXPECT_EQ(text.find(std::string(500, '#')), c.keeps_the_old_text ? 0u : std::string::npos);
    EXPECT_EQ(count_of(text, ": Opening logfile.\nagain\n"), 1) << text;
    // 19 is the length of ": Closing logfile.\n", so the closing stamp must be the very last
    // bytes.
    EXPECT_EQ(text.substr(text.size() - 19), ": Closing logfile.\n");
  }
  // The announce flag is global, so it is switched back on before the default-mode check and later
  // tests.
  kesl_signal_safe_logfile::instance().set_announce(true);
  // The default is a fresh log.
  std::string file = path("truncate.txt");
  ASSERT_TRUE(kesl_log_open(file.c_str()));
  kesl_log_close();
  EXPECT_EQ(count_of(read_file(file), "again"), 0);
}

// Neither open mode writes through a symbolic link, and the file it points at keeps its content.
TEST_F(log_file_test, a_symbolic_link_at_the_logs_name_is_not_followed) {
  std::string target = path("elsewhere.txt");
  {
    std::ofstream out(target, std::ios::binary);
    out << "precious";
  }
  std::string link = path("linked_log.txt");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  for (auto mode : {kesl_log_open_mode::truncate, kesl_log_open_mode::append}) {
    EXPECT_FALSE(kesl_log_open(link.c_str(), mode));
    EXPECT_FALSE(kesl_log_is_open());
  }
  EXPECT_EQ(read_file(target), "precious");
}

TEST_F(log_file_test, the_log_file_is_private_to_its_owner) {
  std::string file = path("private.txt");
  ASSERT_TRUE(kesl_log_open(file.c_str()));
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // Masking with 0777 drops the file-type bits; 0600 means only the owner may read and write.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Write seams for the writer. They run with the writer held, so plain statics
// are enough.
std::vector<std::string> seam_texts;
// Number of calls the seam received, reset by each seam_guard.
int seam_calls = 0;
// When set, every seamed write logs again from inside itself, nesting one level deeper.
bool seam_recurse = false;
// When set, the seam reports failure with -1 after recording the text.
bool seam_fail = false;

// Records the bytes first, then optionally nests a log call while the outer write is still in
// progress. It returns count on success so the writer sees a complete write.
long recording_write(int, const void* data, std::size_t count) {
  ++seam_calls;
  seam_texts.emplace_back(static_cast<const char*>(data), count);
  if (seam_recurse) kesl_log_text("deeper\n");
  return seam_fail ? -1 : static_cast<long>(count);
}

// Resets every seam flag and installs recording_write. The destructor passes nullptr back, so the
// seam is removed even when an ASSERT leaves the test early.
struct seam_guard {
  seam_guard() {
    seam_texts.clear();
    seam_calls = 0;
    seam_recurse = false;
    seam_fail = false;
    kesl_signal_safe_logfile::instance().set_write_function(recording_write);
  }
  ~seam_guard() { kesl_signal_safe_logfile::instance().set_write_function(nullptr); }
};

// The seam is installed after opening, so the opening lines are not recorded and "top\n" is the
// first recorded text.
TEST_F(log_file_test, recursion_through_the_writer_stops_at_twenty_five_nested_writes) {
  ASSERT_TRUE(kesl_log_open(path("recursion").c_str()));
  seam_guard seam;
  seam_recurse = true;
  kesl_log_text("top\n");
  seam_recurse = false;
  // The text plus 24 nested ones reach the system; the limiter's own notice
  // and everything deeper are dropped.
  EXPECT_EQ(seam_calls, 25);
  EXPECT_EQ(seam_texts.front(), "top\n");
  // The depth is back at rest: a plain write goes straight through.
  seam_calls = 0;
  EXPECT_TRUE(kesl_log_text("after\n"));
  EXPECT_EQ(seam_calls, 1);
}

// Only the first failure in a run of failures adds a notice. Its own failed write does not add
// another, "b" adds none, and the success of "c" ends the run, so "d" is reported again.
TEST_F(log_file_test, a_run_of_write_failures_is_reported_once) {
  ASSERT_TRUE(kesl_log_open(path("failing").c_str()));
  seam_guard seam;
  const std::string notice =
      "kesl_sigsafe_logfile.softfail Error in kesl_signal_safe_logfile::write(), write failed.\n";
  seam_fail = true;
  EXPECT_FALSE(kesl_log_text("a"));
  EXPECT_FALSE(kesl_log_text("b"));
  seam_fail = false;
  EXPECT_TRUE(kesl_log_text("c"));
  seam_fail = true;
  EXPECT_FALSE(kesl_log_text("d"));
  seam_fail = false;
  std::vector<std::string> expected = {"a", notice, "b", "c", "d", notice};
  EXPECT_EQ(seam_texts, expected);
}

// Bulk allocator notifications are queued for kesl_run_events. A hard failure also writes two
// time-stamped lines at once.
TEST_F(log_file_test, bulk_allocator_notifications_wait_for_the_main_loop) {
  std::string file = path("bulk");
  ASSERT_TRUE(kesl_log_open(file.c_str()));
  kesl_set_debug_level(3);
  // Empties the shared event queue, so only this test's notifications are counted after the next
  // run.
  kesl_run_events();  // nothing left over from other tests
  library_code_notify("pool refilled", KESL_INFO, KESL_MOD_BULK_ALLOCATE);
  library_code_notify("pool broken", KESL_HARDFAIL, KESL_MOD_BULK_ALLOCATE);
  std::string before = read_file(file);
  EXPECT_EQ(count_of(before, "pool refilled"), 0);
  // A failure writes its two time-stamped lines at once, not the notice itself.
  EXPECT_EQ(count_of(before, ": bulk_alloc pool broken\n"), 1) << before;
  EXPECT_EQ(count_of(before,
                     ": library_code_notify - Error in bulk allocator, system is probably going down.\n"),
            1);
  EXPECT_EQ(count_of(before, "kesl_bulk_allocate"), 0);

  kesl_run_events();
  std::string after = read_file(file);
  EXPECT_EQ(count_of(after, "kesl_bulk_allocate.info pool refilled\n"), 1) << after;
  EXPECT_EQ(count_of(after, "kesl_bulk_allocate.hardfail pool broken\n"), 1);
  // A second run adds nothing, which shows the first run consumed both queued notices.
  kesl_run_events();
  EXPECT_EQ(read_file(file), after);
}

}  // namespace
