// The real client against the demo world, reading back what went by: the
// find line (Control-F and "//find") locks the view on a match, steps to
// older and newer ones, holds while new text arrives and lets the view follow
// again on Escape; the review keys walk back line by line and speak each reviewed
// line through the scripted speech service, and Alt N lets the view follow.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "speech/speech_text.h"
#include "tests/e2e/client_harness.h"
#include "tests/e2e/speech_character.h"
#include "tests/speech/scripted_speech_server.h"

namespace {

constexpr int step_ms = 8000;
// The game clock stands still, so nothing arrives that the test did not ask for.
constexpr int clock_minute = 600;
constexpr const char* room_exits = "[Exits: north east south west]";
constexpr const char* welcome_line = "                 the demo world";
constexpr const char* password_hint = "(Any password will do in the demo world; it is neither shown nor kept.)";
constexpr const char* coloured_line = "  try the client's coloured text, status bars, direction buttons and hints.";

// What the client says for a line it reads back.
std::string as_spoken(const std::string& line) {
  const std::string spoken = kesl_speech_text(line, kesl_speech_source::plain);
  return spoken.empty() ? "Blank." : spoken;
}

class ClientReviewAndFind : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(speech.listening());
    e2e_returning_player_with_speech(run, "Aldo");
    run.add_client_environment("SPEECHD_ADDRESS=" + speech.address());

    ASSERT_TRUE(run.start_at_name_prompt(&dump, clock_minute));
    ASSERT_TRUE(run.log_in_as("aldo", "hunter2", &dump));
    ASSERT_TRUE(run.wait_until([&] { return heard_since(0, "Logged in as Aldo."); }, step_ms))
        << ::testing::PrintToString(speech.spoken());
    // The world's trade offer comes a few seconds into the game, then not for
    // a minute: after it, only what the test asks for arrives.
    ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, "[trade] Olwen the chandler"); },
                              step_ms, &dump))
        << dump;
  }

  bool heard_since(size_t from, const std::string& text) const {
    const std::vector<std::string> spoken = speech.spoken();
    for (size_t i = from; i < spoken.size(); ++i)
      if (spoken[i] == text) return true;
    return false;
  }

  // Sends a control line and waits until the dump satisfies `done`.
  ::testing::AssertionResult send_and_wait(const std::string& line,
                                           const std::function<bool(const std::string&)>& done) {
    if (!run.send_control(line)) return ::testing::AssertionFailure() << "control pipe";
    if (!run.wait_dump(done, step_ms, &dump))
      return ::testing::AssertionFailure() << "after \"" << line << "\" the dump never fit:\n" << dump;
    return ::testing::AssertionSuccess();
  }

  // Presses the review key and waits until the cursor moved where it says,
  // then until the reviewed line was spoken.
  ::testing::AssertionResult review(const std::string& key, const std::string& index, const std::string& following) {
    const size_t before = speech.spoken().size();
    ::testing::AssertionResult moved = send_and_wait("key " + key, [&](const std::string& d) {
      return e2e_field(d, "review_index") == index && e2e_field(d, "review_following") == following;
    });
    if (!moved) return moved;
    const std::string expected = as_spoken(e2e_field(dump, "review_line"));
    if (!run.wait_until([&] { return heard_since(before, expected); }, step_ms))
      return ::testing::AssertionFailure() << "\"" << expected << "\" was not spoken after " << key << ": "
                                           << ::testing::PrintToString(speech.spoken());
    return ::testing::AssertionSuccess();
  }

  scripted_speech_server speech;
  e2e_client_harness run;
  std::string dump;
};

TEST_F(ClientReviewAndFind, FindLocksTheViewOnTheMatchAndEscapeLetsItFollowAgain) {
  EXPECT_EQ(e2e_field(dump, "find_open"), "0");
  EXPECT_EQ(e2e_field(dump, "view_following"), "1");

  // Control-F, then the text typed into the find line: letter case does not
  // matter, the one match is current and spoken, and the view is locked.
  ASSERT_TRUE(send_and_wait("key ctrl+F", [](const std::string& d) { return e2e_field(d, "find_open") == "1"; }));
  size_t before = speech.spoken().size();
  ASSERT_TRUE(send_and_wait("findtext COLOURED TEXT",
                            [](const std::string& d) { return e2e_field(d, "find_current") == coloured_line; }));
  EXPECT_EQ(e2e_field(dump, "find_matches"), "1");
  EXPECT_EQ(e2e_field(dump, "view_following"), "0");
  EXPECT_TRUE(run.wait_until([&] { return heard_since(before, as_spoken(coloured_line)); }, step_ms))
      << ::testing::PrintToString(speech.spoken());

  // New text while the line is open (the world's next trade offer; a command
  // typed would let the view follow on purpose): the view stays on the match.
  for (int second = 0; second < 60; ++second) run.world()->registry().once_a_second_all();
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_count(d, "[trade] ") == 2; }, step_ms, &dump))
      << dump;
  EXPECT_EQ(e2e_field(dump, "find_current"), coloured_line);
  EXPECT_EQ(e2e_field(dump, "find_open"), "1");
  EXPECT_EQ(e2e_field(dump, "view_following"), "0");

  ASSERT_TRUE(send_and_wait("key escape", [](const std::string& d) { return e2e_field(d, "find_open") == "0"; }));
  EXPECT_EQ(e2e_field(dump, "view_following"), "1");

  // "//find": "demo world" is on the welcome screen and, newer, in the
  // password hint (and in the echoed command, a line of the display too).
  // Up steps to older matches up to the oldest; past it the current match
  // stays and the line says so; Down steps to the newer one again.
  ASSERT_TRUE(send_and_wait("type //find demo world", [](const std::string& d) {
    return e2e_field(d, "find_open") == "1" && !e2e_field(d, "find_current").empty();
  }));
  EXPECT_EQ(e2e_field(dump, "view_following"), "0");
  bool passed_the_hint = e2e_field(dump, "find_current") == password_hint;
  for (int step = 0; step < 3 && e2e_field(dump, "find_current") != welcome_line; ++step) {
    const std::string was = e2e_field(dump, "find_current");
    ASSERT_TRUE(send_and_wait("key up", [&](const std::string& d) { return e2e_field(d, "find_current") != was; }));
    passed_the_hint = passed_the_hint || e2e_field(dump, "find_current") == password_hint;
  }
  ASSERT_EQ(e2e_field(dump, "find_current"), welcome_line) << dump;
  EXPECT_TRUE(passed_the_hint);
  before = speech.spoken().size();
  ASSERT_TRUE(run.send_control("key up"));
  EXPECT_TRUE(run.wait_until([&] { return heard_since(before, "No more matches."); }, step_ms))
      << ::testing::PrintToString(speech.spoken());
  dump = run.dump();
  EXPECT_EQ(e2e_field(dump, "find_current"), welcome_line);
  EXPECT_EQ(e2e_field(dump, "view_following"), "0");
  // Down steps back to the newer match.
  ASSERT_TRUE(
      send_and_wait("key down", [](const std::string& d) { return e2e_field(d, "find_current") == password_hint; }));

  ASSERT_TRUE(send_and_wait("key escape", [](const std::string& d) { return e2e_field(d, "find_open") == "0"; }));
  EXPECT_EQ(e2e_field(dump, "view_following"), "1");
}

TEST_F(ClientReviewAndFind, ReviewKeysWalkBackSpeakingEachLineAndAltNFollowsAgain) {
  ASSERT_TRUE(run.type("look"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_count(d, room_exits) == 2; }, step_ms, &dump))
      << dump;
  EXPECT_EQ(e2e_field(dump, "review_following"), "1");
  const std::string newest_index = e2e_field(dump, "review_index");
  const int newest = std::stoi(newest_index);
  ASSERT_GE(newest, 3) << dump;

  // Alt K says the newest line while the cursor follows.
  ASSERT_TRUE(review("alt+K", newest_index, "1"));
  EXPECT_EQ(e2e_field(dump, "view_following"), "1");

  // Alt J: one line back, then another; the view is locked on the cursor.
  ASSERT_TRUE(review("alt+J", std::to_string(newest - 1), "0"));
  EXPECT_EQ(e2e_field(dump, "view_following"), "0");
  ASSERT_TRUE(review("alt+J", std::to_string(newest - 2), "0"));
  const std::string reviewed = e2e_field(dump, "review_line");
  // Alt K says the same line again without moving.
  ASSERT_TRUE(review("alt+K", std::to_string(newest - 2), "0"));
  EXPECT_EQ(e2e_field(dump, "review_line"), reviewed);
  EXPECT_EQ(e2e_field(dump, "view_following"), "0");

  // Alt N: the bottom, and the view follows the newest text again.
  ASSERT_TRUE(review("alt+N", newest_index, "1"));
  EXPECT_EQ(e2e_field(dump, "view_following"), "1");
}

}  // namespace
