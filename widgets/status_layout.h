#pragma once
// Where the status display puts its bars and texts for a given client size
// and set of shown parts: how many items share the points row, which text
// mode (0 to 3) fits, the bar width and the rows. Text widths come from a
// measure function, so the layout needs no toolkit.

#include <functional>

struct kesl_status_display_parts {
  bool points = true;      // hp, mana and move bars
  bool experience = true;  // experience bar
  bool enemy = false;      // opponent's health bar
};

struct kesl_status_layout {
  int items = 3;      // items sharing the points row: 1, 3 or 4
  int text_mode = 0;  // 0..2 texts of falling length, 3 bars only
  int bar_width = 15;
  int bar_height = 1;
  int hp_x = 10;
  int mana_x = 10;
  int move_x = 10;
  int exp_x = 10;
  int points_bar_y = 0;
  int second_bar_y = 0;  // enemy and experience
  int points_text_y = 0;
  int second_text_y = 0;
};

// Pixel width of a text in the interface font.
using kesl_text_width = std::function<int(const char* text)>;

// The sample texts that decide the text mode (mode 0..2, item 0 hp, 1 mana,
// 2 move, 3 experience).
const char* kesl_status_sample_text(int mode, int item);

// width x height is the client area without the border; text_height the
// height of the interface font's text.
kesl_status_layout kesl_layout_status_display(int width, int height,
                                              const kesl_status_display_parts& parts,
                                              const kesl_text_width& text_width, int text_height);

// The height the main window gives the status display: two rows when the
// points and the enemy row are both shown.
int kesl_status_display_height(const kesl_status_display_parts& parts);
