#pragma once
// What a change of preferences does outside the configuration, one small
// port per feature: menu check marks, the main window's layout, the input
// line's options, the text display's options, fonts and themes, the automap
// and the audio output. TesselConfig calls these; every method does nothing
// by default, so a piece that is not built yet simply has no effect, and
// tests record the calls. All calls come on the GUI thread.
//
// A widget that shows the value of a setting does not wait for a call here:
// it subscribes to TesselConfig (config/config_subscriber.h) and hears every
// change with its new value, as the main window's settings view does for the
// text font, input height, colour themes and palette. What stays here is
// what is more than a value: menu check marks, the audio device, reading
// the live fonts back at login.
//
// These replace the one large configuration observer:
//   check_menu_item                                -> kesl_menu_marks_port
//   request_relayout, is_logged_in, show_* bars and
//     displays, hide_group_display, apply_layout   -> kesl_config_window_port
//   set_input_keypad_walking, input_reread_options -> kesl_input_options_port
//   set_url_linking, select_ansi_palette           -> kesl_text_options_port
//   *_font*, compact mode, tooltips, themes        -> kesl_fonts_themes_port
//   set_automap_scale, show_automap                -> kesl_config_automap_port
//   audio_running, start/stop_audio, muting        -> kesl_config_audio_port

#include <string>

// Command numbers of the menu items whose check marks follow the
// configuration (the same numbers the menu handlers are bound to).
enum kesl_config_menu_id : int {
  KESL_MENU_LAYOUT_EMBEDDED = 7,
  KESL_MENU_LAYOUT_LEFT_TOP = 8,
  KESL_MENU_LAYOUT_LEFT_BOTTOM = 9,
  KESL_MENU_POPUP_BUTTONS = 10,
  KESL_MENU_HINT_BUTTONS = 11,
  KESL_MENU_DIRECTION_BUTTONS = 12,
  KESL_MENU_FUNCTION_KEY_BUTTONS = 13,
  KESL_MENU_STATUS_BAR = 14,
  KESL_MENU_SKY_BAR = 15,
  KESL_MENU_HP_BAR = 16,
  KESL_MENU_EXP_BAR = 17,
  KESL_MENU_ENEMY_HP_BAR = 18,
  KESL_MENU_GROUP_OFF = 19,
  KESL_MENU_GROUP_HORIZONTAL = 20,
  KESL_MENU_GROUP_VERTICAL = 21,
  KESL_MENU_GROUP_BAR_INVERT = 22,
  KESL_MENU_CHANNEL_WINDOW = 23,
  KESL_MENU_CHANNEL_DUPLICATE = 24,
  KESL_MENU_COLOR_FLASH = 25,
  KESL_MENU_TOOLTIPS = 26,
  KESL_MENU_SELECT_LAST_COMMAND = 27,
  KESL_MENU_COMMAND_SEPARATOR = 28,
  KESL_MENU_LOCAL_ECHO = 29,
  KESL_MENU_NUMBER_PAD = 30,
  KESL_MENU_MAIN_SCROLLBAR = 31,
  KESL_MENU_LOCKING_SCROLLBACK = 32,
  KESL_MENU_URL_LINKING = 33,
  KESL_MENU_COMPACT_FONT = 34,
  KESL_MENU_ENABLE_SOUNDS = 35,
  KESL_MENU_ENABLE_MUSIC = 36,
  // "Background Colors": Red, Brown, Yellow, YGreen, Green, Cyan, Blue, Purple, Grey.
  KESL_MENU_BACKGROUND_COLOR_FIRST = 38,
  // "Button Colors", same order.
  KESL_MENU_BUTTON_COLOR_FIRST = 47,
  // "Background Styles": None, Solid, Maze1, Maze2, Maze3, Bubbles.
  KESL_MENU_STYLE_FIRST = 56,
  // "Font Colors": Default, ZMud, GMud, Bright.
  KESL_MENU_FONT_COLORS_DEFAULT = 63,
  KESL_MENU_FONT_COLORS_ZMUD = 64,
  KESL_MENU_FONT_COLORS_GMUD = 65,
  KESL_MENU_FONT_COLORS_BRIGHT = 66,
  KESL_MENU_AUTOMAP = 71,
  KESL_MENU_DOCKED_MAP = 72,
  KESL_MENU_SPEECH_OUTPUT = 120,
  KESL_MENU_READER_MODE = 121,
};

class kesl_menu_marks_port {
 public:
  virtual ~kesl_menu_marks_port() = default;
  virtual void check_menu_item(int /*menu_id*/, bool /*checked*/) {}
};

// The main window's layout and the parts it shows or hides.
class kesl_config_window_port {
 public:
  virtual ~kesl_config_window_port() = default;
  virtual void request_relayout() {}
  virtual bool is_logged_in() const { return false; }
  virtual void show_main_scrollbar(bool) {}
  virtual void show_status_bar(bool) {}
  virtual void show_sky_bar(bool) {}
  virtual void show_status_display(bool) {}
  // The status display re-reads which of its parts are on.
  virtual void status_display_settings_changed() {}
  virtual void hide_group_display() {}
  virtual void apply_layout() {}
  virtual void show_channel_window(bool) {}
};

class kesl_input_options_port {
 public:
  virtual ~kesl_input_options_port() = default;
  virtual void set_keypad_walking(int) {}
  virtual void reread_options() {}
};

class kesl_text_options_port {
 public:
  virtual ~kesl_text_options_port() = default;
  virtual void set_url_linking(bool) {}
  // 1 bright, 2 ZMud, 3 GMud, anything else the default palette.
  virtual void select_ansi_palette(int) {}
};

class kesl_fonts_themes_port {
 public:
  virtual ~kesl_fonts_themes_port() = default;
  // install_*_font returns false when the toolkit does not accept the face
  // name; the caller then sets only the size.
  virtual bool install_main_font(const char* /*face*/, int /*point_size*/) { return false; }
  virtual void set_main_font_size(int) {}
  virtual bool install_button_font(const char* /*face*/, int /*point_size*/) { return false; }
  virtual void set_button_font_size(int) {}
  // The live fonts' face names and sizes; false when there are none yet.
  virtual bool current_main_font(std::string& /*face*/, int& /*point_size*/) const { return false; }
  virtual bool current_button_font(std::string& /*face*/, int& /*point_size*/) const { return false; }
  virtual void apply_compact_mode(int) {}
  virtual void set_button_tooltips(bool) {}
  // Re-applies the button colour theme and redraws the buttons.
  virtual void apply_button_theme(int /*colour_code*/) {}
  // Re-applies background colour and style and redraws the background.
  virtual void apply_background_theme(int /*colour_code*/, int /*style*/) {}
};

class kesl_config_automap_port {
 public:
  virtual ~kesl_config_automap_port() = default;
  virtual void set_scale(int) {}
  virtual void show(bool) {}
};

// The audio output, the sound pack and the music channels.
class kesl_config_audio_port {
 public:
  virtual ~kesl_config_audio_port() = default;
  virtual bool running() const { return false; }
  virtual bool start() { return false; }  // false when no device opens
  virtual void stop() {}
  virtual void set_sound_effects_muted(bool) {}
  virtual void set_music_suspended(bool) {}
};

// One slot per feature; a slot left alone does nothing.
struct kesl_config_ports {
  kesl_config_ports();

  kesl_menu_marks_port* menus;
  kesl_config_window_port* window;
  kesl_input_options_port* input;
  kesl_text_options_port* text;
  kesl_fonts_themes_port* fonts;
  kesl_config_automap_port* automap;
  kesl_config_audio_port* audio;
};
