// The game session as the window sees it: the connection's and the
// dispatch's steps reach the window only through the ports, the session
// keeps the state, and what belongs to a connection (the parser's half-read
// tag, the popups the server opened) ends with it.

#include <gtest/gtest.h>

#include <string>

#include "config/system_config.h"
#include "config/tessel_config.h"
#include "recording_ports.h"
#include "session/game_session.h"
#include "session/host_cache.h"
#include "support/log_capture.h"

namespace {

class game_session_test : public ::testing::Test {
 protected:
  // The lines of the log that are among `wanted`, in order.
  call_log picked(std::initializer_list<const char*> wanted) const {
    // Keeps log order and repeated lines, so comparing the result with `wanted` checks both that
    // the steps occur and their order.
    call_log out;
    for (const std::string& line : ports.log)
      for (const char* w : wanted)
        if (line == w) out.push_back(line);
    return out;
  }

  kesl_client_system_config system;
  // Members are built in declaration order, so config, ports, cache and registry all exist before
  // `session` takes references to them.
  TesselConfig config{system};
  recording_ports ports;
  // The lookup callback always returns false, so no host name in these tests resolves.
  kesl_host_cache cache{[](const char*, uint32_t*) { return false; }};
  kesl_socket_registry registry;
  kesl_game_session session{ports.ports(), config, system, &cache, &registry};
};

TEST_F(game_session_test, the_state_follows_login_server_events_and_the_end_of_the_connection) {
  log_capture quiet(1);  // no configuration directory: the login's save only complains
  EXPECT_EQ(session.state(), kesl_session_state::not_logged_in);
  // Each login-server key moves the state: "newcreate" to character_creation, a login to
  // logged_in, and "logoff" to logged_off.
  session.dispatch().process_rx_kv_pair("event", "newcreate", 0);
  EXPECT_EQ(session.state(), kesl_session_state::character_creation);
  session.dispatch().process_rx_kv_pair("login", "Bob", 0);
  EXPECT_EQ(session.state(), kesl_session_state::logged_in);
  session.dispatch().process_rx_kv_pair("event", "logoff", 0);
  EXPECT_EQ(session.state(), kesl_session_state::logged_off);
  // A disconnect returns the state to not_logged_in from any of them, here from logged_off.
  session.connection().socket_disconnect(nullptr);
  EXPECT_EQ(session.state(), kesl_session_state::not_logged_in);
}

TEST_F(game_session_test, login_and_disconnected_screen_drive_the_same_window_steps_through_the_ports) {
  log_capture quiet(1);
  session.dispatch().process_rx_kv_pair("login", "Bob", 0);
  // picked drops the other port calls that a login makes, leaving only these window steps in their
  // order.
  EXPECT_EQ(picked({"title Vellmoor - Player Bob", "history logged_in", "keep last 0", "hidden 0", "relayout"}),
            (call_log{"title Vellmoor - Player Bob", "history logged_in", "keep last 0", "hidden 0", "relayout"}));

  ports.log.clear();
  // The disconnected screen resets history, input, title, menus, buttons and status, records the
  // popup geometry before closing the popups, and lays out at once.
  session.connection().socket_disconnect(nullptr);
  EXPECT_EQ(picked({"history disconnected", "keep last 0", "hidden 0", "title Vellmoor", "map menu", "fkey buttons 0",
                    "status reset", "buttons disconnected", "popups record geometry", "popups close all",
                    "layout now"}),
            (call_log{"history disconnected", "keep last 0", "hidden 0", "title Vellmoor", "map menu", "fkey buttons 0",
                      "status reset", "buttons disconnected", "popups record geometry", "popups close all",
                      "layout now"}));
  // Connection texts are plain white (bold off, 37) in the main display.
  EXPECT_TRUE(ports.logged("main m 22"));
  EXPECT_TRUE(ports.logged("main m 37"));
  EXPECT_NE(ports.displays.main.text.find("Connection to server closed.\n"), std::string::npos);
}

TEST_F(game_session_test, every_progress_report_of_a_connection_resets_the_tagged_text_parser) {
  for (kesl_connect_progress progress :
       {kesl_connect_progress::transport_up, kesl_connect_progress::authenticated, kesl_connect_progress::failed}) {
    // ";sgro" leaves the parser partway through a tag, so the ASSERT checks that each progress
    // report really starts from a non-text state.
    session.dispatch().process_game_text(";sgro", 5);
    ASSERT_NE(session.dispatch().parser().current_state(), telnet_protocol_parser::text);
    session.connection().connection_status(progress);
    EXPECT_EQ(session.dispatch().parser().current_state(), telnet_protocol_parser::text)
        << static_cast<int>(progress);
  }
  // Authenticated: the player's commands now use the "connected" history.
  EXPECT_TRUE(ports.logged("history connected"));
}

TEST_F(game_session_test, popups_close_with_the_connection_and_game_text_returns_to_the_main_display) {
  recording_display_port& chat = ports.displays.add_popup("chat");
  session.dispatch().process_tagged_data("append", "chat", 4);
  session.dispatch().process_game_text("hello\n", 6);
  EXPECT_EQ(chat.text, "hello\n");

  // A disconnect closes the server's popups, so text after it goes to main and the "chat" popup
  // keeps only "hello\n".
  session.connection().socket_disconnect("Gone.");
  session.dispatch().process_game_text("after\n", 6);
  EXPECT_EQ(chat.text, "hello\n");
  EXPECT_NE(ports.displays.main.text.find("after\n"), std::string::npos);
}

TEST_F(game_session_test, status_values_live_in_the_session_and_reach_the_status_view) {
  tessel_rpc::hpbar_data bars;
  bars.set_hp(30);
  bars.set_max_hp(40);
  session.dispatch().rx_hpbar(bars);
  EXPECT_EQ(session.status().hp, 30);
  EXPECT_TRUE(ports.logged("repaint status display"));
  // The status port receives the painted values as well as the repaint call.
  EXPECT_EQ(ports.status.painted.hp, 30);
  EXPECT_EQ(ports.status.painted.max_hp, 40);
}

TEST_F(game_session_test, a_session_without_ports_does_nothing_visible_and_keeps_its_state) {
  // Default-constructed ports have nothing attached; the session must still track state without
  // displaying anything.
  kesl_game_session bare{kesl_session_ports{}, config, system, &cache, &registry};
  log_capture quiet(1);
  bare.dispatch().process_rx_kv_pair("login", "Bob", 0);
  bare.dispatch().process_game_text("text with no display\n", 21);
  EXPECT_EQ(bare.state(), kesl_session_state::logged_in);
}

}  // namespace
