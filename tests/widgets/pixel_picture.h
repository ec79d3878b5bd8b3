#pragma once
// Renders a small bitmap as rows of characters, one per pixel, so that a
// drawing test can state the expected picture directly. Colours are named by
// a legend; black is '.', anything not in the legend is '?'.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "widgets/bitmap.h"

using picture_legend = std::vector<std::pair<kesl_color, char>>;

inline std::vector<std::string> picture(const kesl_bitmap& bitmap, const picture_legend& legend) {
  std::vector<std::string> rows;
  for (int y = 0; y < bitmap.GetHeight(); ++y) {
    std::string row;
    for (int x = 0; x < bitmap.GetWidth(); ++x) {
      const kesl_pixel p = bitmap.GetPixel(x, y);
      const kesl_color c{p.r, p.g, p.b};
      char symbol = c == kesl_color{0, 0, 0} ? '.' : '?';
      for (const auto& [color, name] : legend)
        if (color == c) symbol = name;
      row += symbol;
    }
    rows.push_back(row);
  }
  return rows;
}

inline kesl_color color_at(const kesl_bitmap& bitmap, int x, int y) {
  const kesl_pixel p = bitmap.GetPixel(x, y);
  return {p.r, p.g, p.b};
}

inline void PrintTo(const kesl_color& c, std::ostream* os) {
  *os << c.r << "/" << c.g << "/" << c.b;
}
