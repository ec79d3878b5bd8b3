#pragma once
// Colours of the drawing primitives: (red, green, blue), each 0..255, held as
// 32-bit integers so that arithmetic on them never wraps. Files, palettes and
// the wire write them as 0xRRGGBB.

#include <cstdint>

struct kesl_color {
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;

  constexpr kesl_color() = default;
  constexpr kesl_color(int32_t red, int32_t green, int32_t blue) : r(red), g(green), b(blue) {}
  constexpr bool operator==(const kesl_color&) const = default;

  // The colour written as 0xRRGGBB (higher bits ignored).
  static constexpr kesl_color from_rgb(uint32_t rgb) {
    return kesl_color(static_cast<int32_t>((rgb >> 16) & 255), static_cast<int32_t>((rgb >> 8) & 255),
                      static_cast<int32_t>(rgb & 255));
  }
};

// Reads the first six characters of `text` as hex digits RRGGBB; characters
// after the sixth are ignored. A text shorter than six characters (or null),
// or one whose first six characters are not all hex digits, logs a warning at
// debug level 2 and gives black.
kesl_color GetColorFromHexString(const char* text);
