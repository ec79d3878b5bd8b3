/*
 * Checks the rules behind the leave and disconnect confirmations without any toolkit, using a host
 * that records sends, shutdowns and shown dialogs. The session state is an int: 1 and 2 mean a
 * character is in play (1 being newbie creation), while 0 and 3 do not. Each button of each dialog
 * maps to a fixed sequence of commands, and the logging at level 2 is checked line for line. A
 * click made after the link dropped must send nothing.
 */
#include "app/confirmations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_confirmation_host.h"
#include "support/log_capture.h"

namespace {

using dialog = kesl_confirmation;
using button = kesl_confirmation_button;

using recording_host = recording_confirmation_host;

// Builds the same "show N" text the recording host writes, so expected lists can name dialogs.
std::string show(dialog d) { return "show " + std::to_string(int(d)); }

// A forced log-off sends an empty line, then "recall" and "quit -f" twice.
const std::vector<std::string> forced_logoff = {"send ''", "send 'recall'", "send 'quit -f'", "send 'recall'",
                                                "send 'quit -f'"};

}  // namespace

TEST(confirmations, leaving_asks_only_while_a_character_is_at_stake) {
  struct leave_case {
    bool connected;
    int state;
    std::vector<std::string> exit_calls;
    std::vector<std::string> save_quit_calls;
  };
  // Without a link, or in states 0 and 3, both leave paths shut down at once. In state 1 both ask
  // the newbie question. In state 2, exiting first sends "quit -check" and then raises pgm_exit,
  // while save-and-quit only raises save_quit.
  const std::vector<leave_case> cases = {
      {false, 0, {"shutdown"}, {"shutdown"}},
      {false, 1, {"shutdown"}, {"shutdown"}},
      {false, 2, {"shutdown"}, {"shutdown"}},
      {true, 0, {"shutdown"}, {"shutdown"}},
      {true, 1, {show(dialog::newbie_quit)}, {show(dialog::newbie_quit)}},
      {true, 2, {"send 'quit -check'", show(dialog::pgm_exit)}, {show(dialog::save_quit)}},
      // After the server's "logoff" event nothing is at stake any more.
      {true, 3, {"shutdown"}, {"shutdown"}},
  };
  for (const leave_case& c : cases) {
    SCOPED_TRACE(std::string(c.connected ? "connected" : "disconnected") + " state " + std::to_string(c.state));
    recording_host host;
    host.link_up = c.connected;
    kesl_verify_program_exit(host, c.state);
    EXPECT_EQ(host.calls, c.exit_calls);
    host.calls.clear();
    kesl_menu_file_save_and_quit(host, c.state);
    EXPECT_EQ(host.calls, c.save_quit_calls);
  }
}

TEST(confirmations, leaving_logs_its_steps) {
  log_capture log(2);
  recording_host host;
  kesl_verify_program_exit(host, 1);
  kesl_menu_file_save_and_quit(host, 0);
  // The host's link is up by default. State 1 logs that the dialog is raised, while state 0 logs
  // only the entry line of save-and-quit.
  EXPECT_EQ(log.text(),
            "kesl_mw::verify_program_exit()\n"
            "kesl_mw::verify_program_exit() - raising dialog for newbie create mode\n"
            "kesl_mw::menu_file_save_and_quit()\n");
}

TEST(confirmations, disconnect_dialog_follows_the_session_state) {
  // Only states 1 and 2 have a disconnect dialog.
  EXPECT_EQ(kesl_disconnect_dialog_for(1), dialog::newbie_disconnect);
  EXPECT_EQ(kesl_disconnect_dialog_for(2), dialog::disconnect);
  EXPECT_EQ(kesl_disconnect_dialog_for(0), dialog::none);
  EXPECT_EQ(kesl_disconnect_dialog_for(3), dialog::none);
}

TEST(confirmations, buttons_send_their_sequences_while_connected) {
  struct button_case {
    dialog d;
    button b;
    std::vector<std::string> calls;
    const char* log;
  };
  // Disconnect's log off uses a plain "quit" with the last one echoed, where save_quit and
  // pgm_exit use the forced "quit -f". Disconnecting sends "//disconnect".
  const std::vector<button_case> cases = {
      {dialog::newbie_quit, button::ok, {"shutdown"}, "kesl_newbie_quit_dialog::quit_handler()\n"},
      {dialog::save_quit, button::ok, forced_logoff, "kesl_save_quit_dialog::logoff_handler()\n"},
      {dialog::pgm_exit, button::ok, forced_logoff, "kesl_pgm_exit_dialog::logoff_handler()\n"},
      {dialog::pgm_exit, button::no, {"shutdown"}, "kesl_pgm_exit_dialog::quit_handler()\n"},
      {dialog::newbie_disconnect,
       button::ok,
       {"send '//disconnect'"},
       "kesl_newbie_disconnect_dialog::disconnect_handler()\n"},
      {dialog::disconnect,
       button::ok,
       {"send ''", "send 'recall'", "send 'quit'", "send 'recall'", "send 'quit' echo"},
       "kesl_disconnect_dialog::logoff_handler()\n"},
      {dialog::disconnect, button::no, {"send '//disconnect'"}, "kesl_disconnect_dialog::disconnect_handler()\n"},
  };
  for (const button_case& c : cases) {
    SCOPED_TRACE(c.log);
    log_capture log(2);
    recording_host host;
    kesl_run_confirmation_button(host, c.d, c.b);
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(log.text(), c.log);
  }
}

TEST(confirmations, cancel_only_hides_the_dialog) {
  for (dialog d : {dialog::newbie_quit, dialog::save_quit, dialog::pgm_exit, dialog::newbie_disconnect,
                   dialog::disconnect}) {
    log_capture log(2);
    recording_host host;
    kesl_run_confirmation_button(host, d, button::cancel);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(log.text(), "");
  }
}

// The link drops while the dialog is open, then the player clicks. Sending
// the log-off now would type "quit" into the disconnected screen, which
// reads it as leaving the program: the click only hides the dialog. The
// buttons that end the program still do.
TEST(confirmations, a_click_after_the_link_dropped_sends_nothing) {
  struct race_case {
    dialog d;
    button b;
    std::vector<std::string> calls;
  };
  // Every button that would send something sends nothing once the link is down. Only the two
  // buttons that end the program still shut it down.
  const std::vector<race_case> cases = {
      {dialog::disconnect, button::ok, {}},
      {dialog::disconnect, button::no, {}},
      {dialog::newbie_disconnect, button::ok, {}},
      {dialog::pgm_exit, button::ok, {}},
      {dialog::save_quit, button::ok, {}},
      {dialog::pgm_exit, button::no, {"shutdown"}},
      {dialog::newbie_quit, button::ok, {"shutdown"}},
  };
  for (const race_case& c : cases) {
    SCOPED_TRACE(int(c.d));
    recording_host host;
    host.link_up = false;
    kesl_run_confirmation_button(host, c.d, c.b);
    EXPECT_EQ(host.calls, c.calls);
  }
}
