// What the connection shows without a server: the disconnected screen, the
// network message, the lag report, the menu's connect and disconnect, the
// status texts, and the connects that are refused before any socket exists.

#include <gtest/gtest.h>

#include <string>

#include "connection_fixtures.h"
#include "session/connection.h"
#include "session/connection_texts.h"
#include "session/host_cache.h"

namespace {

// The cache's resolver always fails, so any host name that reaches it fails; dotted addresses
// never reach it. The members the connection points to are declared before it, so they are built
// first and destroyed after it.
class ConnectionScreens : public ::testing::Test {
 protected:
  recording_owner owner;
  kesl_host_cache cache{[](const char*, uint32_t*) { return false; }};
  kesl_socket_registry registry;
  game_connection connection{&owner, &cache, &registry};
};

TEST_F(ConnectionScreens, DisconnectedScreenResetsTheWindowAndSaysHowToConnectAgain) {
  // State 2 is set first so the test can show the disconnected screen resets it to 0.
  owner.state = 2;
  kesl_show_disconnected_screen(owner, "Connection to server closed.\n");
  EXPECT_EQ(owner.screen, disconnected_screen_text("Connection to server closed.\n"));
  EXPECT_EQ(owner.state, 0);
  EXPECT_EQ(owner.history, "disconnected");
  EXPECT_FALSE(owner.keep_last);
  EXPECT_FALSE(owner.hidden) << "a password prompt must not outlive its connection";
  EXPECT_EQ(owner.title, "Vellmoor");
  // Widgets first, then the text, then the controls and an immediate layout.
  std::vector<std::string> order;
  // Keeps only the four marker events, so their order is checked without depending on other events
  // in between.
  for (const auto& e : owner.events)
    if (e == "reset game widgets" || e == "white To log in again, type '" || e == "disconnected controls" ||
        e == "layout now")
      order.push_back(e);
  EXPECT_EQ(order, (std::vector<std::string>{"reset game widgets", "white To log in again, type '",
                                             "disconnected controls", "layout now"}));
}

TEST_F(ConnectionScreens, NetworkMessageGoesToTheEndInPlainWhite) {
  kesl_show_network_message(owner, kesl_text_network_lag);
  EXPECT_EQ(owner.screen, "\n\nWarning - network lag, unable contact server.  Retrying.\n");
  ASSERT_GE(owner.events.size(), 2u);
  EXPECT_EQ(owner.events[0], "follow end");
  EXPECT_EQ(owner.events[1], "reset colours");
  EXPECT_EQ(owner.events.back(), "refresh");
}

TEST_F(ConnectionScreens, LagReportHasThreeForms) {
  // The three forms are: not connected (false), connected with no figures yet (null), and
  // connected with figures.
  kesl_write_lag_report(owner, false, nullptr);
  EXPECT_EQ(owner.screen, "\nSorry, you're not connected to any server.\n");
  owner.forget();
  kesl_write_lag_report(owner, true, nullptr);
  EXPECT_EQ(owner.screen, "\nSorry, connection latency data not yet available.\n");
  owner.forget();
  // 1234567 has seven digits and exactly fills the `%7d` field, so it appears with no padding. The
  // order is observed latency, its average, peer latency, its average.
  const int figures[4] = {12, 15, 9, 1234567};
  kesl_write_lag_report(owner, true, figures);
  EXPECT_EQ(owner.screen,
            "\nObserved latency:      12 ms     Recent average:      15 ms\n"
            "Peer latency:           9 ms     Recent average: 1234567 ms\n");
}

TEST_F(ConnectionScreens, WithoutAConnectionTheOperationsSaySo) {
  connection.lag_report();
  EXPECT_EQ(owner.screen, "\nSorry, you're not connected to any server.\n");
  owner.forget();

  log_capture log(1);
  EXPECT_FALSE(connection.send_command("look"));
  EXPECT_TRUE(log.contains("Error in send_command(), no connection available?\n"));
  EXPECT_TRUE(owner.screen.empty()) << "a lost command is only logged";

  // Every figure is preset to 7 so the zero sum shows that a failed latency_figures clears all
  // four outputs.
  int figures[4] = {7, 7, 7, 7};
  EXPECT_FALSE(connection.latency_figures(&figures[0], &figures[1], &figures[2], &figures[3]));
  EXPECT_EQ(figures[0] + figures[1] + figures[2] + figures[3], 0);

  connection.verify_disconnect();
  EXPECT_EQ(owner.screen, "\n\nYou are not connected to the server.\n");
  owner.forget();
  connection.menu_connect();
  EXPECT_TRUE(owner.has("command connect"));
  owner.forget();
  connection.disconnect("Disconnecting.");
  EXPECT_EQ(owner.screen, disconnected_screen_text("Disconnecting."));
  owner.forget();
  // Even with no socket, socket_disconnect shows the ordinary closed screen and logs an error.
  connection.socket_disconnect(nullptr);
  EXPECT_EQ(owner.screen, disconnected_screen_text("Connection to server closed.\n"));
  EXPECT_TRUE(log.contains("Error in socket_disconnect(), no connection available?\n"));
}

TEST_F(ConnectionScreens, StatusCodesLogResetTheParserAndWriteTheirTexts) {
  log_capture log(2);
  // transport_up only logs and resets the parser; it writes nothing to the screen.
  connection.socket_update_start_connection_status(kesl_connect_progress::transport_up);
  EXPECT_TRUE(log.contains("kesl_mw::socket_update_start_connection_status() got status 2.\n"));
  EXPECT_TRUE(log.contains("connect status success\n"));
  EXPECT_TRUE(owner.screen.empty());
  EXPECT_EQ(owner.count("reset parser"), 1);

  connection.socket_update_start_connection_status(kesl_connect_progress::failed);
  EXPECT_TRUE(log.contains("connect status failed\n"));
  EXPECT_EQ(owner.screen, "Unable to connect to remote server.\nPlease check your network connection.\n");
  EXPECT_EQ(owner.count("reset parser"), 2);

  owner.forget();
  connection.socket_update_start_connection_status(kesl_connect_progress::authenticated);
  EXPECT_TRUE(log.contains("connect status auth success\n"));
  EXPECT_EQ(owner.history, "connected");
  EXPECT_TRUE(owner.has("refresh"));
}

TEST_F(ConnectionScreens, ConnectsRefusedBeforeAnySocketExists) {
  struct row {
    const char* host;
    int port;
    bool key;
    const char* screen_reason;
  };
  // Each row fails before a socket exists: an unresolvable host, a port above 65535, or no client
  // key. Port 0 in the first row means the stored default port is used.
  const row rows[] = {
      {"game.example", 0, true, "Unable to look up address for game server."},  // the resolver finds nothing
      {"127.0.0.1", 70000, true, "Invalid port 70000; ports run from 1 to 65535."},
      {"127.0.0.1", 65536, true, "Invalid port 65536; ports run from 1 to 65535."},
      {"127.0.0.1", 4000, false, kesl_text_no_client_key},
  };
  for (const row& r : rows) {
    owner.forget();
    connection.set_server(r.host, game_connection::default_port);
    // The null key source is installed only for the last row, so it cannot affect the earlier
    // rows.
    if (!r.key) connection.set_key_source([] { return static_cast<const kesl_rk*>(nullptr); });
    EXPECT_FALSE(connection.connect(r.port)) << r.host << ":" << r.port;
    EXPECT_FALSE(connection.has_socket());
    EXPECT_EQ(registry.socket_count(), 0) << "nothing may be left behind";
    // Every refused connect still shows "Connecting to server..." before the disconnected screen
    // with its reason.
    EXPECT_EQ(owner.screen, "\n\nConnecting to server...\n" + disconnected_screen_text(r.screen_reason));
    EXPECT_EQ(owner.events.front(), "clear hint buttons");
  }
}

TEST_F(ConnectionScreens, ServerSettingKeepsItsHostForPortOnlyConnects) {
  EXPECT_EQ(connection.server_port(), 3103);
  EXPECT_NE(connection.server_host().find(".example"), std::string::npos);
  connection.set_server("game.example", 4000);
  EXPECT_EQ(connection.server_host(), "game.example");
  EXPECT_EQ(connection.server_port(), 4000);
  // A port of 0 falls back to the default 3103 while the host is kept.
  connection.set_server("game.example", 0);
  EXPECT_EQ(connection.server_port(), 3103);
}

}  // namespace
