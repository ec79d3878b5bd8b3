// The real client speaking through a scripted speech service on a local
// socket (SPEECHD_ADDRESS): a returning player whose character has speech on
// hears the demo world's welcome and prompts in order, never the password;
// and the demo world's "announce" is announced.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "speech/speech_text.h"
#include "tests/speech/scripted_speech_server.h"
#include "tests/e2e/client_harness.h"
#include "tests/e2e/speech_character.h"
#include "tools/demo/demo_world.h"

namespace {

constexpr int start_ms = 15000;
constexpr int step_ms = 8000;

// The welcome screen's lines as speech says them, in order.
std::vector<std::string> welcome_as_spoken() {
  std::vector<std::string> lines;
  const std::string screen = kesl_demo_welcome_screen();
  for (size_t start = 0, end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string spoken = kesl_speech_text(screen.substr(start, end - start), kesl_speech_source::ansi);
    if (!spoken.empty()) lines.push_back(spoken);
  }
  return lines;
}

bool heard(const scripted_speech_server& speech, const std::string& part) {
  for (const std::string& text : speech.spoken())
    if (text.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(ClientSpeech, AReturningPlayerHearsTheWelcomeInOrderAndNeverThePassword) {
  scripted_speech_server speech;
  ASSERT_TRUE(speech.listening());
  e2e_client_harness run;
  e2e_returning_player_with_speech(run, "Aldo");
  run.add_client_environment("SPEECHD_ADDRESS=" + speech.address());
  ASSERT_TRUE(run.start_world());
  ASSERT_TRUE(run.start_client(run.world_port()));

  // The name prompt waits without a line feed; it is spoken all the same.
  ASSERT_TRUE(run.wait_until([&] { return heard(speech, "By what name do you wish to be known?"); }, start_ms))
      << ::testing::PrintToString(speech.spoken());
  const std::vector<std::string> welcome = welcome_as_spoken();
  ASSERT_GE(welcome.size(), 5u);
  std::vector<std::string> spoken = speech.spoken();
  const auto first = std::find(spoken.begin(), spoken.end(), welcome.front());
  ASSERT_NE(first, spoken.end()) << ::testing::PrintToString(spoken);
  ASSERT_GE(static_cast<size_t>(spoken.end() - first), welcome.size());
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(welcome.size())), welcome);
  // Game text goes with the "text" priority.
  const std::vector<std::string> commands = speech.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "SET SELF PRIORITY TEXT"), commands.end())
      << ::testing::PrintToString(commands);

  ASSERT_TRUE(run.type("aldo"));
  ASSERT_TRUE(run.wait_until([&] { return heard(speech, "Password:"); }, step_ms))
      << ::testing::PrintToString(speech.spoken());
  ASSERT_TRUE(run.type("hunter2"));
  ASSERT_TRUE(run.wait_until([&] { return heard(speech, "Logged in as Aldo."); }, step_ms))
      << ::testing::PrintToString(speech.spoken());

  // The world's announcements: health under a quarter; the channel message is
  // in the main display (no channel window) and spoken as game text.
  ASSERT_TRUE(run.type("announce"));
  ASSERT_TRUE(run.wait_until([&] { return heard(speech, "Health low: 24 of 120."); }, step_ms))
      << ::testing::PrintToString(speech.spoken());
  ASSERT_TRUE(run.wait_until([&] { return heard(speech, "Bran: Did you hear the tower bell?"); }, step_ms))
      << ::testing::PrintToString(speech.spoken());

  for (const std::string& text : speech.spoken()) EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  ASSERT_TRUE(run.send_control("quit"));
  int status = 0;
  EXPECT_TRUE(run.wait_client_exit(step_ms, &status));
}

TEST(ClientSpeech, AMissingServiceCostsOneLineAndTheGameGoesOn) {
  e2e_client_harness run;
  e2e_returning_player_with_speech(run, "Aldo");
  run.add_client_environment("SPEECHD_ADDRESS=unix_socket:" + run.root() + "/no-speech-here");
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  EXPECT_EQ(e2e_count(dump, "the speech service could not be reached"), 1) << dump;
  ASSERT_TRUE(run.type("aldo"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, "Password:"); }, step_ms, &dump)) << dump;
  EXPECT_EQ(e2e_count(dump, "the speech service could not be reached"), 1) << dump;
}
