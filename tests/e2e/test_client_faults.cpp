// The real client executable against a scripted server that misbehaves on
// cue: a frame damaged on the way ends the connection cleanly and "connect"
// recovers; unanswered keepalives warn twice and then end the connection; a
// server that refuses the client's key leaves the client on the
// disconnected screen with nothing of the game shown; what a server sends
// as it closes is shown before the disconnected screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/client_harness.h"
#include "tests/e2e/scripted_world.h"

namespace {

constexpr int start_ms = 15000;
constexpr int step_ms = 8000;
constexpr const char* disconnected_hint = "To log in again, type 'connect'";
constexpr const char* greeting_line = "The scripted world is listening.";

bool received(const e2e_scripted_world& world, const std::string& text) {
  const auto& all = world.received_text();
  return std::find(all.begin(), all.end(), text) != all.end();
}

// Starts the world and the client on it, and waits for the world's greeting.
void start_greeted(e2e_client_harness& run, e2e_scripted_world& world, std::string* dump) {
  std::string error;
  ASSERT_TRUE(world.start(false, &error)) << error;
  run.add_pump([&world] { world.run_pass(); });
  ASSERT_TRUE(run.start_client(world.port()));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, greeting_line); }, start_ms, dump))
      << *dump;
}

TEST(ClientAgainstScriptedWorld, TypedLinesArriveWholeAndADamagedFrameEndsTheConnection) {
  e2e_client_harness run;
  e2e_scripted_world world;
  std::string dump;
  start_greeted(run, world, &dump);
  if (HasFatalFailure()) return;
  EXPECT_EQ(world.authenticated_count(), 1);
  ASSERT_TRUE(run.wait_until([&] { return world.client_versions().size() == 1; }, step_ms));
  EXPECT_FALSE(world.client_versions()[0].empty());

  // What is typed reaches the server as one text block, line feed included.
  ASSERT_TRUE(run.type("look at the sky"));
  ASSERT_TRUE(run.wait_until([&] { return received(world, "look at the sky\n"); }, step_ms));

  // A sound block first, then one whose last byte is flipped under TLS.
  world.send_text("This line arrives intact.\n");
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, "This line arrives intact."); }, step_ms,
                            &dump))
      << dump;
  world.corrupt_next_output();
  world.send_text("This line is damaged on the way.\n");
  ASSERT_TRUE(run.wait_until([&] { return world.corruption_sent(); }, step_ms));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, disconnected_hint); }, step_ms, &dump))
      << dump;
  EXPECT_FALSE(e2e_shows(dump, "damaged on the way")) << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "0");
  EXPECT_TRUE(run.wait_until([&] { return world.connection_count() == 0; }, step_ms));
  // It was the frame check that caught it, not the TLS layer.
  const std::string log = run.read_config_file("tessel_log.txt");
  EXPECT_NE(log.find("receive data corruption"), std::string::npos) << log;

  // The client stays usable: "connect" makes a fresh connection.
  ASSERT_TRUE(run.type("connect"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_count(d, greeting_line) == 2; }, start_ms, &dump))
      << dump;
  EXPECT_EQ(world.authenticated_count(), 2);
  EXPECT_EQ(world.connection_count(), 1);
}

TEST(ClientAgainstScriptedWorld, UnansweredKeepalivesWarnTwiceThenEndTheConnection) {
  e2e_client_harness run;
  e2e_scripted_world world;
  std::string dump;
  start_greeted(run, world, &dump);
  if (HasFatalFailure()) return;

  // The client's seconds are stepped through the control pipe, a few at a
  // time so its pings reach the server between the steps.
  world.set_withhold_keepalive(true);
  bool ended = false;
  for (int round = 0; round < 60 && !ended; ++round) {
    ASSERT_TRUE(run.send_control("seconds 5"));
    dump = run.dump();
    ended = e2e_shows(dump, disconnected_hint);
  }
  ASSERT_TRUE(ended) << dump;
  EXPECT_EQ(e2e_count(dump, "Warning - network lag, unable contact server.  Retrying."), 2) << dump;
  EXPECT_TRUE(e2e_shows(dump, "Network connection timed out.")) << dump;
  EXPECT_EQ(world.withheld_keepalives(), 3);
  EXPECT_EQ(e2e_field(dump, "session_state"), "0");
  EXPECT_TRUE(run.wait_until([&] { return world.connection_count() == 0; }, step_ms));
}

TEST(ClientAgainstScriptedWorld, AServerThatRefusesTheClientKeyLeavesTheDisconnectedScreen) {
  e2e_client_harness run;
  e2e_scripted_world world;
  std::string error;
  ASSERT_TRUE(world.start(true, &error)) << error;
  run.add_pump([&] { world.run_pass(); });
  ASSERT_TRUE(run.start_client(world.port()));
  std::string dump;
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, disconnected_hint); }, start_ms, &dump))
      << dump;
  EXPECT_GE(world.refused_count(), 1);
  EXPECT_EQ(world.authenticated_count(), 0);
  EXPECT_FALSE(e2e_shows(dump, greeting_line)) << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "0");
  EXPECT_EQ(e2e_field(dump, "title"), "Vellmoor");
  EXPECT_TRUE(run.client_running());
}

// A server that logs a character in, asks for a password and says goodbye
// just before it hangs up: all of it is read in the same pass as the close.
// It is shown before the disconnected screen, which then leaves nothing of
// the session behind (state, title, hidden input).
TEST(ClientAgainstScriptedWorld, WhatAServerSaysAsItClosesComesBeforeTheDisconnectedScreen) {
  e2e_client_harness run;
  e2e_scripted_world world;
  std::string dump;
  start_greeted(run, world, &dump);
  if (HasFatalFailure()) return;

  world.send_event("login", "Arwen");
  world.send_text("Farewell, Arwen.\n");
  world.send_text("Password: \xff\xfe\x01");  // the hidden-input code
  world.close_clients("player quit");
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, disconnected_hint); }, step_ms, &dump))
      << dump;
  // In the display's text: the dump's header may quote lines of it too.
  const std::string text = dump.substr(dump.find("\ntext\n"));
  const auto farewell = text.find("Farewell, Arwen.");
  ASSERT_NE(farewell, std::string::npos) << dump;
  EXPECT_LT(farewell, text.find(disconnected_hint)) << dump;
  EXPECT_EQ(e2e_count(dump, disconnected_hint), 1) << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "0");
  EXPECT_EQ(e2e_field(dump, "title"), "Vellmoor");
  EXPECT_EQ(e2e_field(dump, "hidden_input"), "0");
  EXPECT_TRUE(run.wait_until([&] { return world.connection_count() == 0; }, step_ms));
}

}  // namespace
