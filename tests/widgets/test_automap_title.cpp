// The map display's title bar and frame, with block glyphs 3 pixels wide.

#include <gtest/gtest.h>

#include "pixel_picture.h"
#include "widgets/automap_frame_paint.h"

namespace {

// Paints into a 167 x 188 bitmap first filled with 9/9/9, so a pixel still reading 9/9/9 was left
// alone by the painter.
class automap_title_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every printable character becomes the same solid white 3 x 5 block: 3 pixels per character.
    kesl_bitmap block(3, 5);
    block.Clear({255, 255, 255});
    for (int c = kesl_glyph_table::first_printable; c <= kesl_glyph_table::last_printable; ++c)
      glyphs.set_glyph(c, block);
  }
  kesl_bitmap paint(const kesl_automap_title& title) {
    kesl_bitmap bitmap(167, 188);
    bitmap.Clear({9, 9, 9});
    kesl_paint_automap_display(bitmap, glyphs, title, frame);
    return bitmap;
  }
  kesl_glyph_table glyphs;
  const kesl_color frame{40, 50, 60};
};

TEST_F(automap_title_test, the_title_reads_map_before_login_combat_in_a_fight_and_else_the_area) {
  // "Combat!" is 21 pixels wide: centred titles start at 83 - 10 = 73;
  // text 5 high: y = (20 - 5) / 2 + 1 = 8.
  const struct {
    // With the second flag clear the title is Map; with both set it is Combat! in pink; with only
    // the second set it is the area name, drawn from x = 4 instead of centred.
    kesl_automap_title title;
    int first_x, last_x;  // the title's first and last pixel on row 8
    kesl_color colour;
  } cases[] = {
      {{"Old Town", false, false, 0}, 73, 73 + 7 * 3 - 1, {255, 255, 255}},  // "  Map  "
      {{"Old Town", true, true, 0}, 73, 73 + 7 * 3 - 1, {255, 128, 128}},
      {{"Old Town", false, true, 0}, 4, 4 + 8 * 3 - 1, {255, 255, 255}},
  };
  for (const auto& c : cases) {
    const kesl_bitmap bitmap = paint(c.title);
    // Full-intensity glyph pixels blend at 255 / 256.
    const kesl_color shown{c.colour.r * 255 / 256, c.colour.g * 255 / 256, c.colour.b * 255 / 256};
    EXPECT_EQ(color_at(bitmap, c.first_x, 8), shown) << c.first_x;
    // Row 12 is the last of the text rows 8 to 12.
    EXPECT_EQ(color_at(bitmap, c.last_x, 12), shown) << c.last_x;
    EXPECT_EQ(color_at(bitmap, c.first_x - 1, 8), (kesl_color{0, 0, 0})) << c.first_x;
    EXPECT_EQ(color_at(bitmap, c.last_x + 1, 8), (kesl_color{0, 0, 0})) << c.last_x;
    EXPECT_EQ(color_at(bitmap, c.first_x, 7), (kesl_color{0, 0, 0}));
  }
}

TEST_F(automap_title_test, the_frame_is_in_the_theme_colour_or_flashes_white_and_black_with_black_corners) {
  const struct {
    int flash;
    kesl_color edge;
  } cases[] = {{0, {40, 50, 60}}, {1, {255, 255, 255}}, {2, {0, 0, 0}}};
  for (const auto& c : cases) {
    // Flash 0 uses the frame colour passed in, 1 white and 2 black; the points cover all four
    // outer edges and the rule at y = 21.
    const kesl_bitmap bitmap = paint({"", false, true, c.flash});
    for (auto [x, y] : {std::pair{0, 90}, {166, 90}, {80, 0}, {80, 187}, {80, 21}, {1, 21}})
      EXPECT_EQ(color_at(bitmap, x, y), c.edge) << c.flash << " at " << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {166, 0}, {0, 187}, {166, 187}})
      EXPECT_EQ(color_at(bitmap, x, y), (kesl_color{0, 0, 0})) << x << "," << y;
    EXPECT_EQ(color_at(bitmap, 165, 20), (kesl_color{0, 0, 0}));  // the title bar
    EXPECT_EQ(color_at(bitmap, 80, 22), (kesl_color{9, 9, 9}));   // the map's place is left alone
  }
}

TEST(automap_flash, a_flash_alternates_white_and_black_and_ends_without_one) {
  std::vector<int> states;
  for (int i = 0; i < 20; ++i) states.push_back(kesl_automap_flash_state(i, 20));
  // Twenty steps alternate 1 and 2 starting with 1, and the last step gives 0, so the frame ends
  // in its own colour.
  EXPECT_EQ(states, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 0}));
}

}  // namespace
