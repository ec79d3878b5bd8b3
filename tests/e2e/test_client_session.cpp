// The real client executable against the demo world on loopback: it connects
// and authenticates by itself, reports its version, sends what is typed,
// follows the login dialogue, records the character, shows the disconnected
// screen when the world goes away and connects again on "connect"; and it
// recovers from a refused handshake.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "core/string_buffer.h"
#include "kesl_rpc/rk_keys.h"
#include "tests/e2e/client_harness.h"
#include "support/log_capture.h"
#include "tools/demo/demo_player.h"

namespace {

constexpr int start_ms = 15000;  // start-up of the client under xvfb, TLS and the key handshake
constexpr int step_ms = 8000;
constexpr const char* disconnected_hint = "To log in again, type 'connect'";

const kesl_demo_player* player_named(kesl_demo_server& world, const std::string& name) {
  for (const kesl_demo_player* player : world.roster().players())
    if (player->name() == name) return player;
  return nullptr;
}

TEST(ClientAgainstDemoWorld, LogsInPlaysIsDroppedAndConnectsAgain) {
  log_capture server_log(2);
  e2e_client_harness run;
  std::string dump;

  // Connected and authenticated with no help: the world greets and asks.
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  const int port = run.world_port();
  kesl_demo_server* world = run.world();
  EXPECT_EQ(world->connection_count(), 1);
  EXPECT_EQ(e2e_field(dump, "session_state"), "0");
  ASSERT_TRUE(run.wait_until([&] { return server_log.contains("runs client version"); },
                             step_ms))
      << server_log.text();
  EXPECT_TRUE(server_log.contains("authenticated as"));

  // The typed name arrives at the world as a text block; the password prompt
  // switches the input line to hidden.
  ASSERT_TRUE(run.type("aldo"));
  ASSERT_TRUE(run.wait_until(
      [&] {
        const kesl_demo_player* p = player_named(*world, "Aldo");
        return p && p->stage() == kesl_demo_player::stage_password;
      },
      step_ms));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "hidden_input") == "1"; }, step_ms, &dump))
      << dump;
  EXPECT_TRUE(e2e_shows(dump, "Password:")) << dump;

  // The password is taken, and it is not echoed.
  ASSERT_TRUE(run.type("hunter2"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "session_state") == "2"; }, step_ms, &dump))
      << dump;
  EXPECT_EQ(e2e_field(dump, "title"), "Vellmoor - Player Aldo");
  EXPECT_EQ(e2e_field(dump, "hidden_input"), "0");
  EXPECT_FALSE(e2e_shows(dump, "hunter2")) << dump;
  ASSERT_NE(world->roster().find_playing("Aldo"), nullptr);
  // The login event made Aldo the system configuration's character.
  EXPECT_NE(run.read_config_file("vellmoor.cfg").find("Aldo"), std::string::npos)
      << run.read_config_file("vellmoor.cfg");

  // A command goes out and the world's answer comes back into the display.
  ASSERT_TRUE(run.type("say lanterns at dusk"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, "You say 'lanterns at dusk'"); },
                            step_ms, &dump))
      << dump;
  const int start_room = world->roster().find_playing("Aldo")->room();
  ASSERT_TRUE(run.type("north"));
  EXPECT_TRUE(run.wait_until(
      [&] {
        const kesl_demo_player* p = world->roster().find_playing("Aldo");
        return p && p->room() != start_room;
      },
      step_ms));

  // The world goes away: the farewell and the disconnected screen.
  run.stop_world();
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, disconnected_hint); }, step_ms, &dump))
      << dump;
  EXPECT_TRUE(e2e_shows(dump, "The demo world is shutting down. Farewell!")) << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "0");
  EXPECT_EQ(e2e_field(dump, "title"), "Vellmoor");

  // Back on the same port, "connect" brings the greeting once more.
  ASSERT_TRUE(run.start_world(port));
  world = run.world();
  const int greetings_before = e2e_count(dump, "By what name do you wish to be known?");
  ASSERT_TRUE(run.type("connect"));
  ASSERT_TRUE(run.wait_dump(
      [&](const std::string& d) { return e2e_count(d, "By what name do you wish to be known?") > greetings_before; },
      start_ms, &dump))
      << dump;
  EXPECT_EQ(world->connection_count(), 1);

  // The orderly exit ends the process by itself.
  run.stop_world();
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "session_state") == "0"; }, step_ms, &dump));
  ASSERT_TRUE(run.send_control("quit"));
  int status = -1;
  ASSERT_TRUE(run.wait_client_exit(step_ms, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Leaving wrote the character's own settings file.
  const std::string character = run.read_config_file("char_configs/Aldo.cfg");
  EXPECT_FALSE(character.empty());
  EXPECT_NE(character.find("Aldo"), std::string::npos) << character;
}

TEST(ClientAgainstDemoWorld, AServerKeyItDoesNotTrustEndsInTheDisconnectedScreen) {
  log_capture server_log(2);
  e2e_client_harness run;
  // The client trusts a stranger instead of the key that signed the world's.
  kesl_rk stranger;
  ASSERT_TRUE(stranger.generate(2048, "stranger", "stranger-1"));
  string_buffer text;
  ASSERT_TRUE(stranger.epkt(text));
  ASSERT_EQ(::mkdir(run.config_dir().c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((run.config_dir() + "/keys").c_str(), 0700), 0);
  std::ofstream(run.config_dir() + "/keys/trust.pub") << text.c_str();

  ASSERT_TRUE(run.start_world());
  ASSERT_TRUE(run.start_client(run.world_port()));
  std::string dump;
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, disconnected_hint); }, start_ms, &dump))
      << dump;
  EXPECT_FALSE(e2e_shows(dump, "By what name do you wish to be known?")) << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "0");
  EXPECT_TRUE(run.wait_until([&] { return run.world()->connection_count() == 0; }, step_ms));
  EXPECT_TRUE(run.world()->roster().players().empty());
  // The client refused the world's key, and is still there.
  EXPECT_NE(run.read_config_file("tessel_log.txt").find("Bad Server Public Key"), std::string::npos)
      << run.read_config_file("tessel_log.txt");
  EXPECT_TRUE(run.client_running());
}

}  // namespace
