// Painting the scrollback into a back buffer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

namespace {

// Marks given as a list of (source line, from, to, colour).
struct fixed_marks : kesl_text_highlighter {
  struct mark {
    size_t line, from, to;
    kesl_color colour;
  };
  std::vector<mark> marks;
  void highlights(size_t line, size_t from, size_t to, std::vector<kesl_text_highlight>& out) const override {
    for (const mark& m : marks)
      if (m.line == line && m.from < to && m.to > from) out.push_back({m.from, m.to, m.colour});
  }
};

constexpr kesl_color blue{0, 0, 160};
constexpr kesl_color teal{0, 90, 90};

}  // namespace

TEST_F(painted, draws_marks_behind_the_text_across_a_wrap_under_the_selection) {
  // 25 dots (drawn blank) wrap after 20: the bottom row holds bytes 20..24.
  model.append_text(std::string(25, '.').c_str());
  fixed_marks marks;
  marks.marks = {{0, 18, 22, blue}, {0, 21, 23, teal}};
  model.add_highlighter(&marks);
  model.select_range(1, 3, 3);  // row 1, offset 3: source byte 23
  paint();
  EXPECT_EQ(at(175, 45), background);  // byte 17
  EXPECT_EQ(at(185, 45), blue);        // bytes 18, 19 on the first row
  EXPECT_EQ(at(195, 45), blue);
  EXPECT_EQ(at(5, 55), blue);          // byte 20 on the wrapped row
  EXPECT_EQ(at(15, 55), teal);         // byte 21: the later mark wins
  EXPECT_EQ(at(25, 55), teal);         // byte 22
  EXPECT_EQ(at(35, 55), kesl_color(64, 64, 64));  // byte 23: the selection wins
  EXPECT_EQ(at(45, 55), background);   // byte 24

  model.remove_highlighter(&marks);
  model.clear_selection();
  model.row_cache().reset();
  paint();
  EXPECT_EQ(at(185, 45), background);
  EXPECT_EQ(at(15, 55), background);
}

TEST(text_model_lock_on_row, centres_the_row_and_stays_while_text_arrives) {
  kesl_text_model model;
  setup_test_model(model, 20, 5);  // five rows on screen
  for (int i = 0; i < 30; ++i) model.append_text("line\n");
  struct step {
    size_t row;
    size_t view;  // bottom row of the view afterwards
  };
  // The middle of five rows is two above the bottom; never above the first
  // screenful, never past the last row (30, the empty one).
  for (const step& s : {step{10, 12}, step{0, 4}, step{29, 30}, step{99, 30}}) {
    model.follow_end();
    EXPECT_TRUE(model.lock_on_row(s.row)) << s.row;
    EXPECT_FALSE(model.is_following());
    EXPECT_TRUE(model.is_locked());
    EXPECT_EQ(model.view_position(), s.view) << s.row;
  }
  model.lock_on_row(10);
  for (int i = 0; i < 50; ++i) model.append_text("more\n");
  EXPECT_EQ(model.view_position(), 12u);
}
