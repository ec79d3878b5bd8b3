// The commands see the game connection as "connected" only once it is
// established: while it is still being set up, "connect" and "quit" typed by
// the player are the disconnected-mode words, not text for a server that
// cannot hear them yet.
#include <gtest/gtest.h>

#include "app/game_connection_commands.h"
#include "kesl_rpc/socket_test_support.h"
#include "session/connection.h"
#include "session/host_cache.h"
#include "session/rpc_socket.h"
#include "session/connection_fixtures.h"
#include "session/connection_test_server.h"

namespace {

TEST(game_connection_commands, a_connection_being_set_up_is_not_connected_until_authenticated) {
  ASSERT_TRUE(socket_test_tls_ready());
  kesl_socket_registry registry;
  recording_owner owner;
  kesl_host_cache cache;
  game_connection connection{&owner, &cache, &registry};
  kesl_game_connection_commands commands{connection};
  auto io = [&](const std::function<bool()>& done) {
    return drive_until({&registry}, done, 4000, 5000, pass_steps::input_output_only);
  };

  {
    raw_listener silent;  // accepts TCP and never speaks TLS
    connection.set_server("127.0.0.1", silent.port());
    ASSERT_TRUE(connection.connect(0));
    kesl_network_socket accepted = silent.accept_one();
    ASSERT_TRUE(io([&] { return connection.socket()->connection_state() == 3; }));
    EXPECT_TRUE(connection.has_socket());
    EXPECT_FALSE(commands.connected()) << "TLS has not even started";
    connection.disconnect("Disconnecting.");
    drive_passes({&registry}, 20, pass_steps::input_output_only);
  }

  connection_test_server server{&registry};
  ASSERT_TRUE(server.listening());
  connection.set_server("127.0.0.1", server.port());
  ASSERT_TRUE(connection.connect(0));
  ASSERT_TRUE(io([&] { return !server.sockets.empty() && !server.last()->versions.empty(); }));
  EXPECT_TRUE(commands.connected());
  connection.disconnect("Disconnecting.");
  drive_passes({&registry}, 20, pass_steps::input_output_only);
}

}  // namespace
