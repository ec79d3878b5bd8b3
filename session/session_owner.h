#pragma once
// The dispatch's view of everything it drives. The game session
// (session/game_session.h) implements it and hands each call to the port of
// its feature (session/session_ports.h), so tests of the dispatch record
// the calls with one fake owner while the window implements only ports.
//
// Where each group went:
//   title, relayout, alert sound, flashes, map menu -> kesl_window_effects_port
//   session state                                   -> kept by kesl_game_session
//   input history, keep-last, hidden input          -> kesl_input_line_port
//   main_display, find_popup_display, text received -> kesl_text_displays_port
//   status bar, sky, status display, icons, opponent-> kesl_status_view_port (values stay in the session)
//   direction, function-key, hint buttons           -> kesl_buttons_port
//   automap_*                                       -> kesl_automap_view_port
//   create_popup_window                             -> kesl_popups_port
//   group_parse                                     -> kesl_group_view_port
//   channel_tilde_text, channel tabs                -> kesl_channel_view_port
//   play_sound, music_operation                     -> kesl_audio_port

#include <cstddef>
#include <string>

#include "kesl_rpc/proto/kesl_soundpack_rpc.pb.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "session/session_ports.h"
#include "session/session_state.h"

class kesl_session_owner {
 public:
  virtual ~kesl_session_owner() = default;

  // --- main window -------------------------------------------------------
  virtual void set_title(const char* /*title*/) {}
  virtual void set_session_state(kesl_session_state /*state*/) {}
  // Switches the input line to the named history ("logged_in", ...).
  virtual void set_input_history(const char* /*name*/) {}
  virtual void set_input_keep_last_command(bool /*on*/) {}
  // The input line's password mode.
  virtual void set_hidden_input(bool /*on*/) {}
  // The desktop's alert sound (the bell in the game text).
  virtual void alert_sound() {}
  virtual void update_map_menu_items() {}
  virtual void request_relayout() {}
  virtual void flash_widget(kesl_session_widget /*which*/) {}

  // --- text displays -----------------------------------------------------
  // The main display; null before the window has one (text is then dropped).
  virtual kesl_session_text_display* main_display() { return nullptr; }
  // The display of the popup window of that name, null when there is none.
  // Valid until that window closes; the session never keeps it across calls.
  virtual kesl_session_text_display* find_popup_display(const char* /*name*/) { return nullptr; }
  // Before a block of game text: forget which displays received text.
  virtual void clear_text_received_flags() {}
  // After it: refresh the main display and repaint channel tabs that received text.
  virtual void refresh_displays_with_new_text() {}

  // --- status bar, sky display and status display --------------------------
  virtual void show_status_bar(bool /*on*/) {}
  virtual void show_sky_bar(bool /*on*/) {}
  virtual void show_status_display(bool /*on*/) {}
  // The status display re-reads which of its parts (opponent bar, experience,
  // hit-point bars) are switched on.
  virtual void status_display_settings_changed() {}
  virtual void hide_opponent_bar() {}
  virtual kesl_status_values& status_values() { return status_values_; }
  virtual void repaint_status_display() {}
  virtual void set_sky_and_time(const tessel_rpc::sky_and_time& /*sky*/) {}
  // The five status icon values (non-zero shows the icon).
  virtual void set_status_icons(const int (& /*icons*/)[5]) {}
  virtual void repaint_status_bar() {}

  // --- buttons -----------------------------------------------------------
  virtual void enable_direction_buttons(bool /*on*/) {}
  // Lights each direction button whose bit is set in the exit mask.
  virtual void light_direction_buttons(int /*exit_mask*/) {}
  virtual void enable_fkey_buttons(bool /*on*/) {}
  virtual void clear_hint_buttons() {}
  // Button definitions from tagged data; n counts from 1.
  virtual void setup_fkey_button(int /*n*/, const char* /*data*/, std::size_t /*length*/) {}
  virtual void setup_hint_button(int /*n*/, const char* /*data*/, std::size_t /*length*/) {}

  // --- automap -----------------------------------------------------------
  virtual void show_automap(bool /*on*/) {}
  virtual void automap_parse_map(const char* /*data*/, std::size_t /*length*/) {}
  virtual void automap_set_exits(int /*exit_mask*/) {}
  virtual void automap_set_area_name(const char* /*name*/) {}
  // A walk into a wall: jolt towards direction 0 to 7 and play the bump sound.
  virtual void automap_walk_fail(int /*direction*/) {}
  virtual void automap_set_combat(bool /*in_combat*/) {}
  virtual void automap_set_terrain(const tessel_rpc::room_terrain_metadata& /*terrain*/) {}

  // --- popups, group, channel window -------------------------------------
  virtual void create_popup_window(const tessel_rpc::popup_window& /*popup*/) {}
  virtual void group_parse(const char* /*data*/, std::size_t /*length*/) {}
  // Tilde-coded text for the channel window's tab of that name (created on demand).
  virtual void channel_tilde_text(const std::string& /*channel*/, const char* /*data*/, std::size_t /*length*/) {}
  virtual void repaint_channel_tabs_with_new_text() {}

  // --- audio -------------------------------------------------------------
  virtual void play_sound(const std::string& /*name*/) {}
  // Carries out a music operation; false with a reason text when it failed.
  virtual bool music_operation(const kesl_soundpack_rpc::music_playout_data& /*operation*/,
                               std::string* /*failure_reason*/) {
    return true;
  }

 private:
  kesl_status_values status_values_;
};
