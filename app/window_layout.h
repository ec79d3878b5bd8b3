#pragma once
// Where every tile of the main window goes, as plain arithmetic: the window
// applies the result to the widgets it has. The function never changes a
// setting and never looks at a widget, so every size and switch combination
// can be checked without a display.

namespace kesl_layout {

struct rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const rect&) const = default;
};

// A tile's place, and whether it is shown at all. A hidden tile's rect is
// empty and must not be applied.
struct tile {
  bool shown = false;
  rect r;
  bool operator==(const tile&) const = default;
};

enum : int { embedded = 0, left_top = 1, left_bottom = 2 };

// The character configuration's layout switches.
struct settings {
  int current_layout = embedded;
  bool automap_docked = true;
  bool automap_display = true;
  int group_status_display = 0;  // 0 off, 1 vertical, 2 horizontal
  bool direction_button_enable = false;
  bool hint_button_enable = false;
  bool fkey_button_display = false;
  bool popup_display = false;
  bool status_bar = false;
  bool hpbar_enable = false;
  bool exp_display = false;
  bool enemy_hpbar_enable = false;
  bool channel_window_enable = false;
  int channel_window_height = 25;  // percent of the text column
  int input_height = 48;
  bool mw_scrollbar_enable = true;
};

// Which widgets have been built. A widget that does not exist yet takes no
// room, whatever its setting says.
struct widgets_present {
  bool automap = false;
  bool group_display = false;
  bool direction_buttons = false;
  bool hint_buttons = false;
  bool fkey_bar = false;
  bool popup_bar = false;
  bool status_bar = false;
  bool status_display = false;
  bool channel_window = false;
};

struct input {
  int client_width = 0;
  int client_height = 0;
  // Used when the toolkit reports a client size of 0 (a minimised window).
  int last_width = 0;
  int last_height = 0;
  settings config;
  widgets_present present;
  int automap_width = 0;  // the automap's preferred size
  int automap_height = 0;
  int automap_margin = 0;
  int group_height = 0;  // the group display's computed height; 0 when empty
  int session_state = 0;
};

// Fixed sizes of the tiles.
inline constexpr int button_column_width = 97;
inline constexpr int button_column_margin = 4;
inline constexpr int direction_block_height = 130;
inline constexpr int group_column_width = 160;
inline constexpr int bottom_row_height = 46;
inline constexpr int fkey_bar_width = 8 * 46 - 10;
inline constexpr int status_bar_height = 21;
inline constexpr int status_display_row = 21;

struct status_display_parts {
  bool hit_points = false;
  bool experience = false;
  bool opponent = false;
  bool operator==(const status_display_parts&) const = default;
};

struct result {
  int width = 0;  // the client size the layout was made for
  int height = 0;
  int left_column = 0;  // L
  int central_width = 0;  // C
  // Tiles of the main window, in client coordinates.
  tile direction_buttons;
  tile hint_buttons;
  tile automap;  // docked in the left column (layouts 1 and 2)
  tile group_display;  // in the left column (layouts 1 and 2)
  tile fkey_bar;
  tile popup_bar;
  tile status_bar;
  tile input_window;
  tile status_display;
  status_display_parts status_parts;
  tile channel_window;
  tile main_display;
  bool main_scrollbar = true;
  // Layout 0: inside the main display, in its coordinates.
  tile embedded_automap;
  tile embedded_group_display;
  // The floating map frame's client area when the automap is shown and not
  // docked; the automap sits in it at (0, 0).
  tile automap_frame;
};

// Tiles the client area. Every shown tile lies inside the client area (or,
// for the embedded ones, inside the main display) and is at least 1 × 1,
// whatever the window size: the toolkit reads a size of -1 as "default".
result layout(const input& in);

}  // namespace kesl_layout
