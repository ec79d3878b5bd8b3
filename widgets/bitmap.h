#pragma once
// The drawing surface of every custom widget: a width x height image of
// 32-bit pixels (red, green, blue, alpha) in a plain buffer, row after row,
// with the primitives the widgets draw with. Coordinates are pixels with
// (0, 0) at the top left; every primitive clips to the bitmap and accepts
// negative coordinates. Widgets draw here and the window layer copies the
// finished picture to the screen in one step.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "widgets/color.h"

class kesl_glyph_table;

struct kesl_pixel {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
  constexpr bool operator==(const kesl_pixel&) const = default;
};
static_assert(sizeof(kesl_pixel) == 4, "pixels are 32-bit words");

struct kesl_point {
  int x = 0;
  int y = 0;
};

struct kesl_size {
  int width = 0;
  int height = 0;
  constexpr bool operator==(const kesl_size&) const = default;
};

// Edge flags of DrawEdges.
enum kesl_edge : int {
  KESL_EDGE_TOP = 1,
  KESL_EDGE_RIGHT = 2,
  KESL_EDGE_BOTTOM = 4,
  KESL_EDGE_LEFT = 8,
};

class kesl_bitmap {
 public:
  // Largest polygon DrawPolygon accepts is one point less than this.
  static constexpr int max_polygon_points = 1000;

  // An empty bitmap has no pixels: primitives log and draw nothing.
  kesl_bitmap() = default;
  // A width x height bitmap of opaque black; an empty one when either side
  // is below 1.
  kesl_bitmap(int width, int height);

  // Replaces the pixels by width x height opaque black ones (empty when
  // either side is below 1). Returns whether the bitmap now has pixels.
  bool Create(int width, int height);

  bool IsOk() const { return !pixels_.empty(); }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  kesl_size GetSize() const { return {width_, height_}; }

  // Direct access, row after row; null for an empty bitmap.
  kesl_pixel* pixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
  const kesl_pixel* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  // The pixel at (x, y); transparent black outside the bitmap.
  kesl_pixel GetPixel(int x, int y) const;

  // Every pixel becomes the colour with alpha 255.
  void Clear(const kesl_color& color);
  // Every pixel's alpha becomes 255; colours stay.
  void ClearAlpha();
  // One pixel (alpha kept); nothing outside the bitmap.
  void SetPixel(int x, int y, const kesl_color& color);

  // One-pixel line including both end points.
  void DrawLine(int x1, int y1, int x2, int y2, const kesl_color& color);
  // One-pixel line blending from color1 at (x1, y1) towards color2.
  void DrawGradientLine(int x1, int y1, int x2, int y2, const kesl_color& color1,
                        const kesl_color& color2);

  // All pixels with x1 <= x <= x2 and y1 <= y <= y2, alpha 255.
  void DrawFilledRectangle(int x1, int y1, int x2, int y2, const kesl_color& color);
  // The rectangle blended per channel from left to right.
  void DrawXGradientRectangle(int x1, int y1, int x2, int y2, const kesl_color& left,
                              const kesl_color& right);
  // The rectangle blended per channel from top to bottom.
  void DrawYGradientRectangle(int x1, int y1, int x2, int y2, const kesl_color& top,
                              const kesl_color& bottom);
  // A filled disc; r is clamped to 0..44,000 (r = 0 paints one pixel).
  void DrawFilledCircle(int cx, int cy, double r, const kesl_color& color);
  // Scan-line fill of the closed polygon through `count` points moved by
  // (dx, dy), then its outline. Fewer than 3 or 1000 and more points are
  // logged and nothing is drawn; returns whether it drew.
  bool DrawPolygon(int count, const kesl_point* points, int dx, int dy,
                   const kesl_color& fill, const kesl_color& outline);

  // Copies the source's colours with their top left at (x, y); alpha kept.
  void DrawBitmapIgnoreAlpha(const kesl_bitmap& source, int x, int y);
  // Writes the source composed over black (channel x alpha / 256) at (x, y).
  void DrawBitmapUseAlpha(const kesl_bitmap& source, int x, int y);

  // A glyph (intensity = its green channel) blended between background and
  // foreground; intensity 0 writes the background.
  void DrawTextGlyph(const kesl_bitmap& glyph, int x, int y, const kesl_color& foreground,
                     const kesl_color& background);
  // A glyph laid over what is there; intensity 0 leaves the pixel alone.
  void DrawTextGlyphTransparent(const kesl_bitmap& glyph, int x, int y,
                                const kesl_color& foreground);
  // Draws the characters' glyphs transparently from (x, y), advancing x by
  // each glyph's width. Returns the x after the last character, drawn or
  // clipped. A null text draws nothing.
  int DrawText(const kesl_glyph_table& font, const char* text, int x, int y,
               const kesl_color& color);
  int DrawText(const kesl_glyph_table& font, const char* text, size_t length, int x, int y,
               const kesl_color& color);
  // The same over an opaque background.
  int DrawTextOpaque(const kesl_glyph_table& font, const char* text, int x, int y,
                     const kesl_color& color, const kesl_color& background);
  int DrawTextOpaque(const kesl_glyph_table& font, const char* text, size_t length, int x,
                     int y, const kesl_color& color, const kesl_color& background);
  // Sum of the glyph widths (each byte taken modulo 128) and the height of the
  // last glyph; 0 x 0 for an empty or null text.
  static kesl_size MeasureText(const kesl_glyph_table& font, const char* text);
  static kesl_size MeasureText(const kesl_glyph_table& font, const char* text, size_t length);

  // Edges by kesl_edge flags: left and right as two columns (outer at the
  // border, inner next to it), top and bottom as one row in the outer colour.
  // A null outer colour is 255/255/255; a null inner colour is the outer one
  // when that is given, else 128/128/128.
  void DrawEdges(int flags, const kesl_color* outer = nullptr, const kesl_color* inner = nullptr);
  // One-pixel frame along the four edges with black (rounded) corners.
  void DrawFrame(const kesl_color& color);

 private:
  kesl_pixel* at(int x, int y) { return &pixels_[static_cast<size_t>(y) * width_ + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Clips the inclusive rectangle; false when nothing of it is inside.
  bool clip_rect(int& x1, int& y1, int& x2, int& y2) const;
  int draw_text(const kesl_glyph_table& font, const char* text, size_t length, int x, int y,
                const kesl_color& color, const kesl_color* background);
  void draw_glyph(const kesl_bitmap& glyph, int x, int y, const kesl_color& foreground,
                  const kesl_color* background, const char* caller);
  // Copies the clipped source pixel by pixel through `copy(from, to)`;
  // `caller` names the public operation in the failure messages.
  template <class Copy>
  void blit(const kesl_bitmap& source, int x, int y, const char* caller, Copy copy);

  int width_ = 0;
  int height_ = 0;
  std::vector<kesl_pixel> pixels_;
};
