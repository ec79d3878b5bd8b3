/*
 * Drives kesl_command_processor through recording ports and checks what reached the display
 * transcript, the recorded port calls and the fake connection. Each test sets the connection's
 * state, then feeds lines through process_command with an echo flag and an origin. The processor
 * decides whether a line is echoed, sent to the server, run as a client command or, from the
 * server, kept from running as one. Colours show in the transcript as brace tags such as {Y} and
 * {W}, and screen.called() checks that a named port call was made.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/process_command.h"
#include "app/text_screens.h"
#include "core/log.h"
#include "recording_command_ports.h"
#include "support/log_capture.h"

namespace {

const std::string dashes(73, '-');

// Base classes are built before the processor member, so the fixture's screen, config and
// connection already exist when the processor takes them.
struct process_command_test : ::testing::Test, command_fixture {
  kesl_command_processor processor{screen.ports(), config, &connection};

  // Defaults to no echo and the player as origin, the common case in these tests.
  void run(const char* text, bool echo = false, kesl_command_origin origin = kesl_command_origin::player) {
    processor.process_command(text, echo, origin);
  }
};

TEST_F(process_command_test, echo_shows_the_line_in_its_colours) {
  // Echo shows the text between yellow > and < after one newline, plus a second newline when the
  // separator is on. The separator adds a newline and the 73 dashes. An empty line gets the single
  // newline and no separator.
  const struct {
    int local_echo;
    int separator;
    const char* text;
    std::string shown;
  } table[] = {
      {1, 1, "look", "\n\n{Y}>{W}look{Y}<{BW}\n" + dashes},
      {1, 0, "look", "\n{Y}>{W}look{Y}<"},
      {0, 1, "look", "{BW}\n" + dashes},
      {0, 0, "look", ""},
      {1, 1, "", "\n{Y}>{W}{Y}<"},  // an empty line gets no blank line and no dashes
  };
  for (const auto& row : table) {
    // Fresh ports for each row keep the transcripts apart. The config is shared, so both settings
    // are set on every row.
    recording_command_ports window;
    kesl_command_processor local(window.ports(), config, &connection);
    config.set_local_echo(row.local_echo);
    config.set_cmd_separator(row.separator);
    local.process_command(row.text, true);
    EXPECT_EQ(window.display.transcript, row.shown) << row.local_echo << row.separator << row.text;
    EXPECT_TRUE(window.display.plain_white());
    EXPECT_TRUE(window.called("refresh"));
  }
}

TEST_F(process_command_test, no_echo_when_asked_for_none_or_in_hidden_mode) {
  connection.is_connected = true;
  run("look", false);
  // Hidden input mode suppresses the echo even when echo is asked for, but the text is still sent.
  screen.input.is_hidden = true;
  run("hunter2", true);
  EXPECT_EQ(screen.display.transcript, "");
  EXPECT_EQ(connection.sent, (std::vector<std::string>{"look", "hunter2"}));
}

// While connected, client commands need the whole word. "//q" and the unknown "//xyz" go to the
// server like "connect 4000", while "//quit" shuts down and is not sent.
TEST_F(process_command_test, connected_text_goes_to_the_server_unless_it_is_a_client_command) {
  connection.is_connected = true;
  run("look");
  run("//q");  // shorter than the whole word //quit
  run("//xyz");
  run("connect 4000");
  run("//quit");
  EXPECT_EQ(connection.sent, (std::vector<std::string>{"look", "//q", "//xyz", "connect 4000"}));
  EXPECT_TRUE(connection.connects.empty());
  EXPECT_TRUE(screen.called("shutdown"));
}

// While disconnected, "con" and "start abc" connect with port 0, and "connect 70000" passes its
// number through. "look" and "//xyz" do nothing, "e" is too short to quit and "ex" quits. Nothing
// is ever sent.
TEST_F(process_command_test, disconnected_words) {
  run("connect 4000");
  run("con");
  run("start abc");
  run("look");
  run("//xyz");
  run("e");
  run("connect 70000");  // out of range: the connection manager refuses it with its message
  EXPECT_EQ(connection.connects, (std::vector<int>{4000, 0, 0, 70000}));
  EXPECT_FALSE(screen.called("shutdown"));
  run("ex");
  EXPECT_TRUE(screen.called("shutdown"));
  EXPECT_TRUE(connection.sent.empty());
}

TEST_F(process_command_test, server_text_never_runs_a_client_command) {
  connection.is_connected = true;
  const std::string old_log = kesl_log_current_name() ? kesl_log_current_name() : "";
  // Every line from the server is sent as plain text and echoed. None shuts down, clears,
  // suspends, disconnects, or changes the log file or debug level.
  for (const char* text : {"//quit", "//exit", "//disconnect", "//debugfilename /tmp/elsewhere.txt", "//debuglevel 3",
                           "//clear", "//suspend"})
    run(text, true, kesl_command_origin::server);
  EXPECT_EQ(connection.sent.size(), 7u);
  EXPECT_EQ(connection.sent[0], "//quit");
  EXPECT_FALSE(screen.called("shutdown"));
  EXPECT_FALSE(screen.called("clear display"));
  EXPECT_FALSE(screen.called("suspend"));
  EXPECT_TRUE(connection.disconnects.empty());
  EXPECT_EQ(kesl_log_current_name() ? kesl_log_current_name() : "", old_log);
  EXPECT_NE(kesl_debug_level(), 3);
  // Echoed like any button press.
  EXPECT_NE(screen.display.transcript.find(">{W}//quit{Y}<"), std::string::npos);
}

TEST_F(process_command_test, server_text_while_disconnected_is_not_run_either) {
  run("//quit", false, kesl_command_origin::server);
  run("//exit", false, kesl_command_origin::server);
  EXPECT_FALSE(screen.called("shutdown"));
  EXPECT_TRUE(connection.sent.empty());
}

// Disconnected server lines are dropped even when they are the plain connect and quit words, so
// server text cannot start a connection or exit the client.
TEST_F(process_command_test, server_text_while_disconnected_is_dropped_never_taken_as_connect_or_quit) {
  for (const char* text : {"quit", "exit", "connect", "connect 4000", "tesselwindow open inventory"})
    run(text, false, kesl_command_origin::server);
  EXPECT_FALSE(screen.called("shutdown"));
  EXPECT_TRUE(connection.connects.empty());
  EXPECT_TRUE(connection.sent.empty());
  run("connect", false);
  EXPECT_EQ(connection.connects.size(), 1u) << "the player's own connect still works";
}

// The command word is matched without regard to case, and the abbreviation "//lin" toggles wrap
// back on. Each toggle prints its message after a blank line.
TEST_F(process_command_test, linewrap_and_suspend_toggle_with_their_messages) {
  run("//LINEWRAP");
  EXPECT_TRUE(screen.called("wrap off"));
  EXPECT_NE(screen.display.transcript.find("\n\nLine wrap disabled.\n"), std::string::npos);
  EXPECT_FALSE(processor.line_wrap());
  run("//lin");
  EXPECT_TRUE(screen.called("wrap on"));
  EXPECT_NE(screen.display.transcript.find("\n\nLine wrap enabled.\n"), std::string::npos);

  run("//sus");
  EXPECT_TRUE(screen.called("suspend"));
  EXPECT_NE(screen.display.transcript.find("\n\nUpdates suspended.\n"), std::string::npos);
  EXPECT_TRUE(processor.suspended());
  run("//resume");
  EXPECT_TRUE(screen.called("resume"));
  EXPECT_NE(screen.display.transcript.find("\n\nUpdates resumed.\n"), std::string::npos);
  EXPECT_FALSE(processor.suspended());
}

TEST_F(process_command_test, simple_commands) {
  connection.is_connected = true;
  // The space after the command word is dropped and the text follows one newline. A bare //echo
  // prints just the newline.
  run("//echo  hello there");
  EXPECT_EQ(screen.display.transcript, "\nhello there");
  run("//echo");
  EXPECT_EQ(screen.display.transcript, "\nhello there\n");
  run("//break");
  run("//disconnect");
  run("//clear");
  run("//cclear");
  run("//debugfill");
  run("//colorflash ff0000 ffff00 40");
  // //break sends the single byte 0x03, and //disconnect passes its message to the connection. The
  // remaining commands show up only as port calls.
  EXPECT_EQ(connection.sent, std::vector<std::string>{"\x03"});
  EXPECT_EQ(connection.disconnects, std::vector<std::string>{"Disconnecting."});
  for (const char* call : {"follow end", "clear display", "clear channel tabs", "debug fill", "flash ff0000 ffff00 40"})
    EXPECT_TRUE(screen.called(call)) << call;
}

// These two commands are handed to the tagged-data handler, which has no handler for "icons" or
// "sound" here and logs a warning for each. Nothing goes to the server.
TEST_F(process_command_test, icons_and_soundtest_only_reach_the_tag_handler) {
  connection.is_connected = true;
  log_capture log(2);
  run("//icons 1 2 3");
  run("//soundtest bell");
  EXPECT_TRUE(log.contains("Warning in kesl_mw::process_tagged_data(), no handler for tag 'icons'.\n"));
  EXPECT_TRUE(log.contains("Warning in kesl_mw::process_tagged_data(), no handler for tag 'sound'.\n"));
  EXPECT_TRUE(connection.sent.empty());
}

TEST_F(process_command_test, colorflash_without_a_list_shows_its_syntax) {
  run("//colorflash");
  EXPECT_EQ(screen.display.transcript,
            "\n\nSyntax\n//colorflash <startcolor> <endcolor> <duration> [<color> <duration>] ...\n\nFor example:"
            "\n//colorflash ff0000 ffff00 40 00ff00 40 00ffff 40 0000ff 40 000000 40\n");
}

// The debug level is process-wide, so the old level is restored before the remaining checks and
// for the tests that follow.
TEST_F(process_command_test, debuglevel_changes_the_level_and_says_so) {
  const int old_level = kesl_debug_level();
  run("//debug 3");
  EXPECT_EQ(kesl_debug_level(), 3);
  char expected[80];
  std::snprintf(expected, sizeof expected, "Debug level changed from %d to 3.\n", old_level);
  EXPECT_NE(screen.display.transcript.find(expected), std::string::npos) << screen.display.transcript;
  kesl_set_debug_level(old_level);
  run("//debuglevel");
  EXPECT_NE(screen.display.transcript.find("To change the debug level, you must give a number between 0 and 3.\n"),
            std::string::npos);
  run("//debugfilename");
  EXPECT_NE(screen.display.transcript.find("You must give a filename to change the debug file.\n"), std::string::npos);
}

const std::string frame = "{Y}\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-={W}";

// While disconnected, the screen ends with the note that the server version is unknown. When
// logged in with a launcher version set, the launcher line appears and "version -server" is sent
// instead.
TEST_F(process_command_test, version_screen) {
  run("//version");
  EXPECT_EQ(screen.display.transcript, "\n" + frame +
                                 "\nVellmoor Client Version: 1.102-w32-rc1\nClient config directory:   "
                                 "/home/p/.config/Vellmoor\n" +
                                 frame + "\n\nUnable to retrieve server version.");
  EXPECT_TRUE(screen.called("follow end"));

  recording_command_ports window;
  kesl_command_processor local(window.ports(), config, &connection);
  window.window.launcher = "2.5";
  window.window.state = kesl_session_state::logged_in;
  connection.is_connected = true;
  local.process_command("//ver", false);
  EXPECT_NE(window.display.transcript.find("\nLauncher Version:          2.5\nClient config directory:"), std::string::npos);
  EXPECT_EQ(window.display.transcript.find("Unable to retrieve"), std::string::npos);
  EXPECT_EQ(connection.sent, std::vector<std::string>{"version -server"});
}

// The keyboard list names F1-F12 only once the session is logged in.
TEST_F(process_command_test, command_and_keyboard_lists) {
  run("//commands");
  EXPECT_EQ(screen.display.transcript.rfind("\n" + frame + "\nTessel Control Commands ----", 0), 0u);
  EXPECT_NE(screen.display.transcript.find("\n//disconnect             - quick disconnect\n\nCommands Used While Disconnected"),
            std::string::npos);
  EXPECT_NE(screen.display.transcript.find("\nquit                     - quick program exit{Y}\n=-="), std::string::npos);
  EXPECT_EQ(screen.display.transcript.substr(screen.display.transcript.size() - 6), "-={W}\n");

  recording_command_ports window;
  kesl_command_processor local(window.ports(), config, &connection);
  local.process_command("//help", false);
  EXPECT_NE(window.display.transcript.find("\nControl \\         - (abort) erase current line"), std::string::npos);
  EXPECT_EQ(window.display.transcript.find("F1-F12"), std::string::npos);
  EXPECT_NE(window.display.transcript.find("\nUp/Down           - look through previous commands{Y}"), std::string::npos);
  window.window.state = kesl_session_state::logged_in;
  window.display.transcript.clear();
  local.process_command("//help", false);
  EXPECT_NE(window.display.transcript.find("\nF1-F12            - trigger aliases 'f01' through 'f12'\nUp/Down"),
            std::string::npos);
}

TEST_F(process_command_test, history_list_comes_from_the_input_line) {
  // The fixture's input line holds the single entry "look", so the list has one numbered item.
  run("//history");
  EXPECT_EQ(screen.display.transcript, "\n\nRecent Command History:\n 1 - look\n");
}

// Before any figures are set, the connected report says none are available. Once set, figures 0
// and 1 fill the observed line and 2 and 3 the peer line. A seven-digit figure stays whole, and
// nothing is sent.
TEST_F(process_command_test, lag_report) {
  run("//lag");
  EXPECT_EQ(screen.display.transcript, "\nSorry, you're not connected to any server.\n");
  screen.display.transcript.clear();
  connection.is_connected = true;
  run("//ping");
  EXPECT_EQ(screen.display.transcript, "\nSorry, connection latency data not yet available.\n");
  screen.display.transcript.clear();
  connection.figures[0] = 42;
  connection.figures[1] = 40;
  connection.figures[2] = 7;
  connection.figures[3] = 1234567;
  run("//lag");
  EXPECT_EQ(screen.display.transcript,
            "\nObserved latency:      42 ms     Recent average:      40 ms\n"
            "Peer latency:           7 ms     Recent average: 1234567 ms\n");
  EXPECT_TRUE(connection.sent.empty());
}

}  // namespace
