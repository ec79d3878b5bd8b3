// The status display, status bar and sky bar painted onto bitmaps with a
// synthetic glyph font: bars, fills, ticks, layers, icons, the frame flash,
// the sky by the minute, and the tooltips by position.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/random.h"
#include "pixel_picture.h"
#include "synthetic_font.h"
#include "widgets/sky.h"
#include "widgets/status_bar_painter.h"
#include "widgets/status_painter.h"

namespace {

const kesl_color white{255, 255, 255};
const kesl_color black{0, 0, 0};
// Full-intensity glyphs blend to 255 x 255 / 256.
const kesl_color text_white{254, 254, 254};

// A bar of width 100 at (10, 5), 8 high, on a black 130 x 20 bitmap.
kesl_bitmap points_bar(int current, int maximum) {
  kesl_bitmap bitmap(130, 20);
  kesl_draw_points_bar(bitmap, 10, 5, 100, 8, current, maximum, kesl_hp_bar_colors);
  return bitmap;
}

// A fill of 50 covers columns 10 to 59, and the ticks fall at 10 + 100 × 100 / 300 = 43 and 10 +
// 200 × 100 / 300 = 76. A reached tick puts a bright pixel on the row above the bar (4) and a dark
// one on the row below (13), over the box's white.
TEST(points_bar, hp_150_of_300_fills_half_with_a_reached_and_an_open_tick) {
  const kesl_bitmap b = points_bar(150, 300);
  // The box: white sides one pixel outside the bar, a white middle line.
  EXPECT_EQ(color_at(b, 9, 4), white);
  EXPECT_EQ(color_at(b, 9, 13), white);
  EXPECT_EQ(color_at(b, 110, 4), white);
  EXPECT_EQ(color_at(b, 80, 9), white);
  // Fill 50: top and bottom rows bright, the body dark.
  EXPECT_EQ(color_at(b, 10, 5), kesl_hp_bar_colors.bright);
  EXPECT_EQ(color_at(b, 59, 12), kesl_hp_bar_colors.bright);
  EXPECT_EQ(color_at(b, 59, 7), kesl_hp_bar_colors.dark);
  EXPECT_EQ(color_at(b, 60, 7), black);
  // 100 is reached: marks above and below the bar at x + 33.
  EXPECT_EQ(color_at(b, 43, 4), kesl_hp_bar_colors.bright);
  EXPECT_EQ(color_at(b, 43, 13), kesl_hp_bar_colors.dark);
  EXPECT_EQ(color_at(b, 43, 8), kesl_hp_bar_colors.dark) << "no line inside the fill";
  // 200 is not: three white pixels across the middle at x + 66.
  EXPECT_EQ(color_at(b, 76, 4), black);
  for (int y = 8; y <= 10; ++y) EXPECT_EQ(color_at(b, 76, y), white) << y;
  EXPECT_EQ(color_at(b, 76, 7), black);
}

// -1 of 1 is the reset state and fills nothing. INT_MAX of INT_MAX and 5 of 0 both fill exactly
// 100 columns, so column 109 is fill, 110 the right side and 111 untouched.
TEST(points_bar, reset_values_and_hostile_numbers_stay_inside_the_box) {
  const kesl_bitmap reset = points_bar(-1, 1);
  const kesl_bitmap huge = points_bar(INT_MAX, INT_MAX);
  const kesl_bitmap zero_max = points_bar(5, 0);
  for (int x = 10; x < 110; ++x) EXPECT_EQ(color_at(reset, x, 7), black) << x;
  for (const kesl_bitmap* b : {&huge, &zero_max}) {
    EXPECT_EQ(color_at(*b, 109, 7), kesl_hp_bar_colors.dark);
    EXPECT_EQ(color_at(*b, 110, 7), white);
    EXPECT_EQ(color_at(*b, 111, 7), black);
  }
}

// The plain walk over every multiple of 100, drawn pixel by pixel.
void plain_ticks(kesl_bitmap& b, int x, int y, int g, int height, int current, int maximum) {
  // Draws in increasing k, so within one column the reached marks come first and any open line
  // drawn later overwrites them where pixels coincide. The drawn bar must give the same result
  // with one visit per column.
  for (int64_t k = 100; k < maximum; k += 100) {
    const int column = x + static_cast<int>(k * g / maximum);
    if (current >= k) {
      b.SetPixel(column, y - 1, kesl_hp_bar_colors.bright);
      b.SetPixel(column, y + height, kesl_hp_bar_colors.dark);
    } else {
      b.DrawLine(column, y + height / 2 - 1, column, y + height / 2 + 1, white);
    }
  }
}

TEST(points_bar, drawn_ticks_equal_the_plain_walk_even_where_marks_overlap) {
  // Height 0 and 1 put the open line over the reached marks' pixels.
  struct {
    int g, height, current, maximum;
  } cases[] = {{100, 8, 150, 300}, {20, 8, 2550, 5000}, {20, 0, 2550, 5000}, {7, 1, 350, 1000},
               {100, 10, 123456, 250000}};
  for (const auto& c : cases) {
    kesl_bitmap drawn(140, 30), expected(140, 30);
    kesl_draw_points_bar(drawn, 10, 10, c.g, c.height, c.current, c.maximum, kesl_hp_bar_colors);
    // The empty box (a maximum of 1 has no ticks), the fill, then the plain walk.
    kesl_draw_points_bar(expected, 10, 10, c.g, c.height, 0, 1, kesl_hp_bar_colors);
    // The fill comes from kesl_bar_fill itself, so this compares only the box and tick drawing
    // with the reference, not the fill arithmetic.
    const int fill = kesl_bar_fill(c.g, c.current, c.maximum);
    if (fill > 0) {
      // The fill is a dark rectangle over columns x to x + fill − 1, whose top and bottom rows are
      // then redrawn bright.
      expected.DrawFilledRectangle(10, 10, 10 + fill - 1, 10 + c.height - 1, kesl_hp_bar_colors.dark);
      expected.DrawLine(10, 10, 10 + fill - 1, 10, kesl_hp_bar_colors.bright);
      expected.DrawLine(10, 10 + c.height - 1, 10 + fill - 1, 10 + c.height - 1,
                        kesl_hp_bar_colors.bright);
    }
    plain_ticks(expected, 10, 10, c.g, c.height, c.current, c.maximum);
    // Both bitmaps are turned into pictures with the same legend and compared whole rather than
    // pixel by pixel.
    const picture_legend legend = {{white, 'W'},
                                   {kesl_hp_bar_colors.dark, 'd'},
                                   {kesl_hp_bar_colors.bright, 'B'}};
    EXPECT_EQ(picture(drawn, legend), picture(expected, legend))
        << c.current << " of " << c.maximum << " on " << c.g << " x " << c.height;
  }
}

kesl_status_layout synthetic_layout(int width, int height, kesl_status_display_parts parts) {
  return kesl_layout_status_display(width, height, parts,
                                    [](const char* text) { return synthetic_width(text); }, 10);
}

// The layers stack largest first, so at x 20 the 250 layer lies over the 1000 one, and at x 11 the
// 40 layer lies over both. Each later layer's body is 20 brighter: 92, 112, 132.
TEST(status_display_painting, experience_draws_one_purple_layer_per_value_largest_first) {
  kesl_status_display_values values;
  ASSERT_TRUE(kesl_parse_experience("1000 250 0 40", values.exp));
  kesl_status_display_picture p;
  p.values = &values;
  p.parts = {false, true, false};
  p.layout = synthetic_layout(150, 21, p.parts);  // experience alone: g = 100 at x = 10
  ASSERT_EQ(p.layout.bar_width, 100);
  kesl_bitmap b(150, 21);
  kesl_paint_status_display(b, synthetic_font(), p);
  const int y = p.layout.second_bar_y + 2;
  EXPECT_EQ(color_at(b, 10 + 60, y), (kesl_color{92, 0, 92}));    // 1000: the whole bar
  EXPECT_EQ(color_at(b, 10 + 10, y), (kesl_color{112, 0, 112}));  // 250: a quarter
  EXPECT_EQ(color_at(b, 10 + 1, y), (kesl_color{132, 0, 132}));   // 40: four pixels
  // A layer's top row is brighter than its body: 228 over the 40 layer's 132, and 188 over the
  // 1000 layer's 92.
  EXPECT_EQ(color_at(b, 10 + 1, p.layout.second_bar_y), (kesl_color{228, 0, 228}));
  EXPECT_EQ(color_at(b, 10 + 60, p.layout.second_bar_y), (kesl_color{188, 0, 188}));
  // Text mode 0: " exp: FULL" starts with a blank, then white blocks.
  EXPECT_EQ(color_at(b, 111, p.layout.second_text_y), black);
  EXPECT_EQ(color_at(b, 111 + 8, p.layout.second_text_y), text_white);
}

TEST(status_display_painting, an_enemy_without_a_name_shows_no_fill) {
  kesl_status_display_values values;  // "(no enemy)", -1 %
  kesl_status_display_picture p;
  p.values = &values;
  p.parts = {true, false, true};
  p.layout = synthetic_layout(1000, 42, p.parts);
  kesl_bitmap b(1000, 42);
  kesl_paint_status_display(b, synthetic_font(), p);
  const int x = p.layout.hp_x, y = p.layout.second_bar_y;
  // x − 1 is the box's left side. At x a fill's top row would begin, but -1 percent fills nothing.
  EXPECT_EQ(color_at(b, x - 1, y), white);
  EXPECT_EQ(color_at(b, x, y), black);

  // p holds a pointer to values, so the next paint sees this change without rebuilding p.
  values.enemy_hp_percent = 50;
  kesl_paint_status_display(b, synthetic_font(), p);
  EXPECT_EQ(color_at(b, x, y), kesl_enemy_bar_colors.bright);
  // At half the bar, the dark body on row y + 1 reaches column g / 2 − 1, and g / 2 + 1 is already
  // past the fill.
  EXPECT_EQ(color_at(b, x + p.layout.bar_width / 2 - 1, y + 1), kesl_enemy_bar_colors.dark);
  EXPECT_EQ(color_at(b, x + p.layout.bar_width / 2 + 1, y + 1), black);
}

// With points alone at width 200 the layout picks mode 3, so the gap between the health bar's
// right side and the mana bar's left side must stay black on the text row. The full 10 of 10
// health fill shows that the bars themselves were painted.
TEST(status_display_painting, bars_only_mode_draws_no_text) {
  kesl_status_display_values values;
  values.hp = 10;
  values.max_hp = 10;
  kesl_status_display_picture p;
  p.values = &values;
  p.parts = {true, false, false};
  p.layout = synthetic_layout(200, 21, p.parts);
  ASSERT_EQ(p.layout.text_mode, 3);
  kesl_bitmap b(200, 21);
  kesl_paint_status_display(b, synthetic_font(), p);
  const int g = p.layout.bar_width;
  for (int x = p.layout.hp_x + g + 1; x < p.layout.mana_x - 1; ++x)
    EXPECT_EQ(color_at(b, x, p.layout.points_text_y + 1), black) << x;
  EXPECT_EQ(color_at(b, p.layout.hp_x + 1, p.layout.points_bar_y + 1), kesl_hp_bar_colors.dark);
}

// The same bitmap is drawn three times, so each call must overwrite what the last one left. A
// flash recolours the selected left edge and the top row and leaves the unselected bottom alone.
TEST(status_frame, flashing_draws_the_edges_and_the_top_all_white_then_all_black) {
  kesl_bitmap b(10, 6);
  // Unflashed, the left edge is a white outer column and a mid-grey inner one, and the top row
  // stays black.
  kesl_draw_status_frame(b, KESL_EDGE_LEFT, KESL_FLASH_NONE);
  EXPECT_EQ(color_at(b, 0, 3), white);
  EXPECT_EQ(color_at(b, 1, 3), (kesl_color{128, 128, 128}));
  EXPECT_EQ(color_at(b, 5, 0), black);
  kesl_draw_status_frame(b, KESL_EDGE_LEFT, KESL_FLASH_WHITE);
  EXPECT_EQ(color_at(b, 1, 3), white);
  EXPECT_EQ(color_at(b, 5, 0), white);
  EXPECT_EQ(color_at(b, 5, 5), black) << "the bottom was not selected";
  kesl_draw_status_frame(b, KESL_EDGE_LEFT, KESL_FLASH_BLACK);
  EXPECT_EQ(color_at(b, 0, 3), black);
  EXPECT_EQ(color_at(b, 5, 0), black);
}

// Hit boxes include the bar's right and bottom edges, so mana_x + g and points_bar_y + bar_height
// still name mana. The gap after the health bar gives no tooltip, and neither does a display with
// no parts.
TEST(status_display_tooltips, name_the_bar_under_the_pointer) {
  const kesl_status_display_parts parts{true, true, true};
  const kesl_status_layout l = synthetic_layout(1000, 42, parts);
  const int g = l.bar_width;
  EXPECT_STREQ(kesl_status_display_tooltip(l, parts, l.hp_x, l.points_bar_y), "Your current health.");
  EXPECT_STREQ(kesl_status_display_tooltip(l, parts, l.mana_x + g, l.points_bar_y + l.bar_height),
               "Your current mana.");
  EXPECT_STREQ(kesl_status_display_tooltip(l, parts, l.move_x + 3, l.points_bar_y + 1),
               "Your current movement.");
  EXPECT_STREQ(kesl_status_display_tooltip(l, parts, l.hp_x + 3, l.second_bar_y + 1),
               "Your current enemy's health.");
  EXPECT_STREQ(kesl_status_display_tooltip(l, parts, l.exp_x + 3, l.second_bar_y + 1),
               "Your accumulated experience towards your next level.");
  EXPECT_EQ(kesl_status_display_tooltip(l, parts, l.hp_x + g + 5, l.points_bar_y + 1), nullptr);
  EXPECT_EQ(kesl_status_display_tooltip(l, {false, false, false}, l.hp_x, l.points_bar_y), nullptr);
}

// --- status bar ----------------------------------------------------------

kesl_status_bar_layout bar_layout(int width) {
  // Lays out a 21-pixel-high status bar with the synthetic font, so the text areas below are sized
  // from its 8-pixel characters.
  return kesl_layout_status_bar(width, 21, [](const char* text) { return synthetic_width(text); }, 10);
}

// Right to left at width 600: the lock starts 21 from the edge, at 579. The ping area ends 10
// before it, at 569, and is 64 wide, eight characters. The time area ends 10 before that, at 495,
// and is also 64 wide. The sky runs from 100 to 10 before the time area: 431 − 10 − 100 = 321
// wide, 19 high from y 1.
TEST(status_bar_layout, places_lock_ping_time_and_sky_from_the_right) {
  const kesl_status_bar_layout l = bar_layout(600);
  EXPECT_EQ(l.lock_x, 579);
  EXPECT_EQ(l.text_y, 5);
  EXPECT_EQ(l.ping_right, 569);
  EXPECT_EQ(l.ping_left, 505);
  EXPECT_EQ(l.time_right, 495);
  EXPECT_EQ(l.time_left, 431);
  EXPECT_EQ(l.sky_x, 100);
  EXPECT_EQ(l.sky_y, 1);
  EXPECT_EQ(l.sky_width, 321);
  EXPECT_EQ(l.sky_height, 19);
}

// At width 200 the same steps would leave the sky a negative width. It is held at 21 instead, the
// time area starts 10 after the sky's end, at 131, and the later areas are pushed past the bar's
// right edge.
TEST(status_bar_layout, a_narrow_bar_moves_everything_right_so_the_sky_ends_at_121) {
  const kesl_status_bar_layout l = bar_layout(200);
  EXPECT_EQ(l.sky_width, 21);
  EXPECT_EQ(l.time_left, 131);
  EXPECT_EQ(l.time_right, 195);
  EXPECT_EQ(l.ping_left, 205);
  EXPECT_EQ(l.ping_right, 269);
  EXPECT_EQ(l.lock_x, 279);
}

// Fills a square with one colour and gives every pixel the same alpha, so blended results can be
// checked by simple arithmetic.
kesl_bitmap solid_icon(int size, kesl_color color, int alpha) {
  kesl_bitmap icon(size, size);
  icon.Clear(color);
  for (int i = 0; i < size * size; ++i) icon.pixels()[i].a = static_cast<uint8_t>(alpha);
  return icon;
}

TEST(status_bar_painting, icons_ping_time_and_lock_appear_only_when_set) {
  kesl_status_bar_images images;
  images.scroll_lock = solid_icon(21, {0, 0, 255}, 255);
  for (int i = 0; i < 5; ++i) images.icons[i] = solid_icon(17, {200, 100, 0}, 128);
  const kesl_status_bar_layout l = bar_layout(600);
  kesl_status_bar_state state;
  kesl_bitmap b(600, 21);
  kesl_paint_status_bar(b, synthetic_font(), state, l, images, 15, KESL_FLASH_NONE);
  // Nothing is set yet, so the icon strip from x 2 to 99 and everything from the time area
  // rightward stay black; only the frame is drawn.
  for (int x = 2; x < 100; ++x) EXPECT_EQ(color_at(b, x, 10), black) << x;
  for (int x = l.time_left; x < 600 - 2; ++x) EXPECT_EQ(color_at(b, x, 10), black) << x;
  EXPECT_EQ(color_at(b, 0, 10), white);  // frame edges 15

  state.icons[1] = true;
  state.ping_ms = 123;
  state.time_text = "7:05 am";
  state.scroll_locked = true;
  kesl_paint_status_bar(b, synthetic_font(), state, l, images, 15, KESL_FLASH_NONE);
  // Icon 2 at x = 20, its colour over black by its alpha.
  EXPECT_EQ(color_at(b, 20 + 8, 10), (kesl_color{100, 50, 0}));
  EXPECT_EQ(color_at(b, 2 + 8, 10), black);
  // "  123 ms": two blanks, then green blocks.
  EXPECT_EQ(color_at(b, l.ping_left + 1, 6), black);
  EXPECT_EQ(color_at(b, l.ping_left + 16 + 1, 6), (kesl_color{0, 254, 0}));
  // The time text ends at the time area's right edge.
  EXPECT_EQ(color_at(b, l.time_right - 1, 6), (kesl_color{191, 191, 191}));
  EXPECT_EQ(color_at(b, l.time_right + 1, 6), black);
  // Seven characters end at time_right, so the text starts at time_right − 56, and the column
  // before it stays blank.
  EXPECT_EQ(color_at(b, l.time_right - 7 * 8 - 1, 6), black);
  EXPECT_EQ(color_at(b, l.lock_x + 10, 10), (kesl_color{0, 0, 254}));  // alpha 255 / 256
}

TEST(status_bar_tooltips, follow_the_pointer_across_icons_ping_time_and_lock) {
  const kesl_status_bar_layout l = bar_layout(600);
  kesl_status_bar_state state;
  // Slot n starts at 2 + 18n, so x 38 is in slot 2. x 91 still names slot 4, which starts at 74,
  // and 95 does not. A hidden icon's slot gives no tooltip, and the lock gives one only while
  // scrolling is locked.
  state.icons = {true, false, true, false, true};
  EXPECT_STREQ(kesl_status_bar_tooltip(state, l, 2), "You are not wielding anything.");
  EXPECT_EQ(kesl_status_bar_tooltip(state, l, 25), nullptr);  // icon 2 not shown
  EXPECT_STREQ(kesl_status_bar_tooltip(state, l, 38), "Spell 'burning hands'");
  EXPECT_STREQ(kesl_status_bar_tooltip(state, l, 91), "Spell 'sickening touch'");
  EXPECT_EQ(kesl_status_bar_tooltip(state, l, 95), nullptr);
  EXPECT_STREQ(kesl_status_bar_tooltip(state, l, l.ping_left),
               "This is the round trip server ping time.\nValues above 500 ms indicate network lag.");
  EXPECT_STREQ(kesl_status_bar_tooltip(state, l, l.time_right), "This is the in-game time of day.");
  EXPECT_EQ(kesl_status_bar_tooltip(state, l, l.lock_x + 3), nullptr);
  state.scroll_locked = true;
  EXPECT_STREQ(kesl_status_bar_tooltip(state, l, l.lock_x + 3), "Scrolling is locked (click to unlock).");
  // kesl_status_bar_on_lock tests the position alone: 599 is inside, and 578 is one left of lock_x
  // 579.
  EXPECT_TRUE(kesl_status_bar_on_lock(l, 599));
  EXPECT_FALSE(kesl_status_bar_on_lock(l, 578));
}

// --- sky -------------------------------------------------------------------

kesl_star_table no_stars() {
  kesl_star_table stars;
  for (kesl_star& s : stars) s.x_fraction = 0.9999, s.y_fraction = 0.9999;  // below the bar
  return stars;
}

kesl_bitmap sky_at(int minute, bool overcast = false, bool visible = true) {
  kesl_bitmap b(240, 20);
  // The second field is visibility and the third is overcast, matching the tooltip test at the
  // end.
  kesl_sky sky{true, visible, overcast, minute, true};
  kesl_paint_sky(b, sky, no_stars());
  return b;
}

// In these rows the sky colour is the daylight level L as (L / 3, 2L / 3, L): 255 at noon gives
// 85, 170, 255, and 153 at minute 405 gives 51, 102, 153. The sun moves a third of a pixel per
// minute and wraps at twice the width, 480: 342 + 405 / 3 = 477, and 477 + 295 / 3 ≈ 575 wraps to
// 95. The moon stays 240 from the sun.
TEST(sky, colour_sun_and_moon_follow_the_minute) {
  struct {
    int minute;
    kesl_color sky;
    int64_t sun_x, moon_x;
  } cases[] = {
      {0, {0, 0, 0}, 342, 102},       // moon at 0.425 W, sun beyond the bar
      {405, {51, 102, 153}, 477, 237},
      {700, {85, 170, 255}, 95, 335},
      {1140, {68, 136, 204}, 242, 2},
      {1200, {0, 0, 0}, 262, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("minute " + std::to_string(c.minute));
    EXPECT_EQ(kesl_sky_color(kesl_daylight(c.minute, 255)), c.sky);
    EXPECT_EQ(kesl_sun_x(240, c.minute), c.sun_x);
    EXPECT_EQ(kesl_moon_x(240, c.minute), c.moon_x);
    EXPECT_EQ(color_at(sky_at(c.minute), 60, 2), c.sky) << "away from glow, sun and moon";
  }
}

// At noon the sun is centred at x 95, so on row 10 columns 95 to 99 are the white disc, 100 is the
// yellow ring and 101 is plain sky. Overcast greys both and dims the sky by 208 / 255 (85 × 208 /
// 255 = 69), and the sides become white lines at columns 0 and 239.
TEST(sky, the_sun_at_noon_is_a_white_disc_in_a_yellow_ring) {
  const kesl_bitmap b = sky_at(700);
  EXPECT_EQ(color_at(b, 95, 10), white);
  EXPECT_EQ(color_at(b, 99, 10), white);
  EXPECT_EQ(color_at(b, 100, 10), (kesl_color{255, 255, 0}));
  EXPECT_EQ(color_at(b, 101, 10), (kesl_color{85, 170, 255}));
  const kesl_bitmap dim = sky_at(700, true);
  EXPECT_EQ(color_at(dim, 95, 10), (kesl_color{224, 224, 224}));
  EXPECT_EQ(color_at(dim, 100, 10), (kesl_color{208, 208, 208}));
  EXPECT_EQ(color_at(dim, 60, 2), (kesl_color{69, 138, 208}));
  EXPECT_EQ(color_at(dim, 0, 5), white);
  EXPECT_EQ(color_at(dim, 239, 5), white);
}

// The dawn glow peaks at 255 at minute 405, falls by 3 a minute after it, and reads -1 where there
// is none. At dawn it reaches the left end and at dusk the right end, while columns 31 and 209
// already show plain sky.
TEST(sky, the_glow_peaks_at_dawn_on_the_left_and_at_dusk_on_the_right) {
  EXPECT_EQ(kesl_dawn_glow(405), 255);
  EXPECT_EQ(kesl_dawn_glow(406), 252);
  EXPECT_EQ(kesl_dawn_glow(329), -1);
  EXPECT_EQ(kesl_dusk_glow(1140), 255);
  EXPECT_EQ(kesl_dusk_glow(1230), -1);
  EXPECT_EQ(kesl_glow_color(255, 153), (kesl_color{255, 127, 153}));
  const kesl_bitmap dawn = sky_at(405);
  EXPECT_GE(color_at(dawn, 1, 2).r, 240);
  EXPECT_EQ(color_at(dawn, 31, 2), (kesl_color{51, 102, 153}));
  const kesl_bitmap dusk = sky_at(1140);
  EXPECT_GE(color_at(dusk, 238, 2).r, 240);
  EXPECT_EQ(color_at(dusk, 209, 2), (kesl_color{68, 136, 204}));
}

// Without visibility the sides turn grey 160, and the inside stays black even where the noon sun
// would be at x 95.
TEST(sky, an_invisible_sky_is_black_between_grey_lines) {
  const kesl_bitmap b = sky_at(700, false, false);
  EXPECT_EQ(color_at(b, 0, 5), (kesl_color{160, 160, 160}));
  EXPECT_EQ(color_at(b, 239, 5), (kesl_color{160, 160, 160}));
  EXPECT_EQ(color_at(b, 95, 10), black);
}

TEST(sky, stars_drift_with_the_minute_and_fade_into_daylight) {
  kesl_star_table stars = no_stars();
  stars[0] = {0.1, 0.2, {200, 200, 255}};
  kesl_bitmap b(100, 20);
  // Star places are not plain fractions of the size: fractions 0.1 and 0.2 on a 100 × 20 bar land
  // at (20, 8).
  kesl_paint_sky(b, {true, true, false, 0, true}, stars);
  EXPECT_EQ(color_at(b, 20, 8), (kesl_color{200, 200, 255}));
  kesl_paint_sky(b, {true, true, false, 360, true}, stars);  // offset 50: x 70
  EXPECT_EQ(color_at(b, 70, 8), (kesl_color{200, 200, 255}));
  kesl_paint_sky(b, {true, true, true, 0, true}, stars);  // overcast: half of 208
  EXPECT_EQ(color_at(b, 20, 8), (kesl_color{104 * 200 / 208, 104 * 200 / 208, 104 * 255 / 208}));
}

TEST(sky, minutes_far_outside_the_day_paint_without_overflow) {
  // The extremes INT_MIN and INT_MAX sit among the out-of-range minutes, so any arithmetic on the
  // minute must not overflow; each must paint black at column 60.
  for (int minute : {INT_MIN, -1, 1440, 100000, INT_MAX}) {
    kesl_bitmap b(240, 20);
    kesl_paint_sky(b, {true, true, false, minute, true}, no_stars());
    EXPECT_EQ(color_at(b, 60, 2), black) << minute;
  }
}

// Two generators with the same four seed bytes must build the same table. Each star's stronger
// channel of red and blue lies between 192 and 255, and the reddish count shows that both kinds
// occur.
TEST(sky, star_table_is_repeatable_for_a_seed_and_painting_leaves_the_shared_generator) {
  kesl_random_generator a, b;
  const unsigned char seed[] = {1, 2, 3, 4};
  a.seed_bytes(seed, 4);
  b.seed_bytes(seed, 4);
  const kesl_star_table first = kesl_make_star_table(a);
  const kesl_star_table second = kesl_make_star_table(b);
  int reddish = 0;
  for (int i = 0; i < kesl_star_count; ++i) {
    EXPECT_EQ(first[i].color, second[i].color);
    EXPECT_EQ(first[i].x_fraction, second[i].x_fraction);
    const kesl_color c = first[i].color;
    EXPECT_GE(std::max(c.r, c.b), 192);
    EXPECT_LE(std::max(c.r, c.b), 255);
    if (c.r > c.b) ++reddish;
  }
  EXPECT_GT(reddish, 20);
  EXPECT_LT(reddish, 80);

  // Painting only reads the table; it must not draw on the shared generator, whose snapshot must
  // match before and after.
  const kesl_random_generator before = Random::snapshot();
  kesl_bitmap sky(240, 20);
  kesl_paint_sky(sky, {true, true, false, 100, true}, first);
  EXPECT_TRUE(Random::snapshot() == before);
}

// The second field decides whether the sky can be seen, and the third whether it is overcast. The
// first picks between the plain wording and the "from here" wording, and a default sky gives the
// general description.
TEST(sky, tooltips_say_what_can_be_seen) {
  EXPECT_STREQ(kesl_sky_tooltip({}), "The current view of the sky is displayed here.");
  EXPECT_STREQ(kesl_sky_tooltip({true, false, false, 0, true}), "You can't see the sky from here.");
  EXPECT_STREQ(kesl_sky_tooltip({true, true, true, 0, true}), "It is cloudy and overcast.");
  EXPECT_STREQ(kesl_sky_tooltip({false, true, true, 0, true}), "You can see the overcast sky from here.");
  EXPECT_STREQ(kesl_sky_tooltip({true, true, false, 0, true}), "The sky is clear.");
  EXPECT_STREQ(kesl_sky_tooltip({false, true, false, 0, true}), "You can see the clear sky from here.");
}

}  // namespace
