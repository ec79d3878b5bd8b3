// Glyph tables rendered from the toolkit's fixed-pitch font. Only properties
// of the pictures are checked, never their exact pixels.

#include <gtest/gtest.h>

#include <climits>

#include "widgets/wx/font.h"
#include "wx_environment.h"

namespace {

// Glyph pixels are grey, so the green channel stands for ink intensity.
int lit_pixels(const kesl_bitmap& glyph) {
  int lit = 0;
  for (int y = 0; y < glyph.GetHeight(); ++y)
    for (int x = 0; x < glyph.GetWidth(); ++x) lit += glyph.GetPixel(x, y).g > 0;
  return lit;
}

TEST(glyph_font, default_font_is_nine_point_fixed_pitch_with_printable_glyphs_only) {
  const kesl_font font;
  EXPECT_EQ(font.GetPointSize(), 9);
  EXPECT_EQ(font.GetFamily(), wxFONTFAMILY_TELETYPE);
  EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
  EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
  EXPECT_EQ(font.compact(), 0);

  const kesl_size cell = font.glyph_size('M');
  EXPECT_GT(cell.width, 0);
  EXPECT_GT(cell.height, cell.width / 2);
  // Every printable ASCII character from 32 to 126 has the same cell as 'M'.
  for (int c = 32; c <= 126; ++c) {
    EXPECT_EQ(font.glyph_size(c), cell) << "character " << c;  // fixed pitch
    EXPECT_EQ(font.glyph(static_cast<unsigned char>(c)).GetSize(), cell);
  }
  // Control characters, DEL, bytes above 127 and out-of-range integers all measure 0 x 0.
  for (int c : {INT_MIN, -1, 0, 9, 10, 31, 127, 128, 255, 256})
    EXPECT_EQ(font.glyph_size(c), (kesl_size{0, 0})) << "character " << c;
  // Non-printable characters have no glyph bitmap at all.
  for (int c : {0, 9, 31, 127}) EXPECT_FALSE(font.glyph(static_cast<unsigned char>(c)).IsOk());
}

TEST(glyph_font, glyphs_are_white_on_black_intensity_images) {
  const kesl_font font;
  EXPECT_EQ(lit_pixels(font.glyph(' ')), 0);
  EXPECT_GT(lit_pixels(font.glyph('W')), 3);
  EXPECT_GT(lit_pixels(font.glyph('#')), lit_pixels(font.glyph('.')));
  // White on black: every pixel is grey, and the strongest ink is near white.
  int strongest = 0;
  const kesl_bitmap& glyph = font.glyph('H');
  for (int y = 0; y < glyph.GetHeight(); ++y)
    for (int x = 0; x < glyph.GetWidth(); ++x) {
      const kesl_pixel p = glyph.GetPixel(x, y);
      EXPECT_EQ(p.a, 255);
      // A tolerance of 40 per channel allows colour fringes from smoothing while still requiring
      // grey.
      EXPECT_NEAR(p.r, p.g, 40);
      EXPECT_NEAR(p.b, p.g, 40);
      strongest = std::max(strongest, static_cast<int>(p.g));
    }
  // Some pixel must be nearly white, so glyphs are drawn at close to full intensity.
  EXPECT_GT(strongest, 200);
}

TEST(glyph_font, changing_size_or_face_rebuilds_the_table_and_copies_keep_it) {
  kesl_font font;
  const kesl_size small = font.glyph_size('M');
  font.SetPointSize(20);
  const kesl_size large = font.glyph_size('M');
  EXPECT_GT(large.height, small.height);
  EXPECT_GT(large.width, small.width);
  // The glyph for a space takes the new cell size, so the whole table was rebuilt.
  EXPECT_EQ(font.glyph(' ').GetSize(), large);

  // The copy keeps the rebuilt table and the new point size.
  const kesl_font copy(font);
  EXPECT_EQ(copy.glyph_size('M'), large);
  EXPECT_EQ(copy.GetPointSize(), 20);

  kesl_font from_toolkit(wxFont(14, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
  const kesl_size medium = from_toolkit.glyph_size('M');
  EXPECT_GT(medium.height, small.height);
  EXPECT_LT(medium.height, large.height);
  // Assigning a 9-point wxFont rebuilds the table back to the default cell size.
  from_toolkit = wxFont(9, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  EXPECT_EQ(from_toolkit.glyph_size('M'), small);

  from_toolkit.SetFaceName("DejaVu Sans Mono");
  EXPECT_GT(from_toolkit.glyph_size('M').width, 0);
}

TEST(glyph_font, drawn_text_measures_as_the_sum_of_its_glyphs) {
  const kesl_font font;
  const kesl_size cell = font.glyph_size('x');
  // "vellmoor" is eight cells wide. "a\tb" is only two, because a tab has zero size.
  EXPECT_EQ(kesl_bitmap::MeasureText(font, "vellmoor"), (kesl_size{8 * cell.width, cell.height}));
  EXPECT_EQ(kesl_bitmap::MeasureText(font, "a\tb"), (kesl_size{2 * cell.width, cell.height}));

  kesl_bitmap canvas(8 * cell.width, cell.height);
  canvas.Clear({0, 0, 0});
  // The same glyph is drawn eight times. Identical cells show a constant advance, with no ink
  // spilling across cells.
  canvas.DrawText(font, "||||||||", 0, 0, {255, 255, 255});
  // Each character cell got the same ink.
  for (int i = 1; i < 8; ++i) {
    for (int y = 0; y < cell.height; ++y)
      for (int x = 0; x < cell.width; ++x)
        ASSERT_EQ(canvas.GetPixel(i * cell.width + x, y), canvas.GetPixel(x, y));
  }
}

TEST(glyph_font, shared_fonts_start_as_the_default_font) {
  // This relies on the embedded-window tests having restored both shared sizes to 9.
  EXPECT_EQ(kesl_text_font().GetPointSize(), 9);
  EXPECT_EQ(kesl_interface_font().GetPointSize(), 9);
  EXPECT_EQ(kesl_text_font().GetFamily(), wxFONTFAMILY_TELETYPE);
  // The text and interface fonts are separate objects, so changing one leaves the other alone.
  EXPECT_NE(&kesl_text_font(), &kesl_interface_font());
  EXPECT_GT(kesl_text_font().glyph_size('A').width, 0);

  kesl_set_text_font_compact(1);
  kesl_set_text_font(wxFont(12, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
  EXPECT_EQ(kesl_text_font().GetPointSize(), 12);
  EXPECT_EQ(kesl_text_font().compact(), 1);  // a new face keeps compact mode
  // Compact mode is process-wide state, so it is reset for later tests.
  kesl_set_text_font_compact(0);
}

}  // namespace
