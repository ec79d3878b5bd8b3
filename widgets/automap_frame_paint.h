#pragma once
// The map display's own picture around the map: the title bar ("  Map  "
// before login, "Combat!" in a fight, else the area's name) and the frame,
// which flashes white and black when the owner wants the player to look.

#include "widgets/bitmap.h"
#include "widgets/glyph_table.h"

struct kesl_automap_title {
  const char* area_name = "";
  bool combat = false;
  bool logged_in = false;
  int flash = 0;  // 0 none, 1 white, 2 black
};

// The display is the map widget plus a pixel on each side and a title bar.
inline int kesl_automap_display_width(int widget_size) { return widget_size + 2; }
inline int kesl_automap_display_height(int widget_size) { return widget_size + 23; }

// Paints the title bar and the frame; the map widget covers the rest.
void kesl_paint_automap_display(kesl_bitmap& bitmap, const kesl_glyph_table& glyphs,
                                const kesl_automap_title& title, const kesl_color& frame_colour);

// The flash state of fire `index` of a flash that fires `count` times: white
// and black by turns, and none after the last fire.
inline int kesl_automap_flash_state(int index, int count) {
  if (index >= count - 1) return 0;
  return index % 2 == 0 ? 1 : 2;
}
