#pragma once
// Paints the status display and the frame shared by the status widgets onto
// a bitmap, and finds the tooltip under the pointer. Pure drawing: the
// window classes keep the state and call these.

#include "widgets/bitmap.h"
#include "widgets/status_layout.h"
#include "widgets/status_values.h"

class kesl_glyph_table;

// Flash state of a framed status widget.
enum kesl_flash_state : int { KESL_FLASH_NONE = 0, KESL_FLASH_WHITE = 1, KESL_FLASH_BLACK = 2 };

// The frame edges selected by `edge_flags` (kesl_edge bits) in their default
// colours; while flashing, those edges and the top one all white or all black.
void kesl_draw_status_frame(kesl_bitmap& bitmap, int edge_flags, int flash_state);

// Colours of one bar: the fill and its top and bottom rows.
struct kesl_bar_colors {
  kesl_color dark;
  kesl_color bright;
};
extern const kesl_bar_colors kesl_hp_bar_colors;
extern const kesl_bar_colors kesl_mana_bar_colors;
extern const kesl_bar_colors kesl_move_bar_colors;
extern const kesl_bar_colors kesl_enemy_bar_colors;

// One points bar at (x, y), g wide and `height` high: the white box, the fill
// for current of maximum, and the tick marks for every 100 points.
void kesl_draw_points_bar(kesl_bitmap& bitmap, int x, int y, int g, int height, int current,
                          int maximum, const kesl_bar_colors& colors);

struct kesl_status_display_picture {
  const kesl_status_display_values* values = nullptr;
  kesl_status_display_parts parts;
  kesl_status_layout layout;
  int edge_flags = 0;
  int flash_state = KESL_FLASH_NONE;
};

void kesl_paint_status_display(kesl_bitmap& bitmap, const kesl_glyph_table& font,
                               const kesl_status_display_picture& picture);

// The tooltip over (x, y), or null where there is none.
const char* kesl_status_display_tooltip(const kesl_status_layout& layout,
                                        const kesl_status_display_parts& parts, int x, int y);
