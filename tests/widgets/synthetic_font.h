#pragma once
// A glyph table with every printable character the same solid block, so that
// text widths are simply characters x width and text shows up as white
// blocks; the blank is an empty cell of the same size.

#include "widgets/bitmap.h"
#include "widgets/glyph_table.h"

inline kesl_glyph_table synthetic_font(int width = 8, int height = 10) {
  kesl_glyph_table font;
  for (int c = kesl_glyph_table::first_printable; c <= kesl_glyph_table::last_printable; ++c) {
    kesl_bitmap glyph(width, height);
    if (c != ' ') glyph.Clear({255, 255, 255});
    font.set_glyph(c, glyph);
  }
  return font;
}

// Text widths in such a font, for the layout functions.
inline int synthetic_width(const char* text, int char_width = 8) {
  int n = 0;
  while (text[n]) ++n;
  return n * char_width;
}
