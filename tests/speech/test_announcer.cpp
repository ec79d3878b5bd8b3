/*
 * Checks that the announcer speaks only changes worth hearing: loss and return of the connection,
 * login, health first dropping below a quarter of its maximum, and channel messages not already
 * spoken elsewhere. Each case runs its steps against a fresh announcer on a recording port, then
 * compares the texts spoken, every one at message priority.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "speech/announcer.h"
#include "speech/recording_speech_port.h"

namespace {

using lines = std::vector<std::string>;
using step = std::function<void(kesl_announcer&)>;

// Steps are applied in order to one announcer; spoken lists the texts expected, empty when nothing
// may be said.
struct announcement_case {
  const char* what;
  std::vector<step> steps;
  lines spoken;
};

// Low means under a quarter of the maximum: 24 of 100 and 2 of 9 are low, while 25 of 100 and 3 of
// 12 are not. With 2^61 of 2^63-1, four times the current value would exceed the type's range, yet
// the result must still be "not low".
step health(long long current, long long maximum) {
  return [=](kesl_announcer& a) { a.health(current, maximum); };
}
// Connection events as reusable steps. The first connection_made says nothing, and neither does a
// connection_lost before any connection.
const step lost = [](kesl_announcer& a) { a.connection_lost(); };
const step made = [](kesl_announcer& a) { a.connection_made(); };

TEST(announcer, says_what_must_not_be_missed_once_per_change) {
  const std::vector<announcement_case> cases = {
      {"first connection is not announced", {made}, {}},
      {"lost and regained", {made, lost, made}, {"Connection lost.", "Connected again."}},
      {"lost is said once per loss", {made, lost, lost, made, made}, {"Connection lost.", "Connected again."}},
      {"a failed first connection says nothing", {lost}, {}},
      {"login", {[](kesl_announcer& a) { a.logged_in("Aria"); }}, {"Logged in as Aria."}},
      {"health under a quarter", {health(100, 100), health(24, 100)}, {"Health low: 24 of 100."}},
      {"exactly a quarter is not low", {health(25, 100), health(3, 12)}, {}},
      {"just under a quarter with a remainder", {health(2, 9)}, {"Health low: 2 of 9."}},
      {"once per crossing, not per report", {health(20, 100), health(10, 100), health(1, 100)},
       {"Health low: 20 of 100."}},
      {"again after recovering", {health(20, 100), health(50, 100), health(5, 100)},
       {"Health low: 20 of 100.", "Health low: 5 of 100."}},
      {"a recovery to just a quarter ends the crossing", {health(20, 100), health(25, 100), health(24, 100)},
       {"Health low: 20 of 100.", "Health low: 24 of 100."}},
      {"no maximum says nothing", {health(0, 0), health(-5, -1)}, {}},
      {"negative health is low", {health(-3, 40)}, {"Health low: -3 of 40."}},
      {"huge values do not overflow", {health(2305843009213693952LL, 9223372036854775807LL)}, {}},
      {"a new connection forgets the old health",
       {made, health(10, 100), lost, made, health(10, 100)},
       {"Health low: 10 of 100.", "Connection lost.", "Connected again.", "Health low: 10 of 100."}},
      {"channel message, channel name first, without codes",
       {[](kesl_announcer& a) { a.channel_message("gossip", "\n~RAria~O: hello", true, false); }},
       {"gossip: Aria: hello"}},
      {"channel window hidden: the main display speaks it",
       {[](kesl_announcer& a) { a.channel_message("gossip", "hello", false, true); }},
       {}},
      {"also in the main display: not said twice",
       {[](kesl_announcer& a) { a.channel_message("gossip", "hello", true, true); }},
       {}},
      {"an empty channel message says nothing",
       {[](kesl_announcer& a) { a.channel_message("gossip", "~R~O\n", true, false); }},
       {}},
  };
  // A fresh port and announcer for each case, so no state carries over from one case to the next.
  for (const announcement_case& c : cases) {
    kesl_recording_speech_port port;
    ASSERT_TRUE(port.start());
    kesl_announcer announcer(port);
    for (const step& s : c.steps) s(announcer);
    EXPECT_EQ(c.spoken, port.spoken_texts()) << c.what;
    // Every utterance in every case must carry message priority.
    for (const auto& u : port.spoken()) EXPECT_EQ(kesl_speech_priority::message, u.priority) << c.what;
  }
}

TEST(announcer, keeps_track_while_speech_is_off) {
  kesl_recording_speech_port port;  // not started: speech off
  kesl_announcer announcer(port);
  // Health is tracked while the port is not started, so this crossing below a quarter is already
  // known when speech comes on.
  announcer.health(10, 100);
  ASSERT_TRUE(port.start());
  announcer.health(5, 100);  // the same crossing: not news when speech comes on
  EXPECT_TRUE(port.spoken().empty());
}

}  // namespace
