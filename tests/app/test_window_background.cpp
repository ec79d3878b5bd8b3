/*
 * Tests the background helpers the window uses. One rounds bitmap sizes up to 256-pixel steps.
 * Another picks between keeping, redrawing and reallocating the bitmap when the size or theme
 * changes. A third places the logo and the address text in a corner. The last decides whether a
 * mouse event opens the main page.
 */
#include "app/window_background.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using step = kesl_background_step;
}

TEST(window_background, rounds_sizes_up_to_multiples_of_256) {
  // 0 still gives 256, and 257 moves to the next step, 512.
  const int cases[][2] = {{0, 256}, {1, 256}, {255, 256}, {256, 256}, {257, 512}, {984, 1024}, {2560, 2560}, {2561, 2816}};
  for (auto [size, rounded] : cases) EXPECT_EQ(kesl_round_up_to_256(size), rounded) << size;
}

TEST(window_background, rebuilds_only_when_the_size_grows_or_the_theme_changes) {
  // A bitmap already drawn at 1024 × 768 for theme 2, style 3.
  const kesl_background_bitmap drawn{true, 1024, 768, 2, 3};
  struct plan_case {
    const char* name;
    kesl_background_bitmap bitmap;
    int width, height, theme, style;
    kesl_background_plan plan;
  };
  // Sizes are rounded from the new client size, not the old bitmap: 968 × 660 gives 1024 × 768,
  // and 900 × 800 gives 1024 × 1024. Growth beats a theme change, so 2000 × 700 with a new style
  // reallocates at 2048 × 768 instead of redrawing.
  const std::vector<plan_case> cases = {
      {"first paint", {}, 968, 660, 2, 3, {step::reallocate, 1024, 768}},
      {"same size, same themes", drawn, 1024, 768, 2, 3, {step::no_change, 1024, 768}},
      {"shrinking keeps the bitmap", drawn, 500, 300, 2, 3, {step::no_change, 1024, 768}},
      {"growing in both directions", drawn, 1025, 769, 2, 3, {step::reallocate, 1280, 1024}},
      {"growing in one direction rounds both from the client", drawn, 900, 800, 2, 3, {step::reallocate, 1024, 1024}},
      {"another colour", drawn, 900, 700, 1, 3, {step::redraw, 1024, 768}},
      {"another style", drawn, 900, 700, 2, 5, {step::redraw, 1024, 768}},
      {"another style and larger", drawn, 2000, 700, 2, 5, {step::reallocate, 2048, 768}},
  };
  for (const plan_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kesl_plan_background(c.bitmap, c.width, c.height, c.theme, c.style), c.plan);
  }
}

TEST(window_background, logo_sits_in_the_corner_its_layout_leaves_free) {
  // A 120 × 60 logo over a 150 × 14 address: the box is 150 × 69.
  struct corner_case {
    int layout;
    kesl_layout::rect box;
  };
  // 631 = 700 − 69 and 850 = 1000 − 150 put the box flush against the far edges of the 1000 × 700
  // area.
  const corner_case cases[] = {
      {kesl_layout::left_bottom, {0, 0, 150, 69}},
      {kesl_layout::left_top, {0, 631, 150, 69}},
      {kesl_layout::embedded, {850, 631, 150, 69}},
  };
  for (const corner_case& c : cases) {
    kesl_logo_placement place = kesl_place_logo(c.layout, 1000, 700, 120, 60, 150, 14);
    EXPECT_EQ(place.box, c.box) << c.layout;
    // The logo is centred in the 150-wide box, (150 − 120) / 2 = 15. The 14-row text starts 55
    // rows down, so it ends at the box's 69th row.
    EXPECT_EQ(place.logo_x, c.box.x + 15);
    EXPECT_EQ(place.logo_y, c.box.y);
    EXPECT_EQ(place.text_x, c.box.x);
    EXPECT_EQ(place.text_y, c.box.y + 55);
  }
  // A short address is centred under a wider logo.
  kesl_logo_placement narrow = kesl_place_logo(kesl_layout::left_bottom, 1000, 700, 120, 60, 100, 14);
  EXPECT_EQ(narrow.box, (kesl_layout::rect{0, 0, 120, 69}));
  EXPECT_EQ(narrow.logo_x, 0);
  // The box shrinks to the logo's 120 width, and the text is centred at (120 − 100) / 2 = 10.
  EXPECT_EQ(narrow.text_x, 10);
}

TEST(window_background, only_a_left_press_inside_the_logo_opens_the_main_page) {
  const kesl_layout::rect box{10, 20, 100, 50};
  using mouse = kesl_background_mouse;
  // The box covers x 10 to 109 and y 20 to 69. Both corners count, while x 110, y 70 and x 9 fall
  // just outside.
  EXPECT_TRUE(kesl_logo_opens_main_page(mouse::left_down, 10, 20, box));
  EXPECT_TRUE(kesl_logo_opens_main_page(mouse::left_down, 109, 69, box));
  EXPECT_FALSE(kesl_logo_opens_main_page(mouse::left_down, 110, 30, box));
  EXPECT_FALSE(kesl_logo_opens_main_page(mouse::left_down, 50, 70, box));
  EXPECT_FALSE(kesl_logo_opens_main_page(mouse::left_down, 9, 30, box));
  // Dragging across the logo with the button held opens nothing more.
  EXPECT_FALSE(kesl_logo_opens_main_page(mouse::motion, 50, 30, box));
  // Events other than a left press return false even inside the box.
  EXPECT_FALSE(kesl_logo_opens_main_page(mouse::other, 50, 30, box));
}
