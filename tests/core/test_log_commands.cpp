/*
 * Tests the two debug commands, which act on the global log and return a result holding an
 * outcome, a show_status flag and the old and new levels. kesl_debug_command_text turns that
 * result into the user-facing reply. The level command parses its argument; the filename command
 * switches files, falls back to the old file, or ends with no log. kesl_debug_status_text reports
 * the current level and file, or that logging is disabled.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/log.h"
#include "core/log_commands.h"
#include "core/log_test_files.h"

namespace {

using log_commands_test = temporary_log_dir;

// One argument to the level command with the outcome and level it must leave.
struct level_case {
  const char* argument;
  kesl_debug_outcome outcome;
  int new_level;
};

// Null, empty and blank arguments change nothing. Surrounding spaces are accepted, negatives and
// values above 3 are stored as given, a word becomes 0, and an overflowing number becomes
// 2147483647. The reply's "between 0 and 3" is never enforced here.
TEST_F(log_commands_test, debuglevel_takes_any_integer_and_reports_old_and_new) {
  const level_case cases[] = {
      {nullptr, kesl_debug_outcome::level_missing, 1},
      {"", kesl_debug_outcome::level_missing, 1},
      {"  \t", kesl_debug_outcome::level_missing, 1},
      {"2", kesl_debug_outcome::level_changed, 2},
      {" 3 ", kesl_debug_outcome::level_changed, 3},
      {"-4", kesl_debug_outcome::level_changed, -4},
      {"17", kesl_debug_outcome::level_changed, 17},
      {"verbose", kesl_debug_outcome::level_changed, 0},
      {"99999999999", kesl_debug_outcome::level_changed, 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument ? c.argument : "(null)");
    // Resetting to 1 before each case makes old_level predictable, and it lets a missing argument
    // show that the level stayed put.
    kesl_set_debug_level(1);
    auto result = kesl_debuglevel_command(c.argument);
    EXPECT_EQ(result.outcome, c.outcome);
    // Status is shown exactly when no level was given.
    EXPECT_EQ(result.show_status, c.outcome == kesl_debug_outcome::level_missing);
    EXPECT_EQ(result.old_level, 1);
    EXPECT_EQ(result.new_level, c.new_level);
    EXPECT_EQ(kesl_debug_level(), c.new_level);
  }
  kesl_set_debug_level(1);
  auto result = kesl_debuglevel_command("3");
  EXPECT_EQ(kesl_debug_command_text(result), "\nDebug level changed from 1 to 3.\n\n");
  result = kesl_debuglevel_command(nullptr);
  EXPECT_EQ(kesl_debug_command_text(result),
            "\nTo change the debug level, you must give a number between 0 and 3.\n\n");
}

// Once closed there is no current name, so the "failed filename" line ends right after its label.
TEST_F(log_commands_test, status_names_the_level_and_file_or_says_logging_is_disabled) {
  std::string file = path("status.txt");
  ASSERT_TRUE(kesl_log_open(file.c_str()));
  kesl_set_debug_level(2);
  EXPECT_EQ(kesl_debug_status_text(), "\nThe current debug level is:     2\nThe current debug filename is:  " +
                                          file + "\n\n");
  kesl_log_close();
  EXPECT_EQ(kesl_debug_status_text(),
            "\n\nDebug logging is currently DISABLED - unable to open debug file.\n"
            "The failed filename is:  \n\n\n");
}

// A name made only of blanks is treated as absent: the current file stays, and status is offered.
TEST_F(log_commands_test, debugfilename_without_a_name_changes_nothing) {
  std::string file = path("keep.txt");
  ASSERT_TRUE(kesl_log_open(file.c_str()));
  auto result = kesl_debugfilename_command("   ");
  EXPECT_EQ(result.outcome, kesl_debug_outcome::filename_missing);
  EXPECT_TRUE(result.show_status);
  EXPECT_STREQ(kesl_log_current_name(), file.c_str());
  EXPECT_EQ(kesl_debug_command_text(result), "\nYou must give a filename to change the debug file.\n\n");
}

// The command trims the name and starts the new file fresh, discarding the older run's text.
// Naming the file already in use keeps its contents.
TEST_F(log_commands_test, debugfilename_switches_to_the_new_file) {
  std::string first = path("first.txt");
  std::string second = path("second.txt");
  {
    std::ofstream out(second, std::ios::binary);
    out << "an older run's log\n";
  }
  ASSERT_TRUE(kesl_log_open(first.c_str()));
  // The leading space and trailing newline must both be stripped before the file is opened.
  auto result = kesl_debugfilename_command((" " + second + "\n").c_str());
  EXPECT_EQ(result.outcome, kesl_debug_outcome::filename_changed);
  EXPECT_FALSE(result.show_status);
  EXPECT_STREQ(kesl_log_current_name(), second.c_str());
  EXPECT_EQ(kesl_debug_command_text(result), "\nDebug logfile changed.\n\n");
  std::string old_text = read_file(first);
  EXPECT_NE(old_text.find(": Closing logfile.\n"), std::string::npos);
  // A new name starts a new log.
  EXPECT_NE(read_file(second).find(": Opening logfile.\n"), std::string::npos);
  EXPECT_EQ(read_file(second).find("older run"), std::string::npos);

  // Asking again for the file in use keeps what it holds.
  kesl_log_text("still here\n");
  EXPECT_EQ(kesl_debugfilename_command(second.c_str()).outcome, kesl_debug_outcome::filename_changed);
  EXPECT_NE(read_file(second).find("still here\n"), std::string::npos);
}

// When the new name cannot be opened, the old file is reopened for appending. The file therefore
// shows the earlier text, a closing stamp, a second opening stamp and then the new text, in that
// order.
TEST_F(log_commands_test, a_bad_new_name_falls_back_to_the_old_file) {
  std::string first = path("first.txt");
  ASSERT_TRUE(kesl_log_open(first.c_str()));
  kesl_log_text("before the switch\n");
  auto result = kesl_debugfilename_command(path("no/such/dir.txt").c_str());
  EXPECT_EQ(result.outcome, kesl_debug_outcome::filename_kept_old);
  EXPECT_TRUE(kesl_log_is_open());
  EXPECT_STREQ(kesl_log_current_name(), first.c_str());
  // Taken back, the old file continues where it stopped instead of being
  // overwritten from its start.
  kesl_log_text("after the switch\n");
  const std::string text = read_file(first);
  const auto before = text.find("before the switch\n");
  const auto closing = text.find(": Closing logfile.\n");
  // Searching from the closing stamp skips the opening stamp at the top of the file. If closing is
  // missing, the search starts at 0, and the ASSERT below reports it.
  const auto reopened = text.find(": Opening logfile.\n", closing == std::string::npos ? 0 : closing);
  ASSERT_NE(before, std::string::npos) << text;
  ASSERT_NE(closing, std::string::npos) << text;
  ASSERT_NE(reopened, std::string::npos) << text;
  EXPECT_LT(before, closing);
  EXPECT_NE(text.find("after the switch\n", reopened), std::string::npos) << text;
  EXPECT_EQ(kesl_debug_command_text(result), "\nUnable to open new logfile, old logfile not changed.\n\n");
}

// With no earlier file to return to, the failure simply leaves logging off.
TEST_F(log_commands_test, a_bad_name_with_no_previous_file_leaves_logging_off) {
  auto result = kesl_debugfilename_command(path("no/such/dir.txt").c_str());
  EXPECT_EQ(result.outcome, kesl_debug_outcome::filename_failed);
  EXPECT_FALSE(kesl_log_is_open());
  EXPECT_EQ(kesl_debug_command_text(result),
            "\nUnable to open logfile.  Please try again with a different name/path.\n\n");
}

// The open file's name and directory are removed, so reopening the old name fails as well. Unlike
// a plain failed open, this outcome also clears the stored name.
TEST_F(log_commands_test, when_neither_file_opens_no_logfile_is_set) {
  std::string sub = path("gone");
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  std::string first = sub + "/first.txt";
  ASSERT_TRUE(kesl_log_open(first.c_str()));
  // The old file's directory disappears while it is open.
  ASSERT_EQ(unlink(first.c_str()), 0);
  ASSERT_EQ(rmdir(sub.c_str()), 0);
  auto result = kesl_debugfilename_command(path("no/such/dir.txt").c_str());
  EXPECT_EQ(result.outcome, kesl_debug_outcome::filename_none_open);
  EXPECT_FALSE(kesl_log_is_open());
  EXPECT_EQ(kesl_log_current_name(), nullptr);
  EXPECT_EQ(kesl_debug_command_text(result),
            "\nUnable to open new logfile, and could not re-open old logfile.  No logfile currently set.\n\n");
}

}  // namespace
