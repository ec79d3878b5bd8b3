#pragma once
// A glyph table of solid blocks of varied widths, for fuzzing painters that
// draw text without a toolkit font.

#include "widgets/bitmap.h"
#include "widgets/glyph_table.h"

inline const kesl_glyph_table& fuzz_block_glyphs() {
  static const kesl_glyph_table table = [] {
    kesl_glyph_table t;
    for (int c = kesl_glyph_table::first_printable; c <= kesl_glyph_table::last_printable; ++c) {
      kesl_bitmap g(1 + c % 7, 9);
      g.Clear({255, 255, 255});
      t.set_glyph(c, g);
    }
    return t;
  }();
  return table;
}
