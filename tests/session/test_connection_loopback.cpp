// The game connection against a real game server on loopback, built from
// the project's own RPC stack in the server role: a successful connection
// and its version report, commands and game text both ways, the ways a
// connection ends (auth refused, server closes, keepalives unanswered, a
// corrupted frame, a server that never speaks TLS, a refused connect,
// Disconnect at any stage), and host names against dotted addresses.
// Everything runs on 127.0.0.1; every loop is bounded in passes and time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/system_config.h"
#include "connection_fixtures.h"
#include "connection_test_server.h"
#include "session/connection.h"
#include "session/connection_texts.h"
#include "session/dispatch_services.h"
#include "session/session_fixture.h"
#include "session/host_cache.h"
#include "session/rpc_socket.h"

namespace {

const std::string closed_screen = disconnected_screen_text("Connection to server closed.\n");
const std::string failed_lines = "Unable to connect to remote server.\nPlease check your network connection.\n";

class ConnectionLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(socket_test_tls_ready());
    ASSERT_NE(dev_server_key(), nullptr);
    ASSERT_TRUE(server.listening());
    connection.set_server("127.0.0.1", server.port());
    // The client's handlers for what the server sends; the real window
    // registers the game's services here.
    owner.on_register = [this](kesl_rpc_channel_interface* services) {
      services->register_packet_handler(new kesl_rpc_channel_packet_handler<kesl_client_rpc::text_block>(
          "text_block", [this](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&,
                               const kesl_client_rpc::text_block& message) { game_text += message.text(); }));
    };
  }

  // The tests count seconds themselves (one_second), so passes never run the
  // once-a-second step on their own.
  bool drive(const std::function<bool()>& done, int max_ms = 5000) {
    return drive_until({&registry}, done, 4000, max_ms, pass_steps::input_output_only);
  }
  void passes(int count) { drive_passes({&registry}, count, pass_steps::input_output_only); }
  // Connects and waits until the server has the version report on a new
  // connection.
  void connect_and_authenticate() {
    std::size_t before = server.sockets.size();
    ASSERT_TRUE(connection.connect(0));
    ASSERT_TRUE(drive([&] { return server.sockets.size() > before && !server.last()->versions.empty(); }))
        << "server: " << (server.last() ? server.last()->failure : "no connection");
  }
  // One second of the client: the once-a-second step, then passes until
  // the traffic it caused has settled.
  void one_second() {
    registry.once_a_second_all();
    passes(6);
  }
  bool disconnected() const { return owner.count_on_screen("To log in again") > 0; }

  kesl_socket_registry registry;
  connection_test_server server{&registry};
  recording_owner owner;
  kesl_host_cache cache;
  game_connection connection{&owner, &cache, &registry};
  std::string game_text;
};

TEST_F(ConnectionLoopback, ConnectsAuthenticatesAndReportsItsVersion) {
  log_capture log(2);
  connect_and_authenticate();
  EXPECT_TRUE(connection.is_connected());
  const auto& report = server.last()->versions.front();
  EXPECT_EQ(report.client_version(), "1.102-w32-rc1");
  EXPECT_EQ(report.client_uuid(), kesl_client_system_config::instance().get_uuid());
  EXPECT_EQ(report.client_protocol(), "tessel");
  EXPECT_EQ(server.last()->versions.size(), 1u);

  EXPECT_EQ(owner.screen, "\n\nConnecting to server...\n");
  EXPECT_EQ(owner.history, "connected");
  EXPECT_EQ(owner.registrations, 1);
  EXPECT_TRUE(log.contains("kesl_mw::socket_update_start_connection_status() got status 2.\n"));
  EXPECT_TRUE(log.contains("Client got server username 'vellmoor-server'\n"));
  EXPECT_TRUE(log.contains("kesl_mw::socket_update_start_connection_status() got status 4.\n"));
  // Status 4, then the services: the version report is already on its way.
  auto history = std::find(owner.events.begin(), owner.events.end(), "history connected");
  auto registered = std::find(owner.events.begin(), owner.events.end(), "register services");
  EXPECT_LT(history, registered);

  // Not yet measured: the lag report says so.
  owner.forget();
  connection.lag_report();
  EXPECT_EQ(owner.screen, "\nSorry, connection latency data not yet available.\n");
}

TEST_F(ConnectionLoopback, CommandsTravelAsTextBlocksAndGameTextComesBack) {
  connect_and_authenticate();
  EXPECT_TRUE(connection.send_command("look"));
  EXPECT_TRUE(connection.send_command(""));
  std::string long_line(6000, 'x');
  EXPECT_TRUE(connection.send_command(long_line.c_str()));
  test_server_socket* peer = server.last();
  ASSERT_TRUE(drive([&] { return peer->commands.size() == 3; }));
  EXPECT_EQ(peer->commands[0], "look\n");
  EXPECT_EQ(peer->commands[1], "\n");
  EXPECT_EQ(peer->commands[2], std::string(5998, 'x') + "\n");

  ASSERT_EQ(peer->send_text("Welcome to \x1b[1;33mVellmoor\x1b[0m.\r\n"), 1);
  ASSERT_TRUE(drive([&] { return !game_text.empty(); }));
  EXPECT_EQ(game_text, "Welcome to \x1b[1;33mVellmoor\x1b[0m.\r\n");
}

TEST_F(ConnectionLoopback, TheGameServicesRegisteredAtAuthenticationReceiveTheServersMessages) {
  session_fixture session;
  owner.on_register = [&](kesl_rpc_channel_interface* services) {
    EXPECT_EQ(kesl_register_game_services(*services, session.dispatch), 1);
  };
  connect_and_authenticate();
  test_server_socket* peer = server.last();
  kesl_client_rpc::generic_kv_event login;
  login.set_key("login");
  login.set_kvalue("Arwen");
  ASSERT_EQ(peer->channel_interface().tx_send_packet("kvp", login), 1);
  ASSERT_EQ(peer->send_text("You are standing in a quiet glade.\r\n"), 1);
  ASSERT_TRUE(drive([&] { return !session.ports.displays.main.ansi.empty(); }));
  EXPECT_EQ(session.ports.window.title, "Vellmoor - Player Arwen");
  EXPECT_EQ(session.ports.displays.main.ansi, "You are standing in a quiet glade.\r\n");
}

TEST_F(ConnectionLoopback, RefusedAuthenticationShowsTheFailureThenOneDisconnectedScreen) {
  kesl_rk stranger_trust;
  ASSERT_TRUE(stranger_trust.generate(2048, "stranger-trust", "trust-x"));
  connection_test_server picky(&registry, &stranger_trust);
  connection.set_server("127.0.0.1", picky.port());
  ASSERT_TRUE(connection.connect(0));
  ASSERT_TRUE(drive([&] { return disconnected(); }));
  passes(20);
  EXPECT_EQ(owner.screen, "\n\nConnecting to server...\n" + failed_lines + closed_screen);
  EXPECT_FALSE(connection.has_socket());
  EXPECT_EQ(owner.registrations, 0);
  ASSERT_NE(picky.last(), nullptr);
  EXPECT_TRUE(picky.last()->commands.empty());
  EXPECT_TRUE(picky.last()->versions.empty());

  // Nothing is left that would block the next connect.
  connection.set_server("127.0.0.1", server.port());
  connect_and_authenticate();
}

TEST_F(ConnectionLoopback, ServerClosingEndsInOneScreenAndHiddenInputOff) {
  connect_and_authenticate();
  owner.hidden = true;  // the server was asking for a password
  owner.forget();
  server.last()->close_delayed("server shutting down");
  ASSERT_TRUE(drive([&] { return disconnected(); }));
  passes(20);
  EXPECT_EQ(owner.screen, closed_screen);
  EXPECT_FALSE(owner.hidden);
  EXPECT_EQ(owner.state, 0);
  EXPECT_FALSE(connection.has_socket());
  EXPECT_FALSE(connection.is_connected());
}

// A server's last words (a farewell, a last event) usually come in the same
// read as its close. They are handed on first; once the disconnected screen
// is up, nothing more of that connection is.
class ConnectionLastWords : public ConnectionLoopback {
 protected:
  void SetUp() override {
    ConnectionLoopback::SetUp();
    owner.on_register = [this](kesl_rpc_channel_interface* services) {
      services->register_packet_handler(new kesl_rpc_channel_packet_handler<kesl_client_rpc::text_block>(
          "text_block", [this](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&,
                               const kesl_client_rpc::text_block& message) {
            arrivals.push_back((disconnected() ? "after the screen: " : "") + message.text());
            if (message.text() == hang_up_on) connection.disconnect("Disconnecting.");
          }));
    };
  }
  std::vector<std::string> arrivals;
  std::string hang_up_on;  // the client ends the connection when this text arrives
};

TEST_F(ConnectionLastWords, TextSentWithTheServersCloseArrivesBeforeTheDisconnectedScreen) {
  connect_and_authenticate();
  owner.forget();
  test_server_socket* peer = server.last();
  // Queued together: the text, TLS's close and the end of the stream leave
  // in one write and are read in one pass.
  ASSERT_EQ(peer->send_text("Farewell, Arwen.\r\n"), 1);
  peer->close_delayed("player quit");
  ASSERT_TRUE(drive([&] { return disconnected(); }));
  passes(20);
  EXPECT_EQ(arrivals, std::vector<std::string>{"Farewell, Arwen.\r\n"});
  EXPECT_EQ(owner.screen, closed_screen);
  EXPECT_EQ(owner.state, 0);
  EXPECT_FALSE(connection.has_socket());
}

TEST_F(ConnectionLastWords, BlocksBehindTheCloseAreNeverHandedOn) {
  connect_and_authenticate();
  owner.forget();
  test_server_socket* peer = server.last();
  hang_up_on = "Goodbye.\r\n";
  for (const char* text : {"You feel sleepy.\r\n", "Goodbye.\r\n", "You are standing in a glade.\r\n"})
    ASSERT_EQ(peer->send_text(text), 1);
  ASSERT_TRUE(drive([&] { return disconnected(); }));
  passes(20);
  EXPECT_EQ(arrivals, (std::vector<std::string>{"You feel sleepy.\r\n", "Goodbye.\r\n"}));
  EXPECT_EQ(owner.count_on_screen("To log in again"), 1);
}

TEST_F(ConnectionLoopback, UnansweredKeepalivesWarnTwiceThenEndTheConnection) {
  connect_and_authenticate();
  test_server_socket* peer = server.last();
  owner.forget();

  // One unanswered keepalive, then an answered one: the count starts again.
  peer->withhold_keepalive = true;
  for (int s = 0; s < 120 && owner.count_on_screen(kesl_text_network_lag) < 1; ++s) one_second();
  ASSERT_EQ(owner.count_on_screen(kesl_text_network_lag), 1);
  ASSERT_EQ(connection.socket()->keepalive_failures(), 1);
  peer->withhold_keepalive = false;
  for (int s = 0; s < 120 && owner.pings == 0; ++s) one_second();
  ASSERT_EQ(owner.pings, 1);
  EXPECT_EQ(connection.socket()->keepalive_failures(), 0);
  EXPECT_TRUE(connection.latency_figures(nullptr, nullptr, nullptr, nullptr) ||
              owner.last_ping == 0);  // loopback may measure 0 ms

  // Now three in a row: two more warnings, then the end.
  peer->withhold_keepalive = true;
  for (int s = 0; s < 200 && !disconnected(); ++s) one_second();
  ASSERT_TRUE(disconnected());
  passes(20);
  EXPECT_EQ(owner.count_on_screen(kesl_text_network_lag), 3);
  EXPECT_EQ(owner.count_on_screen("To log in again"), 1);
  std::string warning = "\n\n" + std::string(kesl_text_network_lag) + "\n";
  std::string tail = warning + disconnected_screen_text("Network connection timed out.");
  ASSERT_GE(owner.screen.size(), tail.size());
  EXPECT_EQ(owner.screen.substr(owner.screen.size() - tail.size()), tail);
  EXPECT_EQ(peer->withheld, 4);
  EXPECT_FALSE(connection.has_socket());

  // The reason was shown once and cleared: the next end is an ordinary close.
  owner.forget();
  connect_and_authenticate();
  server.last()->close_delayed("bye");
  ASSERT_TRUE(drive([&] { return disconnected(); }));
  EXPECT_EQ(owner.screen.substr(owner.screen.size() - closed_screen.size()), closed_screen);
}

TEST_F(ConnectionLoopback, AnsweredKeepaliveFeedsThePingDisplayAndTheLagReport) {
  connect_and_authenticate();
  kesl_rpc_channel_interface& services = connection.socket()->channel_interface();
  for (int s = 0; s < 60 && services.pending_transaction_count() == 0; ++s) registry.once_a_second_all();
  ASSERT_EQ(services.pending_transaction_count(), 1) << "the keepalive is waiting to go out";
  {
    // The answer takes a second to come back.
    shifted_clock clock;
    clock.advance_seconds(1);
    ASSERT_TRUE(drive([&] { return owner.pings > 0; }));
  }
  // The process clock smooths the jump, so the figure is not exactly 1000.
  ASSERT_GT(owner.last_ping, 0);
  ASSERT_LE(owner.last_ping, 2000);
  int figures[4] = {0, 0, 0, 0};
  ASSERT_TRUE(connection.latency_figures(&figures[0], &figures[1], &figures[2], &figures[3]));
  EXPECT_EQ(figures[0], owner.last_ping);
  EXPECT_EQ(figures[1], owner.last_ping) << "the first figure is its own average";

  owner.forget();
  connection.lag_report();
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "\nObserved latency: %7d ms     Recent average: %7d ms\n"
                "Peer latency:     %7d ms     Recent average: %7d ms\n",
                figures[0], figures[1], figures[2], figures[3]);
  EXPECT_EQ(owner.screen, expected);
}

TEST_F(ConnectionLoopback, DisconnectWhileAKeepaliveIsPendingGivesNoFalseLagWarning) {
  connect_and_authenticate();
  server.last()->withhold_keepalive = true;
  for (int s = 0; s < 60 && server.last()->withheld == 0; ++s) one_second();
  ASSERT_EQ(server.last()->withheld, 1);
  owner.forget();
  connection.disconnect("Disconnecting.");
  passes(20);
  EXPECT_EQ(owner.screen, closed_screen);
  EXPECT_EQ(owner.count_on_screen("network lag"), 0);
}

TEST_F(ConnectionLoopback, CorruptedFrameEndsTheConnection) {
  log_capture log(1);
  connect_and_authenticate();
  owner.forget();
  server.last()->corrupt_next = true;
  ASSERT_TRUE(drive([&] { return disconnected(); }));
  passes(20);
  EXPECT_EQ(owner.screen, closed_screen);
  EXPECT_TRUE(log.contains("Warning in kesl_server_rpc_socket, connect failed, reason '"));
  EXPECT_FALSE(connection.has_socket());
}

TEST_F(ConnectionLoopback, ServerThatNeverSpeaksTlsIsGivenUpAtTheSetupDeadline) {
  raw_listener silent;
  connection.set_server("127.0.0.1", silent.port());
  connection.set_setup_deadline_seconds(5);
  ASSERT_TRUE(connection.connect(0));
  kesl_network_socket accepted = silent.accept_one();
  ASSERT_TRUE(accepted.valid());
  ASSERT_TRUE(drive([&] { return connection.socket()->connection_state() == 3; }));
  for (int s = 0; s < 4; ++s) one_second();
  EXPECT_FALSE(disconnected()) << "still within the deadline";
  EXPECT_TRUE(connection.has_socket());
  one_second();
  ASSERT_TRUE(disconnected());
  EXPECT_EQ(owner.screen,
            "\n\nConnecting to server...\n" + failed_lines + disconnected_screen_text(kesl_text_setup_timeout));
  EXPECT_FALSE(connection.has_socket());
}

TEST_F(ConnectionLoopback, ConnectWhileConnectingLeavesTheFirstAttemptAndDisconnectEndsIt) {
  raw_listener silent;
  connection.set_server("127.0.0.1", silent.port());
  ASSERT_TRUE(connection.connect(0));
  kesl_network_socket accepted = silent.accept_one();
  ASSERT_TRUE(drive([&] { return connection.socket()->connection_state() == 3; }));
  rpc_socket* first = connection.socket();

  owner.forget();
  log_capture log(1);
  EXPECT_FALSE(connection.connect(0));
  EXPECT_TRUE(log.contains("Error in start_rpc_connect(), connection already in progress?\n"));
  EXPECT_EQ(owner.screen, "\n\nConnecting to server...\n" +
                              disconnected_screen_text("Unable to look up address for game server."));
  EXPECT_EQ(connection.socket(), first);

  // //disconnect ends the attempt at once, at whatever stage it is.
  owner.forget();
  connection.disconnect("Disconnecting.");
  EXPECT_EQ(owner.screen, disconnected_screen_text("Disconnecting."));
  EXPECT_FALSE(connection.has_socket());
  passes(10);
  EXPECT_EQ(owner.count_on_screen("To log in again"), 1);

  connection.set_server("127.0.0.1", server.port());
  connect_and_authenticate();
}

TEST_F(ConnectionLoopback, RefusedConnectLeavesNothingBehind) {
  int closed_port = 0;
  {
    raw_listener probe;
    closed_port = probe.port();
  }
  connection.set_server("127.0.0.1", closed_port);
  connection.connect(0);
  ASSERT_TRUE(drive([&] { return disconnected(); }));
  passes(10);
  EXPECT_EQ(owner.screen, "\n\nConnecting to server...\n" + failed_lines + closed_screen);
  EXPECT_FALSE(connection.has_socket());

  owner.forget();
  connection.set_server("127.0.0.1", server.port());
  connect_and_authenticate();
}

TEST_F(ConnectionLoopback, SocketThatCannotStartIsDroppedSoTheNextConnectWorks) {
  // The system refuses a TCP connect to the broadcast address before
  // sending anything, so the start itself fails.
  connection.set_server("255.255.255.255", 3103);
  EXPECT_FALSE(connection.connect(0));
  EXPECT_EQ(owner.screen, "\n\nConnecting to server...\n" +
                              disconnected_screen_text("Unable to look up address for game server."));
  EXPECT_FALSE(connection.has_socket());
  ASSERT_TRUE(drive([&] { return registry.socket_count() == 1; })) << "only the listener stays";

  owner.forget();
  connection.set_server("127.0.0.1", server.port());
  connect_and_authenticate();
  EXPECT_EQ(owner.count_on_screen("To log in again"), 0);
}

TEST_F(ConnectionLoopback, HostNamesGoThroughTheCacheDottedAddressesDoNot) {
  connection.set_server("127.0.0.1", server.port());
  connect_and_authenticate();
  EXPECT_EQ(cache.entry_count(), 0);
  connection.close_connection();
  passes(10);

  // "connect <port>" keeps the chosen host and takes the port given.
  connection.set_server("localhost", 1);
  std::size_t before = server.sockets.size();
  ASSERT_TRUE(connection.connect(server.port()));
  ASSERT_TRUE(drive([&] { return server.sockets.size() > before && !server.last()->versions.empty(); }));
  EXPECT_EQ(cache.entry_count(), 1);
  uint32_t address = 0;
  EXPECT_TRUE(cache.cached_lookup("localhost", &address));
  for (int i = 0; i < 400 && cache.refreshes_running() > 0; ++i) usleep(5000);
}

TEST_F(ConnectionLoopback, MenuDisconnectAsksFirstWhileLoggedIn) {
  connect_and_authenticate();
  owner.forget();
  connection.menu_connect();
  EXPECT_EQ(owner.screen, "\n\nYou are already connected to the server.\n");

  struct row {
    int state;
    const char* event;
  };
  const row rows[] = {{1, "disconnect dialog 1"}, {2, "disconnect dialog 2"}, {0, "command //disconnect"},
                      {3, "command //disconnect"}};
  for (const row& r : rows) {
    owner.forget();
    owner.state = r.state;
    connection.verify_disconnect();
    EXPECT_TRUE(owner.has(r.event)) << r.state;
    EXPECT_TRUE(connection.is_connected()) << "the menu only asks; the command disconnects";
  }
}

}  // namespace
