#pragma once
// The pictures of the client's own buttons, drawn once per size, label, font
// and theme and then only copied on every repaint: plain buttons (fill,
// bevel, hover frame, centred label), tab buttons (outlined, no bevel) and
// the page buttons of the tabbed window (a diagonal that flips with the
// page). Pure drawing; the window classes keep the state.

#include <array>
#include <cstddef>

#include "widgets/bitmap.h"
#include "widgets/themes.h"

class kesl_glyph_table;

// Picture index by button state and hover.
enum kesl_button_picture : int {
  KESL_PICTURE_NORMAL = 0,
  KESL_PICTURE_NORMAL_HOVER = 1,
  KESL_PICTURE_PRESSED = 2,
  KESL_PICTURE_PRESSED_HOVER = 3,
  KESL_PICTURE_DISABLED = 4,
};
using kesl_button_picture_set = std::array<kesl_bitmap, 5>;

// Button states: 0 normal, 1 pressed (a toggle button: on), 2 disabled.
enum kesl_button_state : int { KESL_BUTTON_NORMAL = 0, KESL_BUTTON_PRESSED = 1, KESL_BUTTON_DISABLED = 2 };

// Which picture a button shows; hover pictures only when it has them.
kesl_button_picture kesl_button_picture_for(int state, bool has_hover_pictures, bool hover);

// Bevel shades of a base colour, per channel.
kesl_color kesl_bevel_dark(const kesl_color& c);
kesl_color kesl_bevel_light(const kesl_color& c);
// Two-pixel bevel along the edges: raised is light top-left, dark bottom-right.
void kesl_draw_bevel(kesl_bitmap& bitmap, const kesl_color& base, bool raised);

// Longest label prefix drawn on a button `width` wide: at most 254 bytes whose
// measured width fits in width - 2, but never less than the first byte. 0 for
// an empty label.
std::size_t kesl_button_label_prefix(const kesl_glyph_table& font, const char* label, int width);
// The fitting prefix, centred and transparent over the picture.
void kesl_draw_button_label(kesl_bitmap& bitmap, const kesl_glyph_table& font, const char* label,
                            const kesl_color& color);

struct kesl_button_look {
  bool toggle = false;
  bool lit = true;
};

// The five pictures of a button of width x height (each at least 1 x 1).
void kesl_paint_button_pictures(kesl_button_picture_set& pictures, int width, int height,
                                const kesl_button_theme& theme, const kesl_glyph_table& font,
                                const char* label, const kesl_button_look& look);
// The five pictures of a tab: current (normal), unseen text (pressed, red
// label) and other tabs (disabled).
void kesl_paint_tab_pictures(kesl_button_picture_set& pictures, int width, int height,
                             const kesl_button_theme& theme, const kesl_glyph_table& font,
                             const char* label);
// The five pictures of a page button: first page (normal) and second page.
void kesl_paint_paging_pictures(kesl_button_picture_set& pictures, int width, int height,
                                const kesl_button_theme& theme);

// The framed area under the tabs: black, a white frame when `framed`, and the
// top row opened from opening_x + 1 to opening_x + opening_width - 2 so the
// current tab joins its page. opening_width 0 opens nothing.
void kesl_paint_tab_panel_area(kesl_bitmap& bitmap, bool framed, int opening_x, int opening_width);
