#pragma once
// A table of pre-rendered character images: the part of a glyph font that
// drawing needs. Entries 32..126 hold the white-on-black image of their
// character (intensity in the green channel); every other entry is empty.
// Fonts fill it from the toolkit; tests fill it by hand.

#include <array>

#include "widgets/bitmap.h"

class kesl_glyph_table {
 public:
  static constexpr int glyph_count = 128;
  static constexpr int first_printable = 32;
  static constexpr int last_printable = 126;

  kesl_glyph_table() = default;
  virtual ~kesl_glyph_table() = default;
  kesl_glyph_table(const kesl_glyph_table&) = default;
  kesl_glyph_table& operator=(const kesl_glyph_table&) = default;

  // The image drawn for byte `c`, taken modulo 128: any byte value gives an
  // entry of the table, empty outside 32..126.
  const kesl_bitmap& glyph(unsigned char c) const { return glyphs_[c & (glyph_count - 1)]; }
  // Width (the character's advance) and height of character c; 0 x 0 for any
  // value outside 32..126.
  kesl_size glyph_size(int c) const;

  // Replaces the image of character c; ignored outside 32..126.
  void set_glyph(int c, kesl_bitmap image);
  // Empties every entry.
  void clear_glyphs();

  // Compact text: the text control draws one pixel less line height.
  int compact() const { return compact_; }
  void set_compact(int compact) { compact_ = compact; }

 private:
  std::array<kesl_bitmap, glyph_count> glyphs_;
  int compact_ = 0;
};
