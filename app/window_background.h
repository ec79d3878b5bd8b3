#pragma once
// When the main window's background bitmap is rebuilt, and where the logo
// sits on it. The bitmap only grows, in steps of 256 pixels, so resizing
// the window a little does not allocate and fill a new one each time.

#include "app/window_layout.h"

struct kesl_background_bitmap {
  bool exists = false;
  int width = 0;
  int height = 0;
  int colour_theme = 0;  // current_background_theme it was drawn with
  int style = 0;         // theme_bg_setting it was drawn with
};

enum class kesl_background_step {
  no_change,   // covers the client area, drawn with the current themes
  redraw,      // large enough: fill the same bitmap again
  reallocate,  // too small (or none yet): a new bitmap of the planned size
};

struct kesl_background_plan {
  kesl_background_step step = kesl_background_step::no_change;
  int width = 0;  // the bitmap's size after the step
  int height = 0;
  bool operator==(const kesl_background_plan&) const = default;
};

// 1 → 256, 256 → 256, 257 → 512; at least 256.
int kesl_round_up_to_256(int size);

kesl_background_plan kesl_plan_background(const kesl_background_bitmap& current, int client_width,
                                          int client_height, int colour_theme, int style);

// The logo with the web address under it. The box is as wide as the wider
// of the two and as high as both less 5 pixels, in the corner the layout
// leaves free: top left in "Left Bottom", bottom left in "Left Top", bottom
// right in "Embedded".
struct kesl_logo_placement {
  kesl_layout::rect box;
  int logo_x = 0, logo_y = 0;
  int text_x = 0, text_y = 0;
};
kesl_logo_placement kesl_place_logo(int current_layout, int client_width, int client_height, int logo_width,
                                    int logo_height, int text_width, int text_height);

// A mouse event on the window's own background. Only the press of the left
// button inside the logo opens the main web page: moving with the button
// held reports it down too, and must not open the page again at every step.
enum class kesl_background_mouse { left_down, motion, other };
bool kesl_logo_opens_main_page(kesl_background_mouse event, int x, int y, const kesl_layout::rect& logo_box);
