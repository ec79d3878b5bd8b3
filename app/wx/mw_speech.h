#pragma once
// Reading the game without looking at it: speech output of new game text,
// announcements, the review cursor and the find line over the main display.
//
// Speech follows the character's settings (speech_output, reader_mode,
// speech_cut_on_typing): switching it on connects to the speech service,
// off disconnects. A service that cannot be reached, or goes away, costs one
// log line and one line in the main display; speech then stays silent until
// it is switched on again. Game text is collected line by line as the main
// display completes it and spoken once per main-loop pass (after_pass).
//
// As the commands' reading port it opens the find line and moves the review
// cursor: each move is spoken, the reviewed line is highlighted and the view
// locked on it; "bottom" lets the view follow the newest text again, and so
// does anything else that lets the view follow (the next review then starts
// from the newest line).

#include <functional>
#include <memory>
#include <string>

#include "app/command_ports.h"
#include "app/component_list.h"
#include "app/speech_watch.h"
#include "config/config_subscriber.h"
#include "display/review_cursor.h"
#include "display/source_lines.h"
#include "display/text_highlights.h"
#include "session/session_ports.h"
#include "speech/announcer.h"
#include "speech/open_line.h"
#include "speech/speech_feed.h"
#include "speech/speech_port.h"

class TesselConfig;
class kesl_main_ansi_display;
class kesl_find_line;

class kesl_mw_speech : public kesl_component, public kesl_reading_port, private kesl_config_subscriber {
 public:
  struct session_view {
    // What the session is doing now, read once per pass.
    std::function<kesl_session_snapshot()> snapshot;
    // Whether the channel window is on screen.
    std::function<bool()> channel_window_shown;
    // Gives the keyboard focus back to the input line.
    std::function<void()> focus_input;
    // Shows one line of the client's own in the main display.
    std::function<void(const std::string&)> show_line;
  };

  // Without a port the desktop's speech service is used.
  kesl_mw_speech(TesselConfig& config, kesl_main_ansi_display& display, session_view session,
                 std::unique_ptr<kesl_speech_port> port = nullptr);
  ~kesl_mw_speech() override;
  kesl_mw_speech(const kesl_mw_speech&) = delete;
  kesl_mw_speech& operator=(const kesl_mw_speech&) = delete;

  void start() override;
  void stop() override;

  // After each main-loop pass: the pass's game text is spoken, and what
  // changed in the session is announced.
  void after_pass();

  // kesl_reading_port
  void open_find(const std::string& text, const std::string& typed_line) override;
  void review(kesl_review_move move) override;
  void command_typed() override;
  void speech_switched(bool on) override;

  // For the session: channel messages that the channel window shows.
  kesl_announcements_port& announcements_port();

  kesl_find_line& find_line() { return *find_line_; }
  const kesl_review_cursor& review_cursor() const { return review_; }
  kesl_speech_port& port() { return *port_; }
  bool speaking() const { return feed_.enabled() && port_->running(); }

 private:
  class announcements;

  void setting_changed(const kesl_setting_change& change) override;
  void switch_speech(bool on);
  // Says something the player asked for now, ahead of the game text.
  void say_now(const std::string& text);
  void show_notice(const std::string& notice);

  TesselConfig& config_;
  kesl_main_ansi_display& display_;
  session_view session_;
  std::unique_ptr<kesl_speech_port> port_;
  kesl_speech_feed feed_;
  kesl_open_line_speech open_line_;
  kesl_announcer announcer_;
  kesl_speech_watch watch_;
  kesl_text_model_lines lines_;
  kesl_review_cursor review_;
  kesl_line_highlighter review_mark_;
  kesl_find_line* find_line_ = nullptr;  // a child of the display
  std::unique_ptr<announcements> announcements_;
  bool started_ = false;
  // The service was tried since the last pass: a command that switches
  // speech on does not try it twice.
  bool tried_this_pass_ = false;
};
