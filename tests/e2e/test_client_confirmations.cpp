// The real client against the demo world: closing the window while a
// character plays asks the world "quit -check" and shows "Logoff Warning";
// "Logoff" logs the character off and the client stays; closing it then
// quits at once. A "Disconnect Warning" answered after the world dropped
// the link sends nothing and leaves the client running. Menu clicks change
// settings and the marks follow.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "tests/e2e/client_harness.h"
#include "tools/demo/demo_player.h"

namespace {

constexpr int step_ms = 8000;
constexpr const char* disconnected_hint = "To log in again, type 'connect'";
constexpr const char* quit_check_answer = "You could leave here: quit logs you off.";

// The client leaves by itself with status 0 after `line` (a control line).
void expect_clean_exit_after(e2e_client_harness& run, const std::string& line) {
  ASSERT_TRUE(run.send_control(line));
  int status = -1;
  ASSERT_TRUE(run.wait_client_exit(step_ms, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

bool has_mark(const std::string& dump, int id) {
  const std::string marks = " " + e2e_field(dump, "checked") + " ";
  return marks.find(" " + std::to_string(id) + " ") != std::string::npos;
}

TEST(ClientConfirmations, CloseWhileLoggedInAsksThenLogoffLogsOffAndTheClientStays) {
  e2e_client_harness run;
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  ASSERT_TRUE(run.log_in_as("aldo", "lantern", &dump));
  EXPECT_EQ(e2e_field(dump, "dialog"), "");

  // The close box: the world is asked, and the warning shows.
  ASSERT_TRUE(run.send_control("close"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "dialog") == "Logoff Warning"; }, step_ms,
                            &dump))
      << dump;
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, quit_check_answer); }, step_ms, &dump))
      << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "2") << "quit -check logs nobody off";
  EXPECT_NE(run.world()->roster().find_playing("Aldo"), nullptr);

  // Logoff: recall and quit -f go out, the world lets the character go and
  // closes, the disconnected screen follows and the client keeps running.
  ASSERT_TRUE(run.send_control("press ok"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, disconnected_hint); }, step_ms, &dump))
      << dump;
  EXPECT_TRUE(e2e_shows(dump, "You pray, and the world folds around you.")) << dump;
  EXPECT_TRUE(e2e_shows(dump, "Farewell, Aldo. Come back soon!")) << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "0");
  EXPECT_EQ(e2e_field(dump, "dialog"), "");
  EXPECT_EQ(run.world()->roster().find_playing("Aldo"), nullptr);
  run.wait_until([] { return false; }, 500);
  EXPECT_TRUE(run.client_running());

  // Closed again while disconnected: no dialog, the client ends with 0.
  expect_clean_exit_after(run, "close");
}

TEST(ClientConfirmations, DisconnectWarningAnsweredAfterTheLinkDroppedSendsNothingAndTheClientStays) {
  e2e_client_harness run;
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  ASSERT_TRUE(run.log_in_as("bran", "lantern", &dump));

  ASSERT_TRUE(run.send_control("menu 2"));  // File, Disconnect
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "dialog") == "Disconnect Warning"; },
                            step_ms, &dump))
      << dump;

  // The world goes away while the warning is open.
  run.stop_world();
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, disconnected_hint); }, step_ms, &dump))
      << dump;
  EXPECT_EQ(e2e_field(dump, "dialog"), "Disconnect Warning");
  const int hints = e2e_count(dump, disconnected_hint);

  // Logoff now: "quit" typed into the disconnected screen would end the
  // program; the button sees the link is gone and only hides.
  ASSERT_TRUE(run.send_control("press ok"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "dialog").empty(); }, step_ms, &dump))
      << dump;
  run.wait_until([] { return false; }, 1000);
  EXPECT_TRUE(run.client_running());
  dump = run.dump();
  EXPECT_EQ(e2e_count(dump, disconnected_hint), hints) << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "0");
  expect_clean_exit_after(run, "quit");
}

TEST(ClientConfirmations, MenuClicksChangeSettingsAndTheDumpShowsTheMarks) {
  e2e_client_harness run;
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  ASSERT_TRUE(run.log_in_as("cora", "lantern", &dump));
  EXPECT_TRUE(has_mark(dump, 14)) << dump;  // status bar
  EXPECT_TRUE(has_mark(dump, 9)) << dump;   // "Left Bottom", the default layout

  ASSERT_TRUE(run.send_control("menu 14"));
  ASSERT_TRUE(run.send_control("menu 8"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return !has_mark(d, 14) && has_mark(d, 8); }, step_ms, &dump))
      << dump;
  EXPECT_FALSE(has_mark(dump, 9));
  // The status bar went with its item.
  e2e_window_line bar;
  ASSERT_TRUE(e2e_window(dump, "main status bar", &bar)) << dump;
  EXPECT_FALSE(bar.shown);

  // Save and Quit while logged in asks first; Cancel keeps everything.
  ASSERT_TRUE(run.send_control("menu 4"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "dialog") == "Save and Leave Vellmoor?"; },
                            step_ms, &dump))
      << dump;
  ASSERT_TRUE(run.send_control("press cancel"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "dialog").empty(); }, step_ms, &dump))
      << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "2");

  expect_clean_exit_after(run, "quit");
  // The choices were saved with the character.
  const std::string saved = run.read_config_file("char_configs/Cora.cfg");
  EXPECT_NE(saved.find("current_layout>1<"), std::string::npos) << saved;
  EXPECT_NE(saved.find("status_bar>0<"), std::string::npos) << saved;
}

}  // namespace
