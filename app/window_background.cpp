/*
 * Decides whether the background bitmap is kept, refilled or replaced, where the logo and its
 * caption go, and whether a mouse event hits the logo.
 */
#include "app/window_background.h"

#include <algorithm>

int kesl_round_up_to_256(int size) {
  // Values of 256 or less, including zero and negatives, give 256. Above that, integer division
  // rounds up: 300 gives 555 / 256 = 2, times 256 = 512.
  if (size <= 256) return 256;
  return (size + 255) / 256 * 256;
}

kesl_background_plan kesl_plan_background(const kesl_background_bitmap& current, int client_width,
                                          int client_height, int colour_theme, int style) {
  // A bitmap covers the client area only if it exists and neither side is smaller. A covering
  // bitmap needs a redraw at the same size only when the theme or style changed.
  const bool covers = current.exists && current.width >= client_width && current.height >= client_height;
  if (covers) {
    if (current.colour_theme == colour_theme && current.style == style)
      return {kesl_background_step::no_change, current.width, current.height};
    return {kesl_background_step::redraw, current.width, current.height};
  }
  // Each side is rounded up on its own: a 700 × 300 client gets a 768 × 512 bitmap.
  return {kesl_background_step::reallocate, kesl_round_up_to_256(client_width), kesl_round_up_to_256(client_height)};
}

kesl_logo_placement kesl_place_logo(int current_layout, int client_width, int client_height, int logo_width,
                                    int logo_height, int text_width, int text_height) {
  kesl_logo_placement place;
  const int width = std::max(logo_width, text_width);
  // The caption overlaps the logo's bottom 5 pixels, which is also why text_y below is logo_height
  // - 5 from the top.
  const int height = logo_height + text_height - 5;
  int x = 0;
  int y = 0;
  // left_top moves the box to the bottom left, left_bottom leaves it at (0, 0), and any other
  // layout puts it at the bottom right. A client smaller than the box gives negative coordinates.
  if (current_layout == kesl_layout::left_top) {
    y = client_height - height;
  } else if (current_layout != kesl_layout::left_bottom) {
    x = client_width - width;
    y = client_height - height;
  }
  place.box = {x, y, width, height};
  // Logo and caption are each centred in the box: a 100-wide logo in a 140-wide box starts 20
  // pixels in.
  place.logo_x = x + (width - logo_width) / 2;
  place.logo_y = y;
  place.text_x = x + (width - text_width) / 2;
  place.text_y = y + logo_height - 5;
  return place;
}

bool kesl_logo_opens_main_page(kesl_background_mouse event, int x, int y, const kesl_layout::rect& logo_box) {
  if (event != kesl_background_mouse::left_down) return false;
  // The box's right and bottom edges are outside it.
  return x >= logo_box.x && x < logo_box.x + logo_box.width && y >= logo_box.y && y < logo_box.y + logo_box.height;
}
