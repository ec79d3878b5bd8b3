#pragma once
// The main window's menu bar as data: every menu, item, separator and
// submenu in order, with the command number its handler is bound to, its
// kind and what it does. The window builds its wxMenuBar from this table
// (app/wx/menu_bar.h) and dispatches clicks by it, so labels, ids and marks
// have one source.

#include <span>

#include "config/config_keys.h"

enum class kesl_menu_kind {
  normal,
  check,
  radio,
  separator,
  submenu,      // opens a submenu titled `label`; items up to end_submenu belong to it
  end_submenu,
};

enum class kesl_menu_action {
  none,
  connect,
  disconnect,         // verify_disconnect
  save_logfile,
  clear_scrollback,
  save_and_quit,      // menu_file_save_and_quit
  toggle_setting,     // flips `key`
  set_setting,        // sets `key` to `value`
  system_audio,       // flips the system sound-effects switch
  system_music,       // flips the system music switch
  reset_to_defaults,
  default_theme,      // button colour 1, background colour 2, style 3
  font_colors,        // sets font_colors_setting to `value` and tells the player
  bigger_font,
  smaller_font,
  change_main_font,
  change_button_font,
  web_link,           // the web link with the item's id
  toggle_automap,
  toggle_docked_map,
  automap_scale,      // automap scale `value`
  automap_bigger,
  automap_smaller,
  keyboard_list,
  basic_help,         // "help" in the game, when logged in
  more_help,          // "help me"
  about,
};

struct kesl_menu_item {
  int id = 0;  // 0 for separators and submenu brackets
  const char* label = "";
  kesl_menu_kind kind = kesl_menu_kind::normal;
  kesl_menu_action action = kesl_menu_action::none;
  kesl_config_key key = kesl_config_key::count;  // toggle_setting, set_setting
  int value = 0;  // set_setting, font_colors, automap_scale
  // font_colors: the word in "Future text will now use <word> ansi colors."
  const char* note = nullptr;
  bool enabled = true;
  // Greyed while the automap is switched off.
  bool needs_automap = false;
};

struct kesl_menu {
  const char* title;
  std::span<const kesl_menu_item> items;
};

// The menus from left to right.
std::span<const kesl_menu> kesl_menu_bar_table();
// The item with a command number, or null.
const kesl_menu_item* kesl_find_menu_item(int id);
// Whether a check or radio item is marked, given the current value of its
// setting (for system_audio and system_music: the system switch).
bool kesl_menu_item_marked(const kesl_menu_item& item, int setting_value);

// The "&Popups" menu before the popup manager fills it.
inline constexpr int kesl_menu_popups_not_connected = 112;
