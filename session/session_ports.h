#pragma once
// The ports through which the game session reaches what the player sees: one
// small interface per feature, each doing nothing by default, so a feature
// that is not built yet simply has no effect. The main window hands the
// session a kesl_session_ports with the ports of the features it has; a new
// feature implements its port and fills its slot, nothing else.
// All calls come on the GUI thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "kesl_rpc/proto/kesl_soundpack_rpc.pb.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "session/session_state.h"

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
  // One SGR value, its decimal digits read as hexadecimal (bold 0x1, bold
  // off 0x22, yellow 0x33, white 0x37).
  virtual void process_ansi_m_code(uint32_t /*value*/) {}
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

// The values the status display draws; the session stores into them and asks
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

// Text displays: the main display and the popup windows' displays.
class kesl_text_displays_port {
 public:
  virtual ~kesl_text_displays_port() = default;
  // Null before the window has a main display (text is then dropped).
  virtual kesl_session_text_display* main_display() { return nullptr; }
  // Null when no popup window has that name. Valid until that window closes;
  // the session never keeps it across calls.
  virtual kesl_session_text_display* find_popup_display(const char* /*name*/) { return nullptr; }
  // Before a block of game text: forget which displays received text.
  virtual void clear_text_received_flags() {}
  // After it: refresh the displays that received text.
  virtual void refresh_displays_with_new_text() {}
};

// The input line under the main display.
class kesl_input_line_port {
 public:
  virtual ~kesl_input_line_port() = default;
  // Switches to the named history ("disconnected", "connected", "logged_in").
  virtual void set_history(const char* /*name*/) {}
  virtual void set_keep_last_command(bool /*on*/) {}
  // Password entry: typed text hidden and kept out of the histories.
  virtual void set_hidden(bool /*on*/) {}

  // What the client's keys and commands do to the line.
  virtual bool hidden() const { return false; }
  virtual void erase() {}
  virtual bool has_selection() const { return false; }
  // Copies the selected text (never in hidden mode) and removes the selection.
  virtual void copy_selection() {}
  virtual void paste() {}
  // The history list of the current history, as the player reads it.
  virtual std::string history_text() const { return std::string(); }
};

// What happens to the main window as a whole.
class kesl_window_effects_port {
 public:
  virtual ~kesl_window_effects_port() = default;
  virtual void set_title(const char* /*title*/) {}
  // Lays the window out at the next tick.
  virtual void request_relayout() {}
  // Lays the window out and repaints it now.
  virtual void layout_and_refresh_now() {}
  // The desktop's alert sound (the bell in the game text).
  virtual void alert_sound() {}
  virtual void flash_widget(kesl_session_widget /*which*/) {}
  // The map-size menu items, the automap's visibility and the tooltip switch.
  virtual void update_map_menu_items() {}
  // Runs a command line as the player's menu would (no echo).
  virtual void run_menu_command(const char* /*text*/) {}
  // The confirmation before disconnecting a character in creation or logged in.
  virtual void confirm_disconnect(kesl_session_state /*state*/) {}
};

// Status bar, sky display and status display.
class kesl_status_view_port {
 public:
  virtual ~kesl_status_view_port() = default;
  virtual void show_status_bar(bool /*on*/) {}
  virtual void show_sky_bar(bool /*on*/) {}
  virtual void show_status_display(bool /*on*/) {}
  // The status display re-reads which of its parts are switched on.
  virtual void status_display_settings_changed() {}
  virtual void hide_opponent_bar() {}
  virtual void repaint_status_display(const kesl_status_values& /*values*/) {}
  virtual void set_sky_and_time(const tessel_rpc::sky_and_time& /*sky*/) {}
  // The five status icon values (non-zero shows the icon).
  virtual void set_status_icons(const int (& /*icons*/)[5]) {}
  virtual void repaint_status_bar() {}
  // The ping display shows my latency in milliseconds.
  virtual void show_ping(int /*my_latency*/) {}
  // Disconnected: icons cleared, status display reset.
  virtual void reset() {}
};

class kesl_automap_view_port {
 public:
  virtual ~kesl_automap_view_port() = default;
  virtual void show(bool /*on*/) {}
  virtual void parse_map(const char* /*data*/, std::size_t /*length*/) {}
  virtual void set_exits(int /*exit_mask*/) {}
  virtual void set_area_name(const char* /*name*/) {}
  // A walk into a wall: jolt towards direction 0 to 7 and play the bump sound.
  virtual void walk_fail(int /*direction*/) {}
  virtual void set_combat(bool /*in_combat*/) {}
  virtual void set_terrain(const tessel_rpc::room_terrain_metadata& /*terrain*/) {}
  // Disconnected: the map is emptied.
  virtual void clear() {}
  // The player's size keys.
  virtual void smaller() {}
  virtual void larger() {}
};

class kesl_popups_port {
 public:
  virtual ~kesl_popups_port() = default;
  virtual void create(const tessel_rpc::popup_window& /*popup*/) {}
  // Every open popup's position and size go into the character configuration.
  virtual void record_geometry() {}
  // Every popup window closes and the popup menu empties.
  virtual void close_all() {}
  // The player's key for the popup button of that number (1 to 10).
  virtual void toggle_button(int /*number*/) {}
};

// Direction, function-key and hint buttons.
class kesl_buttons_port {
 public:
  virtual ~kesl_buttons_port() = default;
  virtual void enable_direction_buttons(bool /*on*/) {}
  // Lights each direction button whose bit is set in the exit mask.
  virtual void light_direction_buttons(int /*exit_mask*/) {}
  virtual void enable_fkey_buttons(bool /*on*/) {}
  virtual void clear_hint_buttons() {}
  // Button definitions from tagged data; n counts from 1.
  virtual void setup_fkey_button(int /*n*/, const char* /*data*/, std::size_t /*length*/) {}
  virtual void setup_hint_button(int /*n*/, const char* /*data*/, std::size_t /*length*/) {}
  // Tag "b<n>t": the data is hint n's tooltip.
  virtual void set_hint_tooltip(int /*n*/, const char* /*data*/, std::size_t /*length*/) {}
  // Disconnected: direction buttons off, hint buttons "Connect" and "Quit".
  virtual void show_disconnected() {}
};

class kesl_channel_view_port {
 public:
  virtual ~kesl_channel_view_port() = default;
  // Tilde-coded text for the tab of that name (created on demand).
  virtual void tilde_text(const std::string& /*channel*/, const char* /*data*/, std::size_t /*length*/) {}
  virtual void repaint_tabs_with_new_text() {}

  // What the client's keys and commands do to the tabs. A missing channel
  // window always follows its end.
  virtual void clear_tabs() {}
  virtual bool following() const { return true; }
  virtual void follow_end() {}
  virtual void clear_selection() {}
};

class kesl_group_view_port {
 public:
  virtual ~kesl_group_view_port() = default;
  virtual void parse(const char* /*data*/, std::size_t /*length*/) {}
  // Disconnected: the group display empties.
  virtual void clear() {}
};

// Sound effects and music channels.
class kesl_audio_port {
 public:
  virtual ~kesl_audio_port() = default;
  virtual void play_sound(const std::string& /*name*/) {}
  // Carries out a music operation; false with a reason text when it failed.
  virtual bool music_operation(const kesl_soundpack_rpc::music_playout_data& /*operation*/,
                               std::string* /*failure_reason*/) {
    return true;
  }
};

// What is said aloud about the game besides its text.
class kesl_announcements_port {
 public:
  virtual ~kesl_announcements_port() = default;
  // A channel message (tilde-coded text) went to the channel view;
  // `in_main_display` when the main display shows it as well.
  virtual void channel_message(const std::string& /*channel*/, const std::string& /*text*/,
                               bool /*in_main_display*/) {}
};

// One slot per feature; a slot left alone does nothing.
struct kesl_session_ports {
  kesl_session_ports();

  kesl_text_displays_port* displays;
  kesl_input_line_port* input;
  kesl_window_effects_port* window;
  kesl_status_view_port* status;
  kesl_automap_view_port* automap;
  kesl_popups_port* popups;
  kesl_buttons_port* buttons;
  kesl_channel_view_port* channels;
  kesl_group_view_port* group;
  kesl_audio_port* audio;
  kesl_announcements_port* announcements;
};
