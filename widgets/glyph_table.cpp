/*
 * Bounds-checked access to the 128 glyph entries; only 32..126 can be read for size or replaced.
 */
#include "widgets/glyph_table.h"

#include <utility>

kesl_size kesl_glyph_table::glyph_size(int c) const {
  if (c < first_printable || c > last_printable) return {};
  return glyphs_[c].GetSize();
}

void kesl_glyph_table::set_glyph(int c, kesl_bitmap image) {
  if (c < first_printable || c > last_printable) return;
  glyphs_[c] = std::move(image);
}

void kesl_glyph_table::clear_glyphs() {
  // Each entry becomes a default bitmap, so glyph_size still answers its stored size.
  for (kesl_bitmap& glyph : glyphs_) glyph = kesl_bitmap();
}
