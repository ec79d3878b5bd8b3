#pragma once
// Turns what the session is doing into announcements: it is shown the
// connection, the session state, the status values and the character's name
// once per main-loop pass and tells the announcer what changed (a connection
// lost or made, a login, health crossing a quarter). Channel messages come
// straight from the session's announcements port.

#include <string>

#include "session/session_ports.h"
#include "session/session_state.h"
#include "speech/announcer.h"

struct kesl_session_snapshot {
  bool connected = false;
  kesl_session_state state = kesl_session_state::not_logged_in;
  int hp = 0;
  int max_hp = 0;
  std::string character_name;
};

class kesl_speech_watch {
 public:
  explicit kesl_speech_watch(kesl_announcer& announcer) : announcer_(announcer) {}

  void observe(const kesl_session_snapshot& now);
  // A channel message, with whether the channel window is shown now.
  void channel_message(const std::string& channel, const std::string& text, bool window_shown, bool in_main_display);

 private:
  kesl_announcer& announcer_;
  bool logged_in_ = false;
  // The values last told, -1 when none since the login.
  int hp_ = -1;
  int max_hp_ = -1;
};
