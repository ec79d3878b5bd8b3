/*
 * Paints the automap's title bar and frame onto a bitmap: a black band 20 pixels high inside the
 * top border, the area name at the left or a centred notice, then the outer frame and a separator
 * below the band in the flash colour or the given frame colour.
 */
#include "widgets/automap_frame_paint.h"

#include <algorithm>

void kesl_paint_automap_display(kesl_bitmap& bitmap, const kesl_glyph_table& glyphs,
                                const kesl_automap_title& title, const kesl_color& frame_colour) {
  const int width = bitmap.GetWidth();
  const kesl_color black{0, 0, 0}, white{255, 255, 255};
  bitmap.DrawFilledRectangle(1, 1, width - 2, 20, black);

  const char* text = title.area_name != nullptr ? title.area_name : "";
  kesl_color colour = white;
  int x = 4;
  if (!title.logged_in || title.combat) {
    text = title.logged_in ? "Combat!" : "  Map  ";
    if (title.logged_in) colour = {255, 128, 128};
    // Both notices start where "Combat!" would be centred, so they share one position; x never
    // falls below 5.
    x = std::max(5, width / 2 - kesl_bitmap::MeasureText(glyphs, "Combat!").width / 2);
  }
  // Centres the text in the 20 rows under the top border: a text 12 pixels high gives y = (20 -
  // 12) / 2 + 1 = 5.
  const int y = (20 - kesl_bitmap::MeasureText(glyphs, text).height) / 2 + 1;
  bitmap.DrawText(glyphs, text, x, y, colour);

  const kesl_color edge = title.flash == 1 ? white : (title.flash == 2 ? black : frame_colour);
  bitmap.DrawFrame(edge);
  bitmap.DrawLine(1, 21, width - 2, 21, edge);
}
