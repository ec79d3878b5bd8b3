// Glyph blending, text drawing and measuring from a hand-made glyph table,
// and colour parsing.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/log_capture.h"
#include "pixel_picture.h"
#include "widgets/bitmap.h"
#include "widgets/color.h"
#include "widgets/glyph_table.h"

namespace {

// A glyph whose pixels have the given intensities (green channel), row by row.
kesl_bitmap glyph_of(int w, int h, std::initializer_list<int> intensities) {
  // The index runs row by row, and a shorter list leaves the remaining pixels as constructed.
  kesl_bitmap glyph(w, h);
  int i = 0;
  for (int level : intensities) {
    glyph.pixels()[i++] = {static_cast<uint8_t>(level), static_cast<uint8_t>(level),
                           static_cast<uint8_t>(level), 255};
  }
  return glyph;
}

// 'I' is a 1 x 3 bar, 'L' a 2 x 3 corner, '-' a 3 x 1 dash; space is 2 x 3 blank.
kesl_glyph_table tiny_font() {
  // Widths are I 1, L 2, dash 3 and space 2. No other code is set here, not even the tab
  // character.
  kesl_glyph_table font;
  font.set_glyph('I', glyph_of(1, 3, {255, 255, 255}));
  font.set_glyph('L', glyph_of(2, 3, {255, 0, 255, 0, 255, 255}));
  font.set_glyph('-', glyph_of(3, 1, {255, 255, 255}));
  font.set_glyph(' ', glyph_of(2, 3, {0, 0, 0, 0, 0, 0}));
  return font;
}

const kesl_color white{255, 255, 255};
const kesl_color blank{0, 0, 0};
// '#' is 254, not 255, because a full-intensity white glyph blends to 255 * 255 / 256 = 254. 'b'
// matches an opaque background of {0, 0, 254}, which is written without blending. Black reads as
// '.' and other colours as '?'.
const picture_legend legend = {{{254, 254, 254}, '#'}, {{0, 0, 254}, 'b'}};

TEST(glyph_blending, opaque_glyph_writes_background_at_zero_and_blends_elsewhere) {
  kesl_bitmap bitmap(3, 1);
  bitmap.Clear({7, 7, 7});
  const kesl_bitmap glyph = glyph_of(3, 1, {0, 128, 255});
  const kesl_color fg{200, 100, 0}, bg{10, 20, 30};
  // Opaque blending computes (fg * level + bg * (255 - level)) / 256 per channel. Level 0 writes
  // bg exactly, and level 128 gives red (200 * 128 + 10 * 127) / 256 = 104.
  bitmap.DrawTextGlyph(glyph, 0, 0, fg, bg);
  EXPECT_EQ(color_at(bitmap, 0, 0), bg);
  EXPECT_EQ(color_at(bitmap, 1, 0),
            (kesl_color{(200 * 128 + 10 * 127) / 256, (100 * 128 + 20 * 127) / 256,
                         (0 * 128 + 30 * 127) / 256}));
  EXPECT_EQ(color_at(bitmap, 2, 0), (kesl_color{200 * 255 / 256, 100 * 255 / 256, 0}));
}

TEST(glyph_blending, transparent_glyph_leaves_zero_pixels_and_mixes_with_what_is_there) {
  kesl_bitmap bitmap(3, 1);
  bitmap.Clear({40, 80, 120});
  const kesl_bitmap glyph = glyph_of(3, 1, {0, 64, 255});
  // Transparent blending leaves level-0 pixels untouched and otherwise weights the existing pixel
  // by 255 - level. At level 64, red is (40 * 191 + 255 * 64) / 256 = 93.
  bitmap.DrawTextGlyphTransparent(glyph, 0, 0, {255, 0, 0});
  EXPECT_EQ(color_at(bitmap, 0, 0), (kesl_color{40, 80, 120}));
  EXPECT_EQ(color_at(bitmap, 1, 0),
            (kesl_color{(40 * 191 + 255 * 64) / 256, 80 * 191 / 256, 120 * 191 / 256}));
  EXPECT_EQ(color_at(bitmap, 2, 0), (kesl_color{255 * 255 / 256, 0, 0}));
}

TEST(glyph_blending, glyphs_clip_at_every_edge) {
  const kesl_bitmap glyph = glyph_of(2, 2, {255, 255, 255, 255});
  struct clip_case {
    int x, y;
    std::vector<std::string> expected;
  };
  // A 2 x 2 glyph on a 3 x 3 bitmap. At -1,-1 only its bottom-right pixel lands, at 0,0. At 3,0 it
  // is wholly outside. The INT_MIN and INT_MAX positions must also paint nothing.
  const clip_case cases[] = {
      {-1, -1, {"#..", "...", "..."}},
      {2, -1, {"..#", "...", "..."}},
      {-1, 2, {"...", "...", "#.."}},
      {2, 2, {"...", "...", "..#"}},
      {3, 0, {"...", "...", "..."}},
      {INT_MIN, INT_MAX, {"...", "...", "..."}},
      {INT_MAX, 0, {"...", "...", "..."}},
  };
  for (const clip_case& c : cases) {
    kesl_bitmap bitmap(3, 3);
    bitmap.Clear(blank);
    bitmap.DrawTextGlyphTransparent(glyph, c.x, c.y, white);
    EXPECT_EQ(picture(bitmap, legend), c.expected) << "glyph at " << c.x << "," << c.y;
  }
}

TEST(text_drawing, text_advances_by_each_glyph_width_and_skips_characters_without_glyphs) {
  const kesl_glyph_table font = tiny_font();
  // The pen ends at L 2 + tab 0 + I 1 + space 2 + L 2 = 7, and columns 7 and 8 stay black.
  kesl_bitmap bitmap(9, 3);
  bitmap.Clear(blank);
  // The tab has no image and takes no room.
  EXPECT_EQ(bitmap.DrawText(font, "L\tI L", 0, 0, white), 7);
  EXPECT_EQ(picture(bitmap, legend), (std::vector<std::string>{"#.#..#...", "#.#..#...",
                                                               "###..##.."}));
}

TEST(text_drawing, opaque_text_paints_the_background_of_every_glyph_pixel) {
  const kesl_glyph_table font = tiny_font();
  kesl_bitmap bitmap(5, 3);
  bitmap.Clear({9, 9, 9});
  bitmap.DrawTextOpaque(font, "IL", 1, 0, white, {0, 0, 254});
  EXPECT_EQ(picture(bitmap, legend)[0], "?##b?");
  EXPECT_EQ(picture(bitmap, legend)[2], "?###?");
}

TEST(text_drawing, the_returned_pen_position_counts_clipped_glyphs_too) {
  const kesl_glyph_table font = tiny_font();
  kesl_bitmap bitmap(4, 3);
  bitmap.Clear(blank);
  // The first L at -3 is wholly clipped and the second shows only its right column, at x 0. The
  // pen still ends at -3 + 4 * 2 = 5.
  EXPECT_EQ(bitmap.DrawText(font, "LLLL", -3, 0, white), 5);
  EXPECT_EQ(picture(bitmap, legend), (std::vector<std::string>{".#.#", ".#.#", "####"}));
  // Three dashes from x 3 end at 3 + 3 * 3 = 12, well past the bitmap's 4-pixel width.
  EXPECT_EQ(bitmap.DrawTextOpaque(font, "---", 3, 1, white, blank), 12);
  // Null text draws nothing and returns the start position.
  EXPECT_EQ(bitmap.DrawText(font, nullptr, 2, 0, white), 2);
  kesl_bitmap empty;
  log_capture log(2);
  // An empty bitmap still advances the pen (-1 + 2 * 1 = 1) and logs nothing.
  EXPECT_EQ(empty.DrawTextOpaque(font, "II", -1, 0, white, blank), 1);
  EXPECT_EQ(log.text(), "");
}

TEST(text_drawing, text_with_explicit_length_stops_there_and_may_contain_nul) {
  const kesl_glyph_table font = tiny_font();
  kesl_bitmap bitmap(7, 1);
  bitmap.Clear(blank);
  const char text[] = {'-', '\0', '-'};
  // This overload takes an explicit length of 3, so the NUL in the middle does not end the text.
  bitmap.DrawText(font, text, 3, 0, 0, white);
  EXPECT_EQ(picture(bitmap, legend)[0], "######.");  // NUL has no glyph: no room
  bitmap.Clear(blank);
  // A length of 1 draws one dash even though the string holds three.
  bitmap.DrawText(font, "---", 1, 0, 0, white);
  EXPECT_EQ(picture(bitmap, legend)[0], "###....");
  // Null text leaves the row as it was with either drawing call.
  bitmap.DrawText(font, nullptr, 0, 0, white);
  bitmap.DrawTextOpaque(font, nullptr, 0, 0, white, blank);
  EXPECT_EQ(picture(bitmap, legend)[0], "###....");
}

TEST(text_measuring, width_sums_glyphs_height_is_the_last_glyph_and_tab_counts_zero) {
  const kesl_glyph_table font = tiny_font();
  struct measure_case {
    std::string text;
    kesl_size expected;
  };
  // Width is the sum of the glyph widths; height is that of the last glyph only. So "IL-" is 1 + 2
  // + 3 = 6 wide but only 1 high, from the dash.
  const measure_case cases[] = {
      {"", {0, 0}},
      {"I", {1, 3}},
      {"IL-", {6, 1}},
      {"L\t", {2, 0}},  // the tab's empty glyph: no width, and it is the last glyph
      {"I\tI", {2, 3}},
      {std::string("\xC9", 1), {1, 3}},  // 0xC9 taken modulo 128 is 'I'
      {std::string("\x80\xFF", 2), {0, 0}},
  };
  // 0x80 and 0xFF fold to 0 and 127, and neither has a glyph.
  for (const measure_case& c : cases)
    EXPECT_EQ(kesl_bitmap::MeasureText(font, c.text.c_str()), c.expected) << "text '" << c.text << "'";
  EXPECT_EQ(kesl_bitmap::MeasureText(font, nullptr), (kesl_size{0, 0}));
  // An explicit length of 2 measures only "LL": 4 wide and 3 high.
  EXPECT_EQ(kesl_bitmap::MeasureText(font, "LLLL", 2), (kesl_size{4, 3}));
}

TEST(glyph_table, lookup_stays_inside_the_table_for_every_value) {
  const kesl_glyph_table font = tiny_font();
  // Each byte value maps to the same entry as its low seven bits, so the lookup index never
  // exceeds 127.
  for (int c = 0; c < 256; ++c) {
    const kesl_bitmap& glyph = font.glyph(static_cast<unsigned char>(c));
    EXPECT_EQ(&glyph, &font.glyph(static_cast<unsigned char>(c & 127)));
  }
  // glyph_size gives zero for out-of-range ints and for unset entries alike, negatives and
  // extremes included.
  for (int c : {-1, 0, 9, 31, 127, 128, 200, 255, 1000, INT_MIN, INT_MAX})
    EXPECT_EQ(font.glyph_size(c), (kesl_size{0, 0})) << c;
  EXPECT_EQ(font.glyph_size('L'), (kesl_size{2, 3}));
  EXPECT_EQ(font.glyph_size('A'), (kesl_size{0, 0}));
}

TEST(glyph_table, only_printable_entries_can_be_set_and_clearing_empties_them) {
  kesl_glyph_table font = tiny_font();
  // Codes 9, 127 and -100 are refused, so those entries stay empty. 126 is accepted and reports
  // its 4 x 4 size.
  font.set_glyph(9, glyph_of(4, 4, {}));
  font.set_glyph(127, glyph_of(4, 4, {}));
  font.set_glyph(-100, glyph_of(4, 4, {}));
  EXPECT_FALSE(font.glyph(9).IsOk());
  EXPECT_FALSE(font.glyph(127).IsOk());
  font.set_glyph(126, glyph_of(4, 4, {}));
  EXPECT_EQ(font.glyph_size(126), (kesl_size{4, 4}));
  // clear_glyphs empties the entries, so L, set earlier, now reports zero size.
  font.clear_glyphs();
  EXPECT_EQ(font.glyph_size('L'), (kesl_size{0, 0}));
  EXPECT_EQ(font.compact(), 0);
}

TEST(hex_colors, six_hex_digits_give_the_colour_and_anything_else_gives_black) {
  const char* too_short = "Warning in kesl_textctrl::GetColorFromHexString() - string too short.\n";
  const char* not_hex =
      "Warning in kesl_textctrl::GetColorFromHexString() - string doesn't appear to be hex.\n";
  struct hex_case {
    const char* text;
    kesl_color expected;
    const char* warning;
  };
  // Only the first six characters count, so trailing text or extra digits are ignored. Fewer than
  // six, including empty and null, logs the too-short warning and gives black. Any non-hex
  // character among the six, such as a space, a sign or the x of 0x, logs the other warning and
  // gives black.
  const hex_case cases[] = {
      {"00FF80xyz", {0, 255, 128}, ""},
      {"ffffff", {255, 255, 255}, ""},
      {"A0b1C2", {160, 177, 194}, ""},
      {"000000", {0, 0, 0}, ""},
      {"123456789", {0x12, 0x34, 0x56}, ""},
      {"12345", {0, 0, 0}, too_short},
      {"", {0, 0, 0}, too_short},
      {nullptr, {0, 0, 0}, too_short},
      {"12345g", {0, 0, 0}, not_hex},
      {" 12345", {0, 0, 0}, not_hex},
      {"-12345", {0, 0, 0}, not_hex},
      {"0x1234", {0, 0, 0}, not_hex},
  };
  for (const hex_case& c : cases) {
    // A fresh capture for each case, so each case's warning is checked on its own.
    log_capture log(2);
    EXPECT_EQ(GetColorFromHexString(c.text), c.expected) << (c.text ? c.text : "(null)");
    EXPECT_EQ(log.text(), c.warning) << (c.text ? c.text : "(null)");
  }
}

}  // namespace
