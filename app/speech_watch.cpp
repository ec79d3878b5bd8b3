#include "app/speech_watch.h"

void kesl_speech_watch::observe(const kesl_session_snapshot& now) {
  if (now.connected)
    announcer_.connection_made();
  else
    announcer_.connection_lost();

  const bool logged_in = now.connected && now.state == kesl_session_state::logged_in;
  if (logged_in && !logged_in_) announcer_.logged_in(now.character_name);
  logged_in_ = logged_in;
  if (!logged_in) {
    hp_ = max_hp_ = -1;
    return;
  }

  // Status values of a session that has not sent any yet are negative or
  // have no maximum; they say nothing about health.
  if (now.hp < 0 || now.max_hp <= 0) return;
  if (now.hp == hp_ && now.max_hp == max_hp_) return;
  hp_ = now.hp;
  max_hp_ = now.max_hp;
  announcer_.health(now.hp, now.max_hp);
}

void kesl_speech_watch::channel_message(const std::string& channel, const std::string& text, bool window_shown,
                                        bool in_main_display) {
  announcer_.channel_message(channel, text, window_shown, in_main_display);
}
