// Painting the scrollback into a back buffer.

#include <gtest/gtest.h>

#include "display/text_model.h"
#include "display/text_model_fixture.h"
#include "display/text_painter.h"
#include "widgets/bitmap.h"
#include "widgets/glyph_table.h"

namespace {

// 10 x 10 glyphs: "#" is solid, every other character is blank.
kesl_glyph_table test_glyphs() {
  kesl_glyph_table glyphs;
  for (int c = 32; c <= 126; ++c) {
    kesl_bitmap image(test_char_width, test_line_height);
    image.Clear(c == '#' ? kesl_color(255, 255, 255) : kesl_color(0, 0, 0));
    glyphs.set_glyph(c, image);
  }
  return glyphs;
}

struct painted : ::testing::Test {
  kesl_text_model model;
  kesl_glyph_table glyphs = test_glyphs();
  kesl_bitmap bitmap{201, 60};

  void SetUp() override {
    setup_test_model(model, 20, 6);  // 201 x 60, no frame: bottom row's top at 49
    model.set_text_colors({255, 0, 0}, {0, 0, 50});
  }
  void paint() {
    std::lock_guard<std::mutex> lock(model.mutex());
    kesl_text_paint(model, bitmap, glyphs);
  }
  kesl_color at(int x, int y) const {
    const kesl_pixel p = bitmap.GetPixel(x, y);
    return {p.r, p.g, p.b};
  }
};

constexpr kesl_color solid_red{254, 0, 0};  // full intensity blends to 255 * 255 / 256
constexpr kesl_color background{0, 0, 50};

}  // namespace

TEST_F(painted, draws_rows_from_the_bottom_up) {
  model.append_text("#\n ##");
  paint();
  EXPECT_EQ(at(5, 45), solid_red);    // "#" on the row above the bottom one
  EXPECT_EQ(at(15, 45), background);
  EXPECT_EQ(at(5, 55), background);   // bottom row: blank, then "##"
  EXPECT_EQ(at(15, 55), solid_red);
  EXPECT_EQ(at(25, 55), solid_red);
  EXPECT_EQ(at(35, 55), background);
  EXPECT_EQ(at(5, 59), background);   // one pixel below the bottom row
}

TEST_F(painted, erases_what_rows_covered_before) {
  model.append_text("##########\n");
  paint();
  EXPECT_EQ(at(95, 45), solid_red);
  model.clear_text();
  model.append_text("#\n");
  model.row_cache().full_clear = false;  // only the row cache may erase
  paint();
  EXPECT_EQ(at(5, 45), solid_red);
  EXPECT_EQ(at(95, 45), background);
}

TEST_F(painted, shows_the_selection_on_dark_grey) {
  model.append_text("# # #");
  model.select_range(0, 1, 3);
  paint();
  EXPECT_EQ(at(5, 55), solid_red);
  EXPECT_EQ(at(15, 55), kesl_color(64, 64, 64));  // selected blank
  EXPECT_EQ(at(25, 55), kesl_color((255 * 255 + 64 * 0) / 256, 0, 0));
  EXPECT_EQ(at(35, 55), kesl_color(64, 64, 64));
  EXPECT_EQ(at(45, 55), solid_red);  // after the selection again
}

TEST_F(painted, frame_turns_to_the_locked_colours) {
  model.set_frame_enabled(true);
  for (int i = 0; i < 30; ++i) model.append_text("#\n");
  paint();
  EXPECT_EQ(at(0, 0), background);  // drawn only while locked

  model.scroll_up(1);
  paint();
  const kesl_textctrl_frame& frame = kesl_text_model::default_frame;
  EXPECT_EQ(at(0, 0), frame.outer_locked);
  EXPECT_EQ(at(200, 59), frame.outer_locked);
  EXPECT_EQ(at(1, 1), frame.inner_locked);
  EXPECT_EQ(at(2, 47), solid_red);  // text starts inside the frame

  model.set_frame_only_when_locked(false);
  model.follow_end();
  paint();
  EXPECT_EQ(at(0, 0), frame.outer_normal);
  EXPECT_EQ(at(1, 1), frame.inner_normal);
}

TEST_F(painted, wide_custom_frame_is_drawn_as_bands) {
  kesl_textctrl_frame frame;
  frame.outer_width = 3;
  frame.outer_normal = {1, 2, 3};
  frame.inner_width = 2;
  frame.inner_normal = {4, 5, 6};
  model.set_frame_enabled(true);
  model.set_frame_only_when_locked(false);
  model.set_border(frame);
  EXPECT_EQ(model.inset(), 5);
  paint();
  EXPECT_EQ(at(2, 30), kesl_color(1, 2, 3));
  EXPECT_EQ(at(4, 30), kesl_color(4, 5, 6));
  EXPECT_EQ(at(5, 30), background);
  EXPECT_EQ(at(100, 57), kesl_color(1, 2, 3));
  EXPECT_EQ(at(100, 56), kesl_color(4, 5, 6));
}

TEST_F(painted, frame_widths_from_outside_cannot_overflow) {
  kesl_textctrl_frame frame;
  frame.outer_width = 2147483647;
  frame.inner_width = 2147483647;
  frame.outer_normal = {9, 9, 9};
  model.set_frame_enabled(true);
  model.set_frame_only_when_locked(false);
  model.set_border(frame);
  EXPECT_EQ(model.inset(), 30);  // at most half the height
  EXPECT_GE(model.wrap_width(), 1);
  model.append_text("# # #\n");
  paint();
  EXPECT_EQ(at(100, 30), kesl_color(9, 9, 9));
}

TEST_F(painted, flash_colour_fills_the_background) {
  model.append_text("#");
  ASSERT_TRUE(model.parse_colorflash("00ff00 00ff00 3"));
  paint();
  EXPECT_EQ(at(100, 10), kesl_color(0, 255, 0));
}
