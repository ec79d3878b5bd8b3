/*
 * Checks the speech-dispatcher port against a scripted local server, judging it only by what
 * reaches that server: the texts spoken, the command lines received and the number of connections.
 * Each test points SPEECHD_ADDRESS at the server through speech_address before calling start,
 * since start is where the port connects. The feed test drives the port through kesl_speech_feed,
 * whose flush returns a notice string that is empty when there is nothing to report.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "scripted_speech_server.h"
#include "speech/speech_feed.h"
#include "speech/speechd_port.h"
#include "support/log_capture.h"

namespace {

using lines = std::vector<std::string>;

// Points SPEECHD_ADDRESS somewhere for the test's lifetime.
class speech_address {
 public:
  explicit speech_address(const std::string& address) {
    // Keeps any earlier value so the destructor can restore it; the optional tells "unset" apart
    // from "set to empty".
    if (const char* old = std::getenv("SPEECHD_ADDRESS")) old_ = old;
    ::setenv("SPEECHD_ADDRESS", address.c_str(), 1);
  }
  ~speech_address() {
    // Puts back the earlier value, or removes the variable if none existed before construction.
    if (old_) ::setenv("SPEECHD_ADDRESS", old_->c_str(), 1);
    else ::unsetenv("SPEECHD_ADDRESS");
  }

 private:
  std::optional<std::string> old_;
};

// Keeps the original order, so a list of matches can be compared as a sequence; "PRIORITY" matches
// all three SET SELF PRIORITY lines.
std::vector<std::string> commands_with(const std::vector<std::string>& commands, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& c : commands)
    if (c.find(part) != std::string::npos) found.push_back(c);
  return found;
}

TEST(speechd_port, speaks_in_order_with_the_priorities_asked_and_cancels_through_the_real_library) {
  scripted_speech_server server;
  ASSERT_TRUE(server.listening());
  speech_address address(server.address());
  kesl_speechd_port port("vellmoor");
  std::string notice;
  ASSERT_TRUE(port.start(&notice)) << notice;
  EXPECT_TRUE(port.running());
  EXPECT_TRUE(port.speak("You are in the inn.", kesl_speech_priority::text));
  EXPECT_TRUE(port.speak("Connection lost.", kesl_speech_priority::message));
  // A leading dot and an embedded newline must still reach the server unchanged, as the spoken()
  // check below expects.
  EXPECT_TRUE(port.speak(".hidden dot\nsecond line", kesl_speech_priority::text));
  port.cancel();
  EXPECT_TRUE(port.running());
  port.stop();
  EXPECT_FALSE(port.running());
  EXPECT_FALSE(port.speak("after stop", kesl_speech_priority::text));

  EXPECT_EQ((lines{"You are in the inn.", "Connection lost.", ".hidden dot\nsecond line"}), server.spoken());
  const lines commands = server.commands();
  // A single CLIENT_NAME, with connections() equal to 1, shows that all three speaks reused one
  // connection.
  EXPECT_EQ(1u, commands_with(commands, "CLIENT_NAME").size());
  EXPECT_NE(std::string::npos, commands_with(commands, "CLIENT_NAME").at(0).find("vellmoor"));
  // Each speak sends its own priority, even when it repeats the previous one (TEXT, MESSAGE,
  // TEXT).
  EXPECT_EQ((lines{"SET SELF PRIORITY TEXT", "SET SELF PRIORITY MESSAGE", "SET SELF PRIORITY TEXT"}),
            commands_with(commands, "PRIORITY"));
  EXPECT_EQ(1u, commands_with(commands, "CANCEL").size());
  EXPECT_EQ(1, server.connections());
}

TEST(speechd_port, a_cancel_asks_the_service_only_when_something_was_said_since_the_last_one) {
  scripted_speech_server server;
  ASSERT_TRUE(server.listening());
  speech_address address(server.address());
  kesl_speechd_port port("vellmoor");
  ASSERT_TRUE(port.start());
  port.cancel();  // nothing said yet
  EXPECT_TRUE(port.speak("A bell rings.", kesl_speech_priority::text));
  port.cancel();
  port.cancel();  // nothing said since
  EXPECT_TRUE(port.speak("The door opens.", kesl_speech_priority::text));
  port.cancel();
  // Of the four cancels, only the two that follow a speak reach the server.
  EXPECT_EQ(2u, commands_with(server.commands(), "CANCEL").size());
  port.stop();
  ASSERT_TRUE(port.start());  // a new connection has nothing queued
  port.cancel();
  // The restarted connection has spoken nothing, so its cancel adds no CANCEL.
  EXPECT_EQ(2u, commands_with(server.commands(), "CANCEL").size());
}

TEST(speechd_port, a_missing_service_costs_one_log_line_and_one_notice) {
  speech_address address("unix_socket:/nonexistent/vellmoor-speech-test");
  log_capture log(1);
  kesl_speechd_port port;
  std::string notice;
  EXPECT_FALSE(port.start(&notice));
  EXPECT_EQ(kesl_speech_unreachable_notice, notice);
  EXPECT_FALSE(port.running());
  EXPECT_FALSE(port.speak("nobody hears this", kesl_speech_priority::text));
  port.cancel();
  // The failed start logs once, and the later speak and cancel add nothing, so the captured log
  // holds exactly one line.
  EXPECT_EQ(1, log.count("speech: cannot connect to the speech service"));
  EXPECT_EQ(1, log.count("\n"));
}

TEST(speechd_port, a_dropped_service_stops_speech_until_the_next_start_which_reconnects) {
  scripted_speech_server server;
  ASSERT_TRUE(server.listening());
  speech_address address(server.address());
  kesl_speechd_port port;
  ASSERT_TRUE(port.start());
  kesl_speech_feed feed(port);
  feed.set_enabled(true);
  feed.add_line("first", kesl_speech_source::ansi);
  EXPECT_EQ("", feed.flush());

  // The server closes the connection when the next text arrives.
  server.drop_at_next_speak();
  std::string notice;
  {
    log_capture log(1);
    feed.add_line("second", kesl_speech_source::ansi);
    feed.add_line("third", kesl_speech_source::ansi);
    // Both lines go out in one flush, and the loss yields one notice and one log line.
    notice = feed.flush();
    feed.add_line("fourth", kesl_speech_source::ansi);
    EXPECT_EQ("", feed.flush());  // off now: nothing tried, nothing said again
    EXPECT_EQ(1, log.count("speech: the connection to the speech service was lost"));
    EXPECT_EQ(1, log.count("\n"));
  }
  EXPECT_EQ(kesl_speech_lost_notice, notice);
  EXPECT_FALSE(port.running());

  ASSERT_TRUE(port.start());  // the player switches speech on again
  feed.add_line("fifth", kesl_speech_source::ansi);
  EXPECT_EQ("", feed.flush());
  // Speech arrives asynchronously, so this waits a bounded time; the texts sent into the dropped
  // connection are never recorded.
  EXPECT_TRUE(server.wait_for([&] { return server.spoken().size() == 2; }));
  EXPECT_EQ((lines{"first", "fifth"}), server.spoken());
  EXPECT_EQ(2, server.connections());
}

}  // namespace
