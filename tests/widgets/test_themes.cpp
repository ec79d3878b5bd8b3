// Colour themes and the procedural background pictures.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "core/random.h"
#include "support/log_capture.h"
#include "pixel_picture.h"
#include "widgets/pattern_generator.h"
#include "widgets/themes.h"

namespace {

TEST(background_themes, the_nine_records_have_their_names_and_colours) {
  struct row {
    int code;
    const char* name;
    kesl_color a, b, c;
  };
  // Codes are sparse: 0, 1 and 2, then 40 to 90 in steps of ten. Each theme holds three colours,
  // a, b and c.
  const row table[] = {
      {0, "yellow", {80, 80, 0}, {56, 56, 0}, {32, 32, 0}},
      {1, "blue", {0, 0, 96}, {0, 0, 64}, {0, 0, 32}},
      {2, "red", {80, 0, 0}, {56, 0, 0}, {32, 0, 0}},
      {40, "brown", {80, 32, 16}, {56, 24, 16}, {32, 16, 8}},
      {50, "ygreen", {48, 80, 0}, {32, 56, 0}, {16, 32, 0}},
      {60, "green", {0, 80, 0}, {0, 48, 0}, {0, 32, 0}},
      {70, "cyan", {0, 56, 80}, {0, 40, 64}, {0, 24, 48}},
      {80, "purple", {80, 0, 80}, {56, 0, 56}, {32, 0, 32}},
      {90, "grey", {64, 64, 64}, {32, 32, 32}, {16, 16, 16}},
  };
  for (const row& r : table) {
    const kesl_background_theme* theme = kesl_find_background_theme(r.code);
    ASSERT_NE(theme, nullptr) << r.code;
    EXPECT_STREQ(theme->name, r.name);
    EXPECT_EQ(theme->code, r.code);
    EXPECT_EQ(theme->a, r.a) << r.name;
    EXPECT_EQ(theme->b, r.b) << r.name;
    EXPECT_EQ(theme->c, r.c) << r.name;
  }
  // Lookup matches codes exactly, so neighbours of valid codes and negatives give null.
  for (int code : {-1, 3, 10, 89, 91, 1000}) EXPECT_EQ(kesl_find_background_theme(code), nullptr);
}

// Theme selection is process-wide; these tests run in order in one process.
TEST(background_themes, selection_starts_grey_keeps_the_style_and_falls_back_to_blue) {
  // Grey is code 90, in place as long as no earlier test has changed the selection.
  EXPECT_STREQ(kesl_current_background_theme().name, "grey");
  // The style is set apart from the colour theme, and changing the colour keeps it.
  set_background_style(KESL_BG_MAZE2);
  {
    log_capture log(2);
    set_background_theme_color(70);
    EXPECT_EQ(log.text(), "");
  }
  EXPECT_STREQ(kesl_current_background_theme().name, "cyan");
  EXPECT_EQ(kesl_current_background_theme().style, KESL_BG_MAZE2);

  set_background_style(KESL_BG_BUBBLES);
  {
    log_capture log(2);
    // An unknown code logs an error and falls back to blue, code 1, again keeping the style.
    set_background_theme_color(3);
    EXPECT_EQ(log.text(), "Error in set_background_theme_color() - null theme for index 3.\n");
  }
  EXPECT_STREQ(kesl_current_background_theme().name, "blue");
  EXPECT_EQ(kesl_current_background_theme().style, KESL_BG_BUBBLES);
}

TEST(background_themes, paint_background_uses_the_current_style_and_colours) {
  // Brown is code 40. Its c colour, {32, 16, 8}, fills every pixel of the solid style with full
  // alpha.
  set_background_theme_color(40);
  set_background_style(KESL_BG_SOLID);
  kesl_bitmap bitmap(4, 3);
  paint_background(bitmap);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(color_at(bitmap, x, y), (kesl_color{32, 16, 8}));
  EXPECT_EQ(bitmap.GetPixel(2, 2).a, 255);
  // The none style paints black over what the solid style left.
  set_background_style(KESL_BG_NONE);
  paint_background(bitmap);
  EXPECT_EQ(color_at(bitmap, 2, 1), (kesl_color{0, 0, 0}));
}

int listener_calls = 0;
// Counts calls of the theme-change listener registered below.
void count_listener_call() { ++listener_calls; }

TEST(button_themes, grey_holds_the_documented_colours_and_unknown_codes_fall_back_to_it) {
  // Reference values for the grey button theme, compared entry by entry.
  const kesl_color grey[kesl_button_theme_colors] = {
      {192, 192, 192}, {80, 80, 80},    {255, 255, 255}, {128, 128, 128}, {64, 64, 64},
      {255, 255, 255}, {48, 48, 48},    {255, 255, 255}, {128, 128, 128}, {64, 64, 64},
      {255, 255, 255}, {64, 64, 64},    {32, 32, 32},    {192, 192, 192}, {48, 48, 48},
      {255, 255, 255}, {96, 96, 96},    {32, 32, 32},    {255, 255, 255}, {32, 32, 32},
      {96, 96, 96}};
  EXPECT_STREQ(kesl_current_button_theme().name, "grey");
  for (int i = 0; i < kesl_button_theme_colors; ++i)
    EXPECT_EQ(kesl_current_button_theme().colors[i], grey[i]) << "colour " << i;

  // The listener runs once per theme change, including the fallback to grey for unknown code 33.
  // Once it is unregistered with null, a change no longer calls it.
  kesl_set_theme_change_listener(&count_listener_call);
  listener_calls = 0;
  set_button_theme_color(2);
  EXPECT_STREQ(kesl_current_button_theme().name, "red");
  EXPECT_EQ(listener_calls, 1);
  {
    log_capture log(2);
    set_button_theme_color(33);
    EXPECT_EQ(log.text(), "Error in set_button_theme_color() - null theme for index 33.\n");
  }
  EXPECT_STREQ(kesl_current_button_theme().name, "grey");
  EXPECT_EQ(listener_calls, 2);
  kesl_set_theme_change_listener(nullptr);
  set_button_theme_color(1);
  EXPECT_EQ(listener_calls, 2);
}

TEST(button_themes, every_theme_has_valid_colours_in_its_own_hue_and_keeps_white_labels) {
  // The eight coloured codes are the background themes' codes, and grey (90) serves as the
  // reference normal fill.
  for (int code : {0, 1, 2, 40, 50, 60, 70, 80}) {
    const kesl_button_theme* theme = kesl_find_button_theme(code);
    ASSERT_NE(theme, nullptr);
    EXPECT_STREQ(theme->name, kesl_find_background_theme(code)->name);
    // The background theme's a colour gives the hue, and its strongest channel decides which check
    // applies. Yellow {80, 80, 0} takes the red check, cyan {0, 56, 80} the blue one, purple both,
    // and green neither.
    const kesl_color hue = kesl_find_background_theme(code)->a;
    for (const kesl_color& c : theme->colors) {
      for (int channel : {c.r, c.g, c.b}) {
        EXPECT_GE(channel, 0);
        EXPECT_LE(channel, 255);
      }
    }
    // The normal fill leans towards the theme's strongest channel.
    const kesl_color fill = theme->colors[1];
    if (hue.r >= hue.g && hue.r >= hue.b) {
      EXPECT_GE(fill.r, std::max(fill.g, fill.b)) << theme->name;
    }
    if (hue.b >= hue.r && hue.b >= hue.g) {
      EXPECT_GE(fill.b, std::max(fill.r, fill.g)) << theme->name;
    }
    EXPECT_NE(fill, kesl_find_button_theme(90)->colors[1]) << theme->name;
    // Colour index 2 is white in every coloured theme.
    EXPECT_EQ(theme->colors[2], (kesl_color{255, 255, 255})) << theme->name;
  }
}

TEST(pattern_generator, is_the_library_generator_and_restarts_from_the_same_state) {
  kesl_pattern_generator ours;
  kesl_random_generator library;
  // From the default state, both generators produce the same 50 values.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(ours.step(), library.step()) << i;

  // Mixing in a value below 256 is the library's seeding with that one byte.
  for (uint32_t value : {0u, 5u, 255u}) {
    kesl_pattern_generator mixed;
    // For values below 256, reseed matches seeding the library with that value as a single byte.
    mixed.reseed(value);
    kesl_random_generator seeded;
    const unsigned char byte = static_cast<unsigned char>(value);
    seeded.seed_bytes(&byte, 1);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(mixed.step(), seeded.step()) << value;
  }

  kesl_pattern_generator first, second;
  first.reseed(1097233);
  // Reseeding discards earlier steps: second stepped once, yet after the same seed it matches
  // first.
  second.step();
  second.reseed(1097233);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(first.step(), second.step());
  // Seeds one apart give different first values.
  second.reseed(1097234);
  first.reseed(1097233);
  EXPECT_NE(first.step(), second.step());
}

// Colours a, b and c each sit in a different channel, so the set of colours in a picture shows
// which ones a style used.
kesl_bitmap painted(int style, int w, int h) {
  kesl_bitmap bitmap(w, h);
  kesl_paint_background_style(bitmap, style, {80, 0, 0}, {0, 56, 0}, {0, 0, 32});
  return bitmap;
}

// Collects each distinct colour of the bitmap once.
std::set<std::tuple<int, int, int>> colours_of(const kesl_bitmap& bitmap) {
  std::set<std::tuple<int, int, int>> seen;
  for (int y = 0; y < bitmap.GetHeight(); ++y)
    for (int x = 0; x < bitmap.GetWidth(); ++x) {
      const kesl_color c = color_at(bitmap, x, y);
      seen.insert({c.r, c.g, c.b});
    }
  return seen;
}

using colour_set = std::set<std::tuple<int, int, int>>;
const std::tuple<int, int, int> black_t{0, 0, 0}, a_t{80, 0, 0}, b_t{0, 56, 0}, c_t{0, 0, 32};

TEST(background_patterns, each_style_uses_its_own_colours) {
  // None and the unknown style 99 give black only. Solid uses c alone, maze 1 draws b on black,
  // mazes 2 and 3 add a, and bubbles use all three.
  EXPECT_EQ(colours_of(painted(KESL_BG_NONE, 40, 30)), (colour_set{black_t}));
  EXPECT_EQ(colours_of(painted(KESL_BG_SOLID, 40, 30)), (colour_set{c_t}));
  EXPECT_EQ(colours_of(painted(KESL_BG_MAZE1, 40, 30)), (colour_set{black_t, b_t}));
  EXPECT_EQ(colours_of(painted(KESL_BG_MAZE2, 80, 60)), (colour_set{black_t, a_t, b_t}));
  EXPECT_EQ(colours_of(painted(KESL_BG_MAZE3, 80, 60)), (colour_set{black_t, a_t, b_t}));
  EXPECT_EQ(colours_of(painted(KESL_BG_BUBBLES, 128, 96)), (colour_set{black_t, a_t, b_t, c_t}));
  EXPECT_EQ(colours_of(painted(99, 10, 10)), (colour_set{black_t}));
}

TEST(background_patterns, maze_walls_start_on_the_five_pixel_grid) {
  // Every wall pixel of maze 1 lies on a grid line (x or y a multiple of 5),
  // and every grid point carries a wall.
  const kesl_bitmap maze = painted(KESL_BG_MAZE1, 41, 31);
  // 41 by 31, so the grid lines at x 40 and y 30 fall inside the bitmap and get checked.
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < 41; ++x) {
      if (color_at(maze, x, y) != kesl_color{0, 0, 0}) {
        EXPECT_TRUE(x % 5 == 0 || y % 5 == 0) << x << "," << y;
      }
      if (x % 5 == 0 && y % 5 == 0) {
        EXPECT_EQ(color_at(maze, x, y), (kesl_color{0, 56, 0}));
      }
    }
  // Maze 3 puts exactly one five-pixel diagonal into each full cell.
  const kesl_bitmap diagonals = painted(KESL_BG_MAZE3, 40, 30);
  // The 40 by 30 bitmap holds 8 by 6 full cells of 25 pixels each.
  for (int cy = 0; cy < 30; cy += 5)
    for (int cx = 0; cx < 40; cx += 5) {
      int lit = 0;
      for (int y = cy; y < cy + 5; ++y)
        for (int x = cx; x < cx + 5; ++x) lit += color_at(diagonals, x, y) != kesl_color{0, 0, 0};
      EXPECT_EQ(lit, 5) << "cell " << cx << "," << cy;
    }
}

TEST(background_patterns, the_same_size_always_gives_the_same_picture) {
  // Same style and size give identical pixels even with another picture painted in between, so no
  // generator state carries over from one picture to the next.
  for (int style : {KESL_BG_MAZE1, KESL_BG_MAZE2, KESL_BG_BUBBLES, KESL_BG_MAZE3}) {
    const kesl_bitmap first = painted(style, 64, 48);
    painted(KESL_BG_BUBBLES, 20, 20);  // other pictures in between change nothing
    const kesl_bitmap again = painted(style, 64, 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(color_at(first, x, y), color_at(again, x, y)) << "style " << style;
  }
}

TEST(background_patterns, a_larger_picture_extends_the_smaller_one) {
  // Rows are seeded on their own, so growing the window keeps what was shown
  // (away from the seams, where the new cells' shapes reach back in).
  for (int style : {KESL_BG_MAZE1, KESL_BG_MAZE2, KESL_BG_MAZE3}) {
    // Only the top-left 25 by 15 pixels are compared, staying clear of the small picture's right
    // and bottom seams at 30 and 20.
    const kesl_bitmap small = painted(style, 30, 20);
    const kesl_bitmap large = painted(style, 90, 60);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 25; ++x)
        ASSERT_EQ(color_at(small, x, y), color_at(large, x, y)) << "style " << style;
  }
  // Bubbles are compared over the top-left 48 by 16 region of a 64 by 32 and a 160 by 96 picture.
  const kesl_bitmap small = painted(KESL_BG_BUBBLES, 64, 32);
  const kesl_bitmap large = painted(KESL_BG_BUBBLES, 160, 96);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(color_at(small, x, y), color_at(large, x, y));
}

TEST(background_patterns, painting_never_touches_the_process_generator) {
  // Advances the process-wide generator and snapshots it. Painting every style from 0 to 5 must
  // leave it exactly as snapshotted.
  Random::rnd(100);
  const kesl_random_generator before = Random::snapshot();
  for (int style = 0; style <= 5; ++style) painted(style, 50, 50);
  EXPECT_TRUE(Random::snapshot() == before);
}

}  // namespace
