#pragma once
// How the game session reaches the main window and its widgets. The dispatch
// of server messages decides what happens; the window (kesl_mw) carries it out
// by implementing these interfaces. Every method does nothing by default, so
// a widget that is not built yet simply has no effect, and tests record the
// calls with a fake owner.
//
// Who implements what (all on the GUI thread):
//   main window: title, session_state, input line (history, keep-last-command,
//     hidden mode, flash), alert sound, map menu items, relayout, the
//     text-received bookkeeping of the main display and channel tabs;
//   ANSI displays (main display and popup windows' displays): kesl_session_text_display;
//   status bar, sky display and status display: the status_* and show_* calls
//     and status_values();
//   direction, function-key and hint buttons; automap; popup manager; group
//     display; channel window; sound pack manager (effects and music).
//
// Waiting for later pieces (the defaults do nothing until they land): the sky
// and status bars, the status display with its opponent bar, the status icons,
// the automap, the popup windows and their buttons, the direction, function-key
// and hint buttons, the group display, the channel window, sound effects and
// music channels.

#include <cstddef>
#include <string>

#include "kesl_rpc/proto/kesl_soundpack_rpc.pb.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"

// A text window that shows game text: the main display, or the display of a
// popup window. Mirrors the ANSI display's operations the session uses.
class kesl_session_text_display {
 public:
  virtual ~kesl_session_text_display() = default;

  // Game text with ANSI colour codes.
  virtual void xdisplay_ansi_text(const char* /*data*/, std::size_t /*length*/) {}
  // Text with tilde colour codes (channel messages).
  virtual void xdisplay_tilde_text(const char* /*data*/, std::size_t /*length*/) {}
  // Plain text in the current colours.
  virtual void display_text(const char* /*text*/) {}
  virtual void reset_attributes() {}
  virtual void clear_all() {}
  virtual void suspend_updates() {}
  // Resumes drawing and keeps the scroll position.
  virtual void resume_updates() {}
  // Shows the last line and follows new text again.
  virtual void follow_end() {}
  virtual void refresh() {}
  // A background colour-flash list: start colour, then colour and duration pairs.
  virtual void parse_colorflash(const char* /*text*/) {}
};

// The values the status display draws; the dispatch stores into them and asks
// for a repaint only when something changed.
struct kesl_status_values {
  int hp = 0;
  int max_hp = 0;
  int mana = 0;
  int max_mana = 0;
  int move = 0;
  int max_move = 0;
  std::string enemy_name = "(no enemy)";
  int enemy_hp_percent = -1;
  int exp[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Widgets that a configuration command can make flash for attention.
enum class kesl_session_widget {
  automap,
  hint_buttons,
  status_display,
  popup_buttons,
  main_display,
  input_window,
};

class kesl_session_owner {
 public:
  virtual ~kesl_session_owner() = default;

  // --- main window -------------------------------------------------------
  virtual void set_title(const char* /*title*/) {}
  // 0 not logged in, 1 character creation, 2 logged in, 3 logged off.
  virtual void set_session_state(int /*state*/) {}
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
