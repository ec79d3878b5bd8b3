// What the session's state, pass by pass, makes the announcer say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/speech_watch.h"
#include "speech/recording_speech_port.h"

namespace {

using state = kesl_session_state;
using lines = std::vector<std::string>;

// By default a snapshot has no health (hp -1 against a maximum of 1) and no name.
kesl_session_snapshot snap(bool connected, state s = state::not_logged_in, int hp = -1, int max_hp = 1,
                           const char* name = "") {
  return {connected, s, hp, max_hp, name};
}
kesl_session_snapshot playing(int hp, int max_hp) { return snap(true, state::logged_in, hp, max_hp, "Aria"); }

struct watch_case {
  const char* what;
  std::vector<kesl_session_snapshot> passes;
  lines spoken;
};

}  // namespace

// Each case gets a fresh port, announcer and watch, so only its own passes count. Health is low
// under a quarter of the maximum: 20 of 100 is spoken, 15 is not said again, 80 ends the crossing,
// and 10 is spoken anew. A lost connection forgets both the login and the low health, so both are
// said again after reconnecting.
TEST(speech_watch, announces_the_changes_of_the_session_from_pass_to_pass) {
  const std::vector<watch_case> cases = {
      {"start-up, connect, the login dialogue", {snap(false), snap(true), snap(true)}, {}},
      {"login with the character's name, once",
       {snap(true), playing(-1, 1), playing(-1, 1)},
       {"Logged in as Aria."}},
      {"values before the first status report are no health",
       {playing(-1, 1), playing(0, 0)},
       {"Logged in as Aria."}},
      {"health under a quarter, once per crossing",
       {playing(100, 100), playing(20, 100), playing(15, 100), playing(80, 100), playing(10, 100)},
       {"Logged in as Aria.", "Health low: 20 of 100.", "Health low: 10 of 100."}},
      {"character creation is no login", {snap(true, state::character_creation)}, {}},
      {"lost, regained and logged in again with the same low health",
       {playing(10, 100), snap(false), snap(true), playing(10, 100)},
       {"Logged in as Aria.", "Health low: 10 of 100.", "Connection lost.", "Connected again.",
        "Logged in as Aria.", "Health low: 10 of 100."}},
      {"a logoff and a new login on the same connection",
       {playing(50, 100), snap(true, state::logged_off), snap(true, state::logged_in, 50, 100, "Brin")},
       {"Logged in as Aria.", "Logged in as Brin."}},
      {"no name known", {snap(true, state::logged_in, -1, 1, "")}, {"Logged in."}},
  };
  for (const watch_case& c : cases) {
    kesl_recording_speech_port port;
    ASSERT_TRUE(port.start());
    kesl_announcer announcer(port);
    kesl_speech_watch watch(announcer);
    for (const kesl_session_snapshot& pass : c.passes) watch.observe(pass);
    EXPECT_EQ(c.spoken, port.spoken_texts()) << c.what;
  }
}

TEST(speech_watch, channel_messages_follow_the_window_rules) {
  kesl_recording_speech_port port;
  ASSERT_TRUE(port.start());
  kesl_announcer announcer(port);
  kesl_speech_watch watch(announcer);
  // Only this first message is spoken, with its tilde code removed and the channel name in front;
  // the other two flag combinations stay silent.
  watch.channel_message("gossip", "~Ghello", true, false);
  watch.channel_message("gossip", "not twice", true, true);
  watch.channel_message("gossip", "window hidden", false, true);
  EXPECT_EQ(port.spoken_texts(), lines{"gossip: hello"});
}
