#pragma once
// What the player must not miss, spoken even when the game text is quiet:
// the connection lost and regained, the login, health falling under a
// quarter of its maximum, and channel messages that only the channel window
// shows. Spoken with the "message" priority, which the speech service never
// drops for game text.

#include <string>
#include <string_view>

#include "speech/speech_port.h"

class kesl_announcer {
 public:
  explicit kesl_announcer(kesl_speech_port& port) : port_(port) {}

  // A connection that was up is gone. Said once per loss.
  void connection_lost();
  // A connection is up. Said only when it follows a loss: the first
  // connection of a session is heard in the game text already.
  void connection_made();
  void logged_in(std::string_view name);
  // Said when health falls under a quarter of the maximum, once per
  // crossing: it is said again only after health has been back at a quarter
  // or more. A maximum of 0 or less says nothing and changes nothing.
  void health(long long current, long long maximum);
  // A channel message (tilde-coded text). Said, channel name first, when the
  // channel window shows it and the main display does not (the main
  // display's lines are spoken as game text already).
  void channel_message(std::string_view channel, std::string_view text, bool window_shown, bool in_main_display);

 private:
  void say(const std::string& text);

  kesl_speech_port& port_;
  bool connected_ = false;
  bool lost_ = false;
  bool health_low_ = false;
};
