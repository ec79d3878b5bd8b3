/*
 * Turns session events into speech through one port, with state so each is said once: connected_
 * and lost_ make a reconnect heard only after a loss, and health_low_ keeps the last health result
 * so only a fall below a quarter speaks.
 */
#include "speech/announcer.h"

#include "speech/speech_text.h"

void kesl_announcer::say(const std::string& text) {
  if (!text.empty()) port_.speak(text, kesl_speech_priority::message);
}

void kesl_announcer::connection_lost() {
  if (!connected_) return;
  connected_ = false;
  lost_ = true;
  // A new session starts with no knowledge of health.
  health_low_ = false;
  say("Connection lost.");
}

void kesl_announcer::connection_made() {
  if (connected_) return;
  connected_ = true;
  if (lost_) say("Connected again.");
  lost_ = false;
}

void kesl_announcer::logged_in(std::string_view name) {
  const std::string spoken = kesl_speech_text(name, kesl_speech_source::plain);
  say(spoken.empty() ? "Logged in." : "Logged in as " + spoken + ".");
}

void kesl_announcer::health(long long current, long long maximum) {
  if (maximum <= 0) return;
  // current * 4 < maximum, without overflow for any pair of values.
  const bool low = current < maximum / 4 || (current == maximum / 4 && maximum % 4 != 0);
  if (low && !health_low_)
    say("Health low: " + std::to_string(current) + " of " + std::to_string(maximum) + ".");
  health_low_ = low;
}

void kesl_announcer::channel_message(std::string_view channel, std::string_view text, bool window_shown,
                                     bool in_main_display) {
  // Hidden windows and lines already in the main display stay silent.
  if (!window_shown || in_main_display) return;
  const std::string spoken = kesl_speech_text(text, kesl_speech_source::tilde);
  if (spoken.empty()) return;
  const std::string name = kesl_speech_text(channel, kesl_speech_source::plain);
  say(name.empty() ? spoken : name + ": " + spoken);
}
