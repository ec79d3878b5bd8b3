// The drawing primitives, checked pixel by pixel on small bitmaps.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>

#include "support/log_capture.h"
#include "pixel_picture.h"
#include "widgets/bitmap.h"

namespace {

const kesl_color black{0, 0, 0};
const kesl_color white{255, 255, 255};
const kesl_color red{255, 0, 0};
const kesl_color green{0, 255, 0};
const kesl_color blue{0, 0, 255};
// Black has no letter, so it appears as '.' in every expected picture; only the colours listed
// here show up as letters.
const picture_legend legend = {{white, 'W'}, {red, 'R'}, {green, 'G'}, {blue, 'B'}};

using rows = std::vector<std::string>;

// Clear sets full alpha as well as the colour, so every pixel of the result is opaque black.
kesl_bitmap black_bitmap(int w, int h) {
  kesl_bitmap bitmap(w, h);
  bitmap.Clear(black);
  return bitmap;
}

TEST(bitmap_surface, new_bitmap_is_opaque_black_and_empty_sizes_have_no_pixels) {
  kesl_bitmap bitmap(3, 2);
  ASSERT_TRUE(bitmap.IsOk());
  EXPECT_EQ(bitmap.GetSize(), (kesl_size{3, 2}));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap.GetPixel(x, y), (kesl_pixel{0, 0, 0, 255}));

  // Zero width, zero height, negative width and both zero all give a bitmap that is not OK, has
  // size 0 by 0 and has no pixel buffer.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {0, 0}}) {
    kesl_bitmap empty(w, h);
    EXPECT_FALSE(empty.IsOk());
    EXPECT_EQ(empty.GetSize(), (kesl_size{0, 0}));
    EXPECT_EQ(empty.pixels(), nullptr);
  }
}

TEST(bitmap_surface, clear_sets_colour_and_full_alpha_and_clear_alpha_keeps_colours) {
  kesl_bitmap bitmap(2, 2);
  bitmap.pixels()[0] = {1, 2, 3, 0};
  bitmap.pixels()[3] = {9, 8, 7, 100};
  // ClearAlpha sets each alpha to 255 and leaves colours alone, even where alpha was 0.
  bitmap.ClearAlpha();
  EXPECT_EQ(bitmap.GetPixel(0, 0), (kesl_pixel{1, 2, 3, 255}));
  EXPECT_EQ(bitmap.GetPixel(1, 1), (kesl_pixel{9, 8, 7, 255}));

  bitmap.pixels()[1].a = 0;
  // Clear overwrites colour and alpha alike, including the alpha of 0 set just before.
  bitmap.Clear({10, 20, 30});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bitmap.pixels()[i], (kesl_pixel{10, 20, 30, 255}));
}

TEST(bitmap_surface, colour_channels_outside_0_to_255_are_clamped) {
  kesl_bitmap bitmap(1, 1);
  // Each channel is clamped on its own: 300 becomes 255, -5 becomes 0, and 128 is kept.
  bitmap.Clear({300, -5, 128});
  EXPECT_EQ(bitmap.GetPixel(0, 0), (kesl_pixel{255, 0, 128, 255}));
}

TEST(bitmap_pixels, set_pixel_writes_inside_keeps_alpha_and_ignores_every_outside_position) {
  kesl_bitmap bitmap = black_bitmap(3, 3);
  // SetPixel changes only the colour, so the alpha of 7 set here is still there afterwards.
  bitmap.pixels()[4].a = 7;
  bitmap.SetPixel(1, 1, red);
  EXPECT_EQ(bitmap.GetPixel(1, 1), (kesl_pixel{255, 0, 0, 7}));

  const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {-1, -1}, {3, 3},
                                         {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX, INT_MIN}};
  // Each of these lies outside the 3 by 3 bitmap, the INT_MIN and INT_MAX extremes included, and
  // none may write a pixel or crash.
  for (auto [x, y] : outside) bitmap.SetPixel(x, y, white);
  EXPECT_EQ(picture(bitmap, legend), (rows{"...", ".R.", "..."}));
  // Reading outside the bitmap gives a default pixel rather than a neighbour.
  EXPECT_EQ(bitmap.GetPixel(-1, 0), kesl_pixel{});
}

TEST(bitmap_lines, line_includes_both_ends_and_steps_along_the_longer_axis) {
  struct line_case {
    int x1, y1, x2, y2;
    rows expected;
  };
  // Trace of the first case: dx = 4, dy = 2 and the error starts at 2, so y steps after x = 1 and
  // x = 3, giving (0,0) (1,0) (2,1) (3,1) (4,2).
  const line_case cases[] = {
      {0, 0, 4, 2, {"RR...", "..RR.", "....R"}},
      {4, 2, 0, 0, {"R....", ".RR..", "...RR"}},  // the error term runs from the first point
      {1, 0, 1, 2, {".R...", ".R...", ".R..."}},
      {0, 0, 2, 2, {"R....", ".R...", "..R.."}},
      {3, 1, 3, 1, {".....", "...R.", "....."}},  // zero length: one pixel
      {-10, 1, 20, 1, {".....", "RRRRR", "....."}},
      {2, -5, 2, 9, {"..R..", "..R..", "..R.."}},
      {-3, -3, -1, -1, {".....", ".....", "....."}},
  };
  for (const line_case& c : cases) {
    kesl_bitmap bitmap = black_bitmap(5, 3);
    bitmap.DrawLine(c.x1, c.y1, c.x2, c.y2, red);
    EXPECT_EQ(picture(bitmap, legend), c.expected)
        << "line (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
  }
}

// The classic integer line, walked pixel by pixel from the first point.
void reference_line(kesl_bitmap& bitmap, int x1, int y1, int x2, int y2, const kesl_color& color) {
  // x or y is the major axis, moved each step; the error starts at half the major extent, loses
  // the minor extent each step and moves the minor axis when it goes negative, so a line has major
  // extent + 1 pixels.
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  int x = x1, y = y1;
  if (dx >= dy) {
    int err = dx / 2;
    for (int i = 0; i <= dx; ++i, x += sx) {
      // SetPixel drops the pixels outside the bitmap, so the walk needs no clipping of its own and
      // serves as the reference for lines that are partly or wholly outside.
      bitmap.SetPixel(x, y, color);
      err -= dy;
      if (err < 0) y += sy, err += dx;
    }
  } else {
    int err = dy / 2;
    for (int i = 0; i <= dy; ++i, y += sy) {
      bitmap.SetPixel(x, y, color);
      err -= dx;
      if (err < 0) x += sx, err += dy;
    }
  }
}

TEST(bitmap_lines, clipped_lines_match_the_full_walk_whatever_part_lies_outside) {
  // A fixed seed makes the 2000 lines the same on every run; coordinates from -40 to 50 around an
  // 11 by 9 bitmap make many lines start, end or lie wholly outside.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(-40, 50);
  for (int i = 0; i < 2000; ++i) {
    const int x1 = coordinate(random), y1 = coordinate(random);
    const int x2 = coordinate(random), y2 = coordinate(random);
    kesl_bitmap drawn = black_bitmap(11, 9), expected = black_bitmap(11, 9);
    drawn.DrawLine(x1, y1, x2, y2, red);
    reference_line(expected, x1, y1, x2, y2, red);
    // Clipping must not shift the error term: a clipped line has to leave the same pixels as
    // walking the whole line.
    ASSERT_EQ(picture(drawn, legend), picture(expected, legend))
        << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
  }
}

TEST(bitmap_lines, a_line_across_the_whole_coordinate_range_draws_its_visible_row) {
  kesl_bitmap bitmap = black_bitmap(4, 2);
  // INT_MAX / 2 - INT_MIN / 2 equals INT_MAX, the largest extent an int can hold, so computing the
  // extent does not overflow.
  bitmap.DrawLine(INT_MIN / 2, 1, INT_MAX / 2, 1, blue);
  EXPECT_EQ(picture(bitmap, legend), (rows{"....", "BBBB"}));
}

TEST(bitmap_gradient_lines, channels_step_by_the_difference_over_pixel_count) {
  kesl_bitmap bitmap = black_bitmap(4, 1);
  bitmap.DrawGradientLine(0, 0, 3, 0, {0, 255, 40}, {255, 0, 40});
  // Growth per pixel is (to - from) * 256 / 4; the last pixel stops short of
  // the end colour by one step.
  EXPECT_EQ(color_at(bitmap, 0, 0), (kesl_color{0, 255, 40}));
  // Red gains 255 * 256 / 4 = 16320 per pixel, and 16320 / 256 = 63.75 is cut down to 63.
  EXPECT_EQ(color_at(bitmap, 1, 0), (kesl_color{63, 191, 40}));
  EXPECT_EQ(color_at(bitmap, 2, 0), (kesl_color{127, 127, 40}));
  EXPECT_EQ(color_at(bitmap, 3, 0), (kesl_color{191, 63, 40}));

  kesl_bitmap single = black_bitmap(2, 2);
  // With one pixel the step is divided by 1, and the only pixel drawn takes the start colour.
  single.DrawGradientLine(1, 1, 1, 1, red, blue);
  EXPECT_EQ(color_at(single, 1, 1), red);
}

// The gradient line's own error term: starts at -n/2, gains the short extent
// and moves the short coordinate on reaching 0.
void reference_gradient_line(kesl_bitmap& bitmap, int x1, int y1, int x2, int y2,
                             const kesl_color& c1, const kesl_color& c2) {
  // Unlike reference_line this walk starts the error at -(n / 2) and steps on reaching 0; for
  // (0,0)-(4,2) it gives (0,0) (1,1) (2,1) (3,2) (4,2) where the plain line gives (0,0) (1,0)
  // (2,1) (3,1) (4,2).
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  const bool x_major = dx >= dy;
  const int n = x_major ? dx : dy, m = x_major ? dy : dx;
  int err = -(n / 2);
  int x = x1, y = y1;
  // Channels are kept in 8.8 fixed point, so steps smaller than one level still add up along the
  // line.
  int value[3] = {c1.r * 256, c1.g * 256, c1.b * 256};
  const int step[3] = {(c2.r - c1.r) * 256 / (n + 1), (c2.g - c1.g) * 256 / (n + 1),
                       (c2.b - c1.b) * 256 / (n + 1)};
  for (int i = 0; i <= n; ++i) {
    if (x >= 0 && y >= 0) bitmap.SetPixel(x, y, {value[0] / 256, value[1] / 256, value[2] / 256});
    for (int c = 0; c < 3; ++c) value[c] += step[c];
    err += m;
    if (err >= 0) {
      if (x_major) {
        y += sy;
      } else {
        x += sx;
      }
      err -= n;
    }
    if (x_major) x += sx; else y += sy;
  }
}

TEST(bitmap_gradient_lines, clipped_gradient_lines_match_the_full_walk) {
  std::mt19937 random(777);
  std::uniform_int_distribution<int> coordinate(-30, 40);
  std::uniform_int_distribution<int> level(0, 255);
  for (int i = 0; i < 2000; ++i) {
    const int x1 = coordinate(random), y1 = coordinate(random);
    const int x2 = coordinate(random), y2 = coordinate(random);
    const kesl_color c1{level(random), level(random), level(random)};
    const kesl_color c2{level(random), level(random), level(random)};
    kesl_bitmap drawn = black_bitmap(10, 12), expected = black_bitmap(10, 12);
    drawn.DrawGradientLine(x1, y1, x2, y2, c1, c2);
    reference_gradient_line(expected, x1, y1, x2, y2, c1, c2);
    // Colours differ from pixel to pixel, so each pixel is compared by colour instead of by the
    // letter picture.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(color_at(drawn, x, y), color_at(expected, x, y))
            << "pixel " << x << "," << y << " of line (" << x1 << "," << y1 << ")-(" << x2 << ","
            << y2 << ")";
  }
}

TEST(bitmap_rectangles, filled_rectangle_is_inclusive_clipped_and_opaque) {
  struct rect_case {
    int x1, y1, x2, y2;
    rows expected;
  };
  // Both corners are inclusive: (1,0)-(2,1) fills a 2 by 2 block, and parts outside the 4 by 3
  // bitmap are cut away.
  const rect_case cases[] = {
      {1, 0, 2, 1, {".GG.", ".GG.", "...."}},
      {-5, -5, 0, 0, {"G...", "....", "...."}},
      {3, 2, 99, 99, {"....", "....", "...G"}},
      {-9, 1, 99, 1, {"....", "GGGG", "...."}},
      {2, 1, 1, 1, {"....", "....", "...."}},  // right edge left of the left one: nothing
      {4, 0, 9, 2, {"....", "....", "...."}},
  };
  for (const rect_case& c : cases) {
    kesl_bitmap bitmap(4, 3);
    // Every channel, alpha included, starts at 0, so full alpha on filled pixels can only come
    // from the fill.
    for (int i = 0; i < 12; ++i) bitmap.pixels()[i] = {0, 0, 0, 0};
    bitmap.DrawFilledRectangle(c.x1, c.y1, c.x2, c.y2, green);
    EXPECT_EQ(picture(bitmap, legend), c.expected)
        << "rect (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
    for (int i = 0; i < 12; ++i) {
      if (bitmap.pixels()[i].g == 255) {
        EXPECT_EQ(bitmap.pixels()[i].a, 255);
      }
    }
  }
}

TEST(bitmap_rectangles, gradients_blend_linearly_and_keep_their_positions_when_clipped) {
  kesl_bitmap across = black_bitmap(5, 2);
  // The blend spans x2 - x1 = 4 steps, 200 / 4 = 50 each, so the last column gets the end colour
  // exactly, unlike the gradient line.
  across.DrawXGradientRectangle(0, 0, 4, 1, {0, 200, 10}, {200, 0, 10});
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(color_at(across, x, 0), (kesl_color{50 * x, 200 - 50 * x, 10})) << x;
    EXPECT_EQ(color_at(across, x, 1), color_at(across, x, 0));
  }

  kesl_bitmap clipped = black_bitmap(3, 1);
  // The colour follows the unclipped position: column 0 is 2 of 4 steps from x = -2, giving 100,
  // and column 2 gets the full 200.
  clipped.DrawXGradientRectangle(-2, 0, 2, 0, {0, 0, 0}, {200, 0, 0});
  EXPECT_EQ(color_at(clipped, 0, 0), (kesl_color{100, 0, 0}));
  EXPECT_EQ(color_at(clipped, 2, 0), (kesl_color{200, 0, 0}));

  kesl_bitmap down = black_bitmap(2, 3);
  down.DrawYGradientRectangle(0, 1, 1, 5, {0, 0, 100}, {0, 0, 0});
  EXPECT_EQ(color_at(down, 0, 0), black);
  EXPECT_EQ(color_at(down, 1, 1), (kesl_color{0, 0, 100}));
  // Rows 1 to 5 give 4 steps of 25, so row 2, one step down, is 75; row 0 is above the rectangle
  // and stays black.
  EXPECT_EQ(color_at(down, 0, 2), (kesl_color{0, 0, 75}));

  kesl_bitmap thin = black_bitmap(2, 1);
  // With x1 equal to x2 there are no steps to spread the blend over, and the column takes the left
  // colour.
  thin.DrawXGradientRectangle(1, 0, 1, 0, red, blue);  // one column: the left colour
  EXPECT_EQ(color_at(thin, 1, 0), red);
}

TEST(bitmap_circles, radius_zero_is_one_pixel_and_radius_two_has_the_documented_spans) {
  kesl_bitmap dot = black_bitmap(3, 3);
  dot.DrawFilledCircle(1, 1, 0, red);
  EXPECT_EQ(picture(dot, legend), (rows{"...", ".R.", "..."}));

  kesl_bitmap circle = black_bitmap(7, 7);
  circle.DrawFilledCircle(3, 3, 2, red);
  // Radius 2 gives row widths 3, 5, 5, 5 and 3 around the centre.
  EXPECT_EQ(picture(circle, legend),
            (rows{".......", "..RRR..", ".RRRRR.", ".RRRRR.", ".RRRRR.", "..RRR..", "......."}));
}

TEST(bitmap_circles, circles_clip_at_every_edge_and_clamp_their_radius) {
  kesl_bitmap corner = black_bitmap(4, 4);
  corner.DrawFilledCircle(0, 0, 2, red);
  EXPECT_EQ(picture(corner, legend), (rows{"RRR.", "RRR.", "RR..", "...."}));

  kesl_bitmap far = black_bitmap(4, 4);
  far.DrawFilledCircle(4, 4, 2, red);
  EXPECT_EQ(picture(far, legend), (rows{"....", "....", "...R", "..RR"}));

  kesl_bitmap huge = black_bitmap(3, 2);
  // A radius of 1e12 is clamped, and the disc centred far off the top-left corner still covers all
  // six pixels.
  huge.DrawFilledCircle(-1000, -1000, 1e12, blue);
  EXPECT_EQ(picture(huge, legend), (rows{"BBB", "BBB"}));

  kesl_bitmap negative = black_bitmap(3, 3);
  negative.DrawFilledCircle(1, 1, -4, blue);  // clamps to 0: one pixel
  EXPECT_EQ(picture(negative, legend), (rows{"...", ".B.", "..."}));
}

TEST(bitmap_polygons, a_square_is_filled_inside_its_outline) {
  kesl_bitmap bitmap = black_bitmap(6, 6);
  const kesl_point square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // The two 1s move every point one pixel right and down, as the picture shows; white is the
  // outline and red the fill.
  EXPECT_TRUE(bitmap.DrawPolygon(4, square, 1, 1, red, white));
  EXPECT_EQ(picture(bitmap, legend),
            (rows{"......", ".WWWWW", ".WRRRW", ".WRRRW", ".WRRRW", ".WWWWW"}));
}

TEST(bitmap_polygons, a_concave_shape_leaves_its_notch_empty) {
  kesl_bitmap bitmap = black_bitmap(9, 6);
  // A "U": the notch between x = 3 and x = 5 from the top down to y = 3.
  const kesl_point u[] = {{0, 0}, {3, 0}, {3, 3}, {5, 3}, {5, 0}, {8, 0}, {8, 5}, {0, 5}};
  // Column 4, inside the notch, stays empty in rows 0 to 2, and the notch floor at y = 3 is drawn
  // as outline.
  EXPECT_TRUE(bitmap.DrawPolygon(8, u, 0, 0, red, white));
  EXPECT_EQ(picture(bitmap, legend), (rows{"WWWW.WWWW", "WRRW.WRRW", "WRRW.WRRW", "WRRWWWRRW",
                                           "WRRRRRRRW", "WWWWWWWWW"}));
}

TEST(bitmap_polygons, too_few_or_too_many_points_are_logged_and_not_drawn) {
  const kesl_point line[] = {{0, 0}, {3, 3}};
  std::vector<kesl_point> many(1000, kesl_point{1, 1});
  kesl_bitmap bitmap = black_bitmap(4, 4);
  {
    log_capture log(1);
    // Refused calls return false, log at level 1 and draw nothing.
    EXPECT_FALSE(bitmap.DrawPolygon(2, line, 0, 0, red, white));
    EXPECT_EQ(log.text(),
              "Error in kesl_bitmap::DrawPolygon(), only got 2 points, need a minimum of 3.\n");
  }
  {
    log_capture log(1);
    EXPECT_FALSE(bitmap.DrawPolygon(1000, many.data(), 0, 0, red, white));
    EXPECT_EQ(log.text(), "Error in kesl_bitmap::DrawPolygon(), got 1000 points, max is 1000.\n");
  }
  {
    // The level given to log_capture decides what is seen; at 0 the refusal is silent but the
    // polygon is still not drawn.
    log_capture log(0);  // below the messages' level: silent, still not drawn
    EXPECT_FALSE(bitmap.DrawPolygon(2, line, 0, 0, red, white));
    EXPECT_EQ(log.text(), "");
  }
  EXPECT_EQ(picture(bitmap, legend), (rows{"....", "....", "....", "...."}));
  // 999 points is the most that DrawPolygon accepts; 1000 is refused.
  EXPECT_TRUE(bitmap.DrawPolygon(999, many.data(), 0, 0, red, white));
}

kesl_bitmap icon_with_alpha(int w, int h) {
  kesl_bitmap icon(w, h);
  // Every pixel is (200, 100, 40) at alpha 128.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) icon.pixels()[y * w + x] = {200, 100, 40, 128};
  return icon;
}

TEST(bitmap_blits, ignore_alpha_copies_colours_only) {
  kesl_bitmap dest = black_bitmap(3, 3);
  dest.pixels()[4].a = 9;
  kesl_bitmap source(2, 2);
  source.Clear({1, 2, 3});
  source.pixels()[0].a = 0;
  dest.DrawBitmapIgnoreAlpha(source, 1, 1);
  // The colour comes from the source but the destination's alpha of 9 stays, and the source's
  // alpha of 0 does not stop the copy.
  EXPECT_EQ(dest.GetPixel(1, 1), (kesl_pixel{1, 2, 3, 9}));
  EXPECT_EQ(dest.GetPixel(2, 2), (kesl_pixel{1, 2, 3, 255}));
  EXPECT_EQ(color_at(dest, 0, 0), black);
}

TEST(bitmap_blits, use_alpha_composes_over_black_and_clips_a_17_pixel_icon_at_minus_5) {
  kesl_bitmap dest(20, 20);
  dest.Clear(white);
  dest.DrawBitmapUseAlpha(icon_with_alpha(17, 17), -5, -5);
  // The white below makes no difference: each channel becomes source * alpha / 256, so (200, 100,
  // 40) at 128 gives (100, 50, 20).
  const kesl_color composed{200 * 128 / 256, 100 * 128 / 256, 40 * 128 / 256};
  int written = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool in_icon = x < 12 && y < 12;
      EXPECT_EQ(color_at(dest, x, y), in_icon ? composed : white) << x << "," << y;
      written += in_icon;
    }
  // A 17-pixel icon placed at -5 keeps columns and rows 5 to 16, so 12 by 12 = 144 pixels are
  // written.
  EXPECT_EQ(written, 144);
}

TEST(bitmap_blits, blits_clip_at_the_right_and_bottom_edges_and_far_outside) {
  kesl_bitmap dest = black_bitmap(4, 3);
  kesl_bitmap source(3, 3);
  source.Clear(green);
  // Placed at (2,1) the 3 by 3 source keeps only a 2 by 2 corner inside the 4 by 3 bitmap.
  dest.DrawBitmapIgnoreAlpha(source, 2, 1);
  EXPECT_EQ(picture(dest, legend), (rows{"....", "..GG", "..GG"}));
  dest.DrawBitmapIgnoreAlpha(source, INT_MAX, INT_MAX);
  dest.DrawBitmapIgnoreAlpha(source, INT_MIN, 0);
  EXPECT_EQ(picture(dest, legend), (rows{"....", "..GG", "..GG"}));
}

TEST(bitmap_edges, edges_draw_two_columns_at_the_sides_and_one_row_at_top_and_bottom) {
  const kesl_color grey{128, 128, 128};
  const picture_legend edge_legend = {{white, 'W'}, {grey, 'g'}, {red, 'R'}, {blue, 'B'}};
  struct edge_case {
    int flags;
    const kesl_color* outer;
    const kesl_color* inner;
    rows expected;
  };
  // With no colours given, the sides get a white outer column and a grey inner one; top and bottom
  // get a single outer row; flags 15 draws all four edges.
  const edge_case cases[] = {
      {KESL_EDGE_LEFT, nullptr, nullptr, {"Wg....", "Wg....", "Wg....", "Wg...."}},
      {KESL_EDGE_RIGHT, &red, &blue, {"....BR", "....BR", "....BR", "....BR"}},
      {KESL_EDGE_TOP | KESL_EDGE_BOTTOM, &red, nullptr, {"RRRRRR", "......", "......", "RRRRRR"}},
      {15, &red, nullptr, {"RRRRRR", "RR..RR", "RR..RR", "RRRRRR"}},
      {0, &red, &blue, {"......", "......", "......", "......"}},
  };
  for (const edge_case& c : cases) {
    kesl_bitmap bitmap = black_bitmap(6, 4);
    bitmap.DrawEdges(c.flags, c.outer, c.inner);
    EXPECT_EQ(picture(bitmap, edge_legend), c.expected) << "flags " << c.flags;
  }
}

TEST(bitmap_edges, frame_runs_along_the_edges_with_black_corners) {
  kesl_bitmap bitmap(5, 4);
  bitmap.Clear(blue);
  bitmap.DrawFrame(white);
  // Each corner is black instead of the frame colour, and the blue inside is left alone.
  EXPECT_EQ(picture(bitmap, legend), (rows{".WWW.", "WBBBW", "WBBBW", ".WWW."}));
}

TEST(bitmap_failures, primitives_on_a_bitmap_without_pixels_log_and_draw_nothing) {
  kesl_bitmap empty;
  kesl_bitmap source(2, 2);
  struct failure_case {
    const char* expected;
    std::function<void()> draw;
  };
  // Every call here hits a bitmap with no pixels, either as destination or as source, and logs the
  // message next to it.
  const failure_case cases[] = {
      {"Error in kesl_bitmap::Clear(), pixel data failed?\n", [&] { empty.Clear(red); }},
      {"Error in kesl_bitmap::ClearAlpha(), pixel data failed?\n", [&] { empty.ClearAlpha(); }},
      {"Error in kesl_bitmap::DrawFilledCircle(), pixel data failed?\n",
       [&] { empty.DrawFilledCircle(0, 0, 3, red); }},
      {"Error in kesl_bitmap::DrawFilledRectangle(), pixel data failed?\n",
       [&] { empty.DrawFilledRectangle(0, 0, 3, 3, red); }},
      {"Error in kesl_bitmap::DrawXGradientRectangle(), pixel data failed?\n",
       [&] { empty.DrawXGradientRectangle(0, 0, 3, 3, red, blue); }},
      {"Error in kesl_bitmap::DrawYGradientRectangle(), pixel data failed?\n",
       [&] { empty.DrawYGradientRectangle(0, 0, 3, 3, red, blue); }},
      {"Error in kesl_bitmap::DrawBitmapIgnoreAlpha(), pixel data dest failed?\n",
       [&] { empty.DrawBitmapIgnoreAlpha(source, 0, 0); }},
      {"Error in kesl_bitmap::DrawBitmapIgnoreAlpha(), pixel data src failed?\n",
       [&] { source.DrawBitmapIgnoreAlpha(empty, 0, 0); }},
      {"Error in kesl_bitmap::DrawBitmapUseAlpha(), pixel data dest failed?\n",
       [&] { empty.DrawBitmapUseAlpha(source, 0, 0); }},
      {"Error in kesl_bitmap::DrawBitmapUseAlpha(), pixel data src failed?\n",
       [&] { source.DrawBitmapUseAlpha(empty, 0, 0); }},
      {"Error in kesl_bitmap::DrawTextGlyph(), pixel data dest failed?\n",
       [&] { empty.DrawTextGlyph(source, 0, 0, red, blue); }},
      {"Error in kesl_bitmap::DrawTextGlyph(), pixel data src failed?\n",
       [&] { source.DrawTextGlyph(empty, 0, 0, red, blue); }},
      {"Error in kesl_bitmap::DrawTextGlyphTransparent(), pixel data dest failed?\n",
       [&] { empty.DrawTextGlyphTransparent(source, 0, 0, red); }},
      {"Error in kesl_bitmap::DrawTextGlyphTransparent(), pixel data src failed?\n",
       [&] { source.DrawTextGlyphTransparent(empty, 0, 0, red); }},
  };
  // The lambdas capture by reference, so this Clear happens before any of them runs.
  source.Clear(green);
  for (const failure_case& c : cases) {
    {
      log_capture log(2);
      c.draw();
      EXPECT_EQ(log.text(), c.expected);
    }
    {
      // The same calls at level 1 log nothing, so these messages appear only at level 2.
      log_capture quiet(1);  // these are traces: silent at the default level
      c.draw();
      EXPECT_EQ(quiet.text(), "");
    }
  }
  // Calls whose source had no pixels left the destination's green untouched.
  EXPECT_EQ(picture(source, legend), (rows{"GG", "GG"}));
  // Lines, pixels, edges and frames on an empty bitmap simply draw nothing.
  empty.DrawLine(0, 0, 5, 5, red);
  empty.DrawGradientLine(0, 0, 5, 5, red, blue);
  empty.SetPixel(0, 0, red);
  empty.DrawEdges(15);
  empty.DrawFrame(red);
  // These calls write no pixels and leave the empty bitmap empty.
  EXPECT_FALSE(empty.IsOk());
}

}  // namespace
