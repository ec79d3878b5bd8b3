#pragma once
// The main window's sound: one sound pack for the session's sound effects and
// music channels, the audio answers of the configuration (the player's two
// switches and the output stream), the thud of a walk into a wall, and the
// once-a-second release of finished sounds.
//
// As a component it starts after start-up has finished: the pack looks in the
// configuration directory, and the output opens if either switch is on (a
// device that cannot open switches both off, and the game goes on). It stops
// the output when the window closes.

#include <memory>
#include <string>
#include <vector>

#include "app/component_list.h"
#include "session/session_ports.h"

class kesl_soundpack;
class TesselConfig;
class kesl_main_loop;

class kesl_mw_audio : public kesl_component {
 public:
  // Answers the configuration's audio port until destroyed.
  kesl_mw_audio(TesselConfig& config, kesl_main_loop& loop);
  ~kesl_mw_audio() override;
  kesl_mw_audio(const kesl_mw_audio&) = delete;
  kesl_mw_audio& operator=(const kesl_mw_audio&) = delete;

  void start() override;
  void stop() override;

  // The session's sound effects and music.
  kesl_audio_port& session_port();
  // The thud of a walk into a wall, which the map asks for when it jolts.
  void play_wall_bump();

  kesl_soundpack& soundpack() { return *soundpack_; }
  // Sound effects handed to the mixer since the window opened.
  int sounds_queued() const { return sounds_queued_; }

  struct channel_state {
    std::string name;
    std::string current_file;  // empty when the channel plays nothing
  };
  std::vector<channel_state> music_channels() const;

 private:
  class session_audio;
  class observer;

  TesselConfig& config_;
  kesl_main_loop& loop_;
  std::unique_ptr<kesl_soundpack> soundpack_;
  std::unique_ptr<session_audio> session_audio_;
  std::unique_ptr<observer> observer_;
  int collect_hook_ = 0;
  bool started_once_ = false;
  int sounds_queued_ = 0;
};
