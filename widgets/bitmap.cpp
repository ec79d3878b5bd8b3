/*
 * Implements the kesl_bitmap primitives over one row-major vector of pixels, where the pixel (x,
 * y) sits at index y * width + x. Each primitive clips on its own. Rectangles, discs and copies
 * clamp their bounds to the bitmap. Lines first skip the steps that fall outside along their long
 * axis through visible_steps, then test the short axis pixel by pixel. Most operations return
 * early on an empty bitmap, and many of them log at level 2 when they do. Text is drawn by
 * draw_text, which takes each glyph from the glyph table and passes it to draw_glyph. The two
 * bitmap copies share the blit template and differ only in the lambda that combines each pixel
 * pair.
 */
#include "widgets/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "widgets/glyph_table.h"

namespace {

// Clamps a colour channel into 0..255 before it is stored, so 300 becomes 255 and -4 becomes 0.
uint8_t channel(int32_t value) {
  return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 255));
}

// The fills use this form: it replaces the whole pixel, alpha included.
kesl_pixel opaque(const kesl_color& color) {
  return {channel(color.r), channel(color.g), channel(color.b), 255};
}

// Lines and SetPixel use this form: it keeps the pixel's alpha and changes only its colour.
void set_rgb(kesl_pixel& pixel, const kesl_color& color) {
  pixel.r = channel(color.r);
  pixel.g = channel(color.g);
  pixel.b = channel(color.b);
}

// Steps a line must take along its long axis before the long coordinate
// enters [0, limit), and the last step at which it is still inside; lets long
// lines that mostly lie outside the bitmap skip their invisible part.
bool visible_steps(int64_t start, int step, int64_t n, int limit, int64_t& first, int64_t& last) {
  // Worked example for a positive step: start -5, n 20, limit 10 gives first 5 and last 14, so
  // steps 5..14 land on coordinates 0..9. For a line wholly left of the bitmap, start -30 gives
  // first 30 and last 20, and the function returns false.
  if (step > 0) {
    first = std::max<int64_t>(0, -start);
    last = std::min<int64_t>(n, limit - 1 - start);
  } else {
    // Worked example for a negative step: start 15 with limit 10 gives first 6, the step at which
    // the coordinate reaches 9.
    first = std::max<int64_t>(0, start - (limit - 1));
    last = std::min<int64_t>(n, start);
  }
  return first <= last;
}

// Zero counts as positive. This is harmless: a zero long extent is handled before the walk begins,
// and a zero short extent never moves the short coordinate.
int sign(int v) { return v < 0 ? -1 : 1; }

}  // namespace

kesl_bitmap::kesl_bitmap(int width, int height) { Create(width, height); }

bool kesl_bitmap::Create(int width, int height) {
  // The pixels are dropped before the size is checked, so a failed Create leaves an empty bitmap
  // and never keeps the old picture.
  pixels_.clear();
  if (width < 1 || height < 1) {
    width_ = height_ = 0;
    pixels_.shrink_to_fit();
    return false;
  }
  width_ = width;
  height_ = height;
  // The size_t product keeps large sizes from overflowing int before the allocation.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kesl_pixel{0, 0, 0, 255});
  return true;
}

kesl_pixel kesl_bitmap::GetPixel(int x, int y) const {
  // Outside the bitmap the result is a default pixel, with every channel 0.
  if (!inside(x, y)) return {};
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

// Corners are not swapped. A rectangle given with x1 > x2 or y1 > y2 is therefore "nothing inside"
// and draws nothing. On an empty bitmap the upper bounds become -1, which also yields false.
bool kesl_bitmap::clip_rect(int& x1, int& y1, int& x2, int& y2) const {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width_ - 1);
  y2 = std::min(y2, height_ - 1);
  return x1 <= x2 && y1 <= y2;
}

void kesl_bitmap::Clear(const kesl_color& color) {
  if (!IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::Clear(), pixel data failed?\n");
    return;
  }
  std::fill(pixels_.begin(), pixels_.end(), opaque(color));
}

void kesl_bitmap::ClearAlpha() {
  if (!IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::ClearAlpha(), pixel data failed?\n");
    return;
  }
  for (kesl_pixel& pixel : pixels_) pixel.a = 255;
}

void kesl_bitmap::SetPixel(int x, int y, const kesl_color& color) {
  if (inside(x, y)) set_rgb(*at(x, y), color);
}

void kesl_bitmap::DrawLine(int x1, int y1, int x2, int y2, const kesl_color& color) {
  if (!IsOk()) return;
  // The differences are taken in 64 bits so that end points near the int limits cannot overflow.
  const int64_t dx = std::abs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = std::abs(static_cast<int64_t>(y2) - y1);
  const bool x_major = dx >= dy;
  const int64_t n = x_major ? dx : dy;       // long extent
  const int64_t m = x_major ? dy : dx;       // short extent
  const int major_step = x_major ? sign(x2 - x1) : sign(y2 - y1);
  const int minor_step = x_major ? sign(y2 - y1) : sign(x2 - x1);
  const int64_t major0 = x_major ? x1 : y1;
  const int64_t minor0 = x_major ? y1 : x1;
  // A zero-length line is a single pixel. This case also keeps n out of the division below.
  if (n == 0) {
    SetPixel(x1, y1, color);
    return;
  }
  int64_t first, last;
  if (!visible_steps(major0, major_step, n, x_major ? width_ : height_, first, last)) return;
  // The error term starts at half the long extent and loses the short extent
  // per step; whenever it drops below zero the short coordinate moves and the
  // term gains the long extent. Jump straight to the first visible step.
  int64_t err = n / 2 - first * m;
  int64_t moved = 0;
  if (err < 0) {
    // This is the ceiling of -err / n: the number of short-axis moves the skipped steps would have
    // made. Example with n 10, m 4, first 5: err starts at 5 - 20 = -15, moved = (15 + 9) / 10 = 2
    // and err becomes 5. Walking the first five steps one by one gives the same two moves and the
    // same err of 5.
    moved = (-err + n - 1) / n;
    err += moved * n;
  }
  int64_t minor = minor0 + moved * minor_step;
  int64_t major = major0 + first * major_step;
  for (int64_t k = first; k <= last; ++k) {
    if (x_major) {
      // Only the long axis was clipped, so the short coordinate can still lie outside and is
      // tested here.
      if (minor >= 0 && minor < height_) set_rgb(*at(static_cast<int>(major), static_cast<int>(minor)), color);
    } else {
      if (minor >= 0 && minor < width_) set_rgb(*at(static_cast<int>(minor), static_cast<int>(major)), color);
    }
    err -= m;
    if (err < 0) {
      minor += minor_step;
      err += n;
    }
    major += major_step;
  }
}

// Uses the same walk as DrawLine, but its error term runs the other way, as described below. The
// colour advances by a fixed-point step per pixel.
void kesl_bitmap::DrawGradientLine(int x1, int y1, int x2, int y2, const kesl_color& color1,
                                   const kesl_color& color2) {
  if (!IsOk()) return;
  const int64_t dx = std::abs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = std::abs(static_cast<int64_t>(y2) - y1);
  const bool x_major = dx >= dy;
  const int64_t n = x_major ? dx : dy;
  const int64_t m = x_major ? dy : dx;
  const int major_step = x_major ? sign(x2 - x1) : sign(y2 - y1);
  const int minor_step = x_major ? sign(y2 - y1) : sign(x2 - x1);
  const int64_t major0 = x_major ? x1 : y1;
  const int64_t minor0 = x_major ? y1 : x1;

  // Channels are carried as value x 256 and grow by a fixed amount per pixel.
  const int64_t start[3] = {int64_t{color1.r} * 256, int64_t{color1.g} * 256, int64_t{color1.b} * 256};
  // The step is truncated toward zero. Example with red going from 0 to 255 and n 9: the step is
  // 65280 / 10 = 6528, so the last pixel gets 58752 / 256 = 229. The line approaches color2 rather
  // than reaching it.
  const int64_t growth[3] = {(int64_t{color2.r} - color1.r) * 256 / (n + 1),
                             (int64_t{color2.g} - color1.g) * 256 / (n + 1),
                             (int64_t{color2.b} - color1.b) * 256 / (n + 1)};

  int64_t first, last;
  if (!visible_steps(major0, major_step, n, x_major ? width_ : height_, first, last)) return;
  // The error term starts at -n/2 and gains the short extent per pixel; on
  // reaching 0 or more the short coordinate moves and the term drops by n.
  // After k pixels it has moved floor((k*m - n/2) / n) + 1 times (never
  // negative), which lets the walk start at the first visible pixel.
  const int64_t total = -(n / 2) + first * m;
  // When n is 0 the line is a single step, so no move is counted and nothing is divided by zero.
  const int64_t moved = (n == 0 || total < 0) ? 0 : total / n + 1;
  int64_t err = total - moved * n;
  int64_t minor = minor0 + moved * minor_step;
  int64_t major = major0 + first * major_step;
  // The colour starts at the value of the first visible pixel, so skipping the invisible steps
  // leaves the colours of the visible ones unchanged.
  int64_t value[3] = {start[0] + first * growth[0], start[1] + first * growth[1],
                      start[2] + first * growth[2]};
  for (int64_t k = first; k <= last; ++k) {
    const int64_t px = x_major ? major : minor;
    const int64_t py = x_major ? minor : major;
    // Both coordinates are tested because only the long axis was clipped.
    if (px >= 0 && py >= 0 && px < width_ && py < height_) {
      kesl_pixel& pixel = *at(static_cast<int>(px), static_cast<int>(py));
      // Dividing by 256 drops the fraction. channel() then guards against values outside 0..255.
      pixel.r = channel(static_cast<int32_t>(value[0] / 256));
      pixel.g = channel(static_cast<int32_t>(value[1] / 256));
      pixel.b = channel(static_cast<int32_t>(value[2] / 256));
    }
    for (int c = 0; c < 3; ++c) value[c] += growth[c];
    err += m;
    if (err >= 0) {
      minor += minor_step;
      err -= n;
    }
    major += major_step;
  }
}

void kesl_bitmap::DrawFilledRectangle(int x1, int y1, int x2, int y2, const kesl_color& color) {
  if (!IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::DrawFilledRectangle(), pixel data failed?\n");
    return;
  }
  if (!clip_rect(x1, y1, x2, y2)) return;
  const kesl_pixel fill = opaque(color);
  // Both corners are inclusive, so each row spans x1..x2 and writes alpha 255.
  for (int y = y1; y <= y2; ++y) std::fill(at(x1, y), at(x2, y) + 1, fill);
}

namespace {
// Linear step from `from` toward `to`. Example: from 0, to 200, position 1, span 4 gives 50. A
// span of zero or less, such as a one-column rectangle, yields `from`.
int32_t blend(int32_t from, int32_t to, int64_t position, int64_t span) {
  if (span <= 0) return from;
  return static_cast<int32_t>(from + (int64_t{to} - from) * position / span);
}
}  // namespace

void kesl_bitmap::DrawXGradientRectangle(int x1, int y1, int x2, int y2, const kesl_color& left,
                                         const kesl_color& right) {
  if (!IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::DrawXGradientRectangle(), pixel data failed?\n");
    return;
  }
  // The left edge and the span are saved before clipping. A partly hidden rectangle therefore
  // shows the same colours it would have shown unclipped.
  const int left_x = x1;
  const int64_t span = int64_t{x2} - x1;
  if (!clip_rect(x1, y1, x2, y2)) return;
  for (int x = x1; x <= x2; ++x) {
    const int64_t position = int64_t{x} - left_x;
    const kesl_pixel fill = opaque({blend(left.r, right.r, position, span),
                                    blend(left.g, right.g, position, span),
                                    blend(left.b, right.b, position, span)});
    for (int y = y1; y <= y2; ++y) *at(x, y) = fill;
  }
}

void kesl_bitmap::DrawYGradientRectangle(int x1, int y1, int x2, int y2, const kesl_color& top,
                                         const kesl_color& bottom) {
  if (!IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::DrawYGradientRectangle(), pixel data failed?\n");
    return;
  }
  const int top_y = y1;
  const int64_t span = int64_t{y2} - y1;
  if (!clip_rect(x1, y1, x2, y2)) return;
  for (int y = y1; y <= y2; ++y) {
    const int64_t position = int64_t{y} - top_y;
    const kesl_pixel fill = opaque({blend(top.r, bottom.r, position, span),
                                    blend(top.g, bottom.g, position, span),
                                    blend(top.b, bottom.b, position, span)});
    std::fill(at(x1, y), at(x2, y) + 1, fill);
  }
}

void kesl_bitmap::DrawFilledCircle(int cx, int cy, double r, const kesl_color& color) {
  if (!IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::DrawFilledCircle(), pixel data failed?\n");
    return;
  }
  // A negative or NaN radius becomes 0, and the radius is capped at 44,000.
  if (!(r >= 0)) r = 0;  // also catches NaN
  if (r > 44000) r = 44000;
  const int64_t whole = static_cast<int64_t>(std::floor(r));
  // r2 is r * r + r / 2, which fattens the edge rows slightly. Example r 2: r2 is 5, so rows 0 and
  // ±1 get half-width 2, rows ±2 get half-width 1, and rows ±3 are skipped, for 21 pixels. With r
  // 0, r2 is 0 and only the centre pixel is painted.
  const int64_t r2 = static_cast<int64_t>(std::floor((r + 0.5) * r));
  const kesl_pixel fill = opaque(color);
  // The row range is cut to the bitmap, so cy + dy always lies within 0..height - 1.
  const int64_t dy_from = std::max<int64_t>(-(whole + 1), -int64_t{cy});
  const int64_t dy_to = std::min<int64_t>(whole + 1, int64_t{height_} - 1 - cy);
  for (int64_t dy = dy_from; dy <= dy_to; ++dy) {
    const int64_t left = r2 - dy * dy;
    if (left < 0) continue;
    const int64_t half = static_cast<int64_t>(std::sqrt(static_cast<double>(left)));
    const int64_t from = std::max<int64_t>(int64_t{cx} - half, 0);
    const int64_t to = std::min<int64_t>(int64_t{cx} + half, width_ - 1);
    if (from > to) continue;
    const int y = static_cast<int>(cy + dy);
    std::fill(at(static_cast<int>(from), y), at(static_cast<int>(to), y) + 1, fill);
  }
}

bool kesl_bitmap::DrawPolygon(int count, const kesl_point* points, int dx, int dy,
                              const kesl_color& fill, const kesl_color& outline) {
  if (count < 3 || points == nullptr) {
    kesl_log_at(1, "Error in kesl_bitmap::DrawPolygon(), only got %d points, need a minimum of 3.\n",
                points == nullptr ? 0 : count);
    return false;
  }
  // Counts of 1000 and above are refused, so the largest polygon accepted has 999 points.
  if (count >= max_polygon_points) {
    kesl_log_at(1, "Error in kesl_bitmap::DrawPolygon(), got %d points, max is %d.\n", count,
                max_polygon_points);
    return false;
  }
  if (!IsOk()) return false;

  std::vector<kesl_point> moved(static_cast<size_t>(count));
  // The vertical extent is kept in 64 bits and later clamped to the bitmap rows, so only visible
  // rows are scanned.
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (int i = 0; i < count; ++i) {
    moved[i] = {points[i].x + dx, points[i].y + dy};
    top = std::min<int64_t>(top, moved[i].y);
    bottom = std::max<int64_t>(bottom, moved[i].y);
  }

  // Even-odd scan-line fill. Each edge covers the rows from its upper end up
  // to, not including, its lower end, so a vertex shared by two edges is
  // counted once and every row crosses the outline an even number of times.
  const kesl_pixel paint = opaque(fill);
  std::vector<double> crossings;
  crossings.reserve(static_cast<size_t>(count));
  const int64_t row_from = std::max<int64_t>(top, 0);
  const int64_t row_to = std::min<int64_t>(bottom, int64_t{height_} - 1);
  for (int64_t y = row_from; y <= row_to; ++y) {
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      const kesl_point& a = moved[i];
      const kesl_point& b = moved[(i + 1) % count];
      // Horizontal edges add no crossing. The rows they lie on are filled from the edges that meet
      // them at either end.
      if (a.y == b.y) continue;
      const kesl_point& upper = a.y < b.y ? a : b;
      const kesl_point& lower = a.y < b.y ? b : a;
      if (y < upper.y || y >= lower.y) continue;
      // The crossing's x is interpolated in double along the edge for this row.
      crossings.push_back(upper.x + static_cast<double>(y - upper.y) * (lower.x - upper.x) /
                                        static_cast<double>(lower.y - upper.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Only whole pixels between each pair of crossings are filled. Crossings at 2.3 and 7.0 fill
      // x 3..7.
      const double from = std::max(std::ceil(crossings[i]), 0.0);
      const double to = std::min(std::floor(crossings[i + 1]), static_cast<double>(width_ - 1));
      if (from > to) continue;
      const int y_row = static_cast<int>(y);
      std::fill(at(static_cast<int>(from), y_row), at(static_cast<int>(to), y_row) + 1, paint);
    }
  }
  // The outline returns from the last point to the first, so it always closes.
  for (int i = 0; i < count; ++i) {
    const kesl_point& a = moved[i];
    const kesl_point& b = moved[(i + 1) % count];
    DrawLine(a.x, a.y, b.x, b.y, outline);
  }
  return true;
}

template <class Copy>
void kesl_bitmap::blit(const kesl_bitmap& source, int x, int y, const char* caller, Copy copy) {
  if (!IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::%s(), pixel data dest failed?\n", caller);
    return;
  }
  if (!source.IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::%s(), pixel data src failed?\n", caller);
    return;
  }
  int x1 = x, y1 = y;
  // The far corner is computed in 64 bits and capped at INT32_MAX, so a source placed near the int
  // limit cannot overflow.
  int x2 = static_cast<int>(std::min<int64_t>(int64_t{x} + source.width_ - 1, INT32_MAX));
  int y2 = static_cast<int>(std::min<int64_t>(int64_t{y} + source.height_ - 1, INT32_MAX));
  if (!clip_rect(x1, y1, x2, y2)) return;
  for (int row = y1; row <= y2; ++row) {
    // The source is read from the offset that clipping removed on the left and top, (x1 - x, row -
    // y), so a clipped copy still lines up with the destination.
    const kesl_pixel* from = &source.pixels_[static_cast<size_t>(row - y) * source.width_ + (x1 - x)];
    kesl_pixel* to = at(x1, row);
    for (int col = x1; col <= x2; ++col, ++from, ++to) copy(*from, *to);
  }
}

void kesl_bitmap::DrawBitmapIgnoreAlpha(const kesl_bitmap& source, int x, int y) {
  // Destination alpha is left as it was. Only the three colour channels are copied.
  blit(source, x, y, "DrawBitmapIgnoreAlpha", [](const kesl_pixel& from, kesl_pixel& to) {
    to.r = from.r;
    to.g = from.g;
    to.b = from.b;
  });
}

void kesl_bitmap::DrawBitmapUseAlpha(const kesl_bitmap& source, int x, int y) {
  blit(source, x, y, "DrawBitmapUseAlpha", [](const kesl_pixel& from, kesl_pixel& to) {
    // Example: red 200 with alpha 128 gives 100. Because the divisor is 256, full alpha 255 turns
    // 200 into 199.
    to.r = static_cast<uint8_t>(from.r * from.a / 256);
    to.g = static_cast<uint8_t>(from.g * from.a / 256);
    to.b = static_cast<uint8_t>(from.b * from.a / 256);
  });
}

void kesl_bitmap::draw_glyph(const kesl_bitmap& glyph, int x, int y, const kesl_color& foreground,
                             const kesl_color* background, const char* caller) {
  if (!IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::%s(), pixel data dest failed?\n", caller);
    return;
  }
  if (!glyph.IsOk()) {
    kesl_log_at(2, "Error in kesl_bitmap::%s(), pixel data src failed?\n", caller);
    return;
  }
  int x1 = x, y1 = y;
  int x2 = static_cast<int>(std::min<int64_t>(int64_t{x} + glyph.width_ - 1, INT32_MAX));
  int y2 = static_cast<int>(std::min<int64_t>(int64_t{y} + glyph.height_ - 1, INT32_MAX));
  if (!clip_rect(x1, y1, x2, y2)) return;
  // The colours are clamped once here, not once per pixel.
  const int fr = channel(foreground.r), fg = channel(foreground.g), fb = channel(foreground.b);
  const int br = background ? channel(background->r) : 0;
  const int bg = background ? channel(background->g) : 0;
  const int bb = background ? channel(background->b) : 0;
  for (int row = y1; row <= y2; ++row) {
    const kesl_pixel* from = &glyph.pixels_[static_cast<size_t>(row - y) * glyph.width_ + (x1 - x)];
    kesl_pixel* to = at(x1, row);
    for (int col = x1; col <= x2; ++col, ++from, ++to) {
      // Only the green channel of the glyph is read, as the intensity from 0 to 255.
      const int i = from->g;
      if (background) {
        if (i == 0) {
          to->r = static_cast<uint8_t>(br);
          to->g = static_cast<uint8_t>(bg);
          to->b = static_cast<uint8_t>(bb);
        } else {
          // The weights are i and 255 - i, and the sum is divided by 256. Example: white on black
          // at i 255 gives 255 * 255 / 256 = 254.
          to->r = static_cast<uint8_t>((fr * i + br * (255 - i)) / 256);
          to->g = static_cast<uint8_t>((fg * i + bg * (255 - i)) / 256);
          to->b = static_cast<uint8_t>((fb * i + bb * (255 - i)) / 256);
        }
      } else if (i != 0) {
        // The destination's current colour plays the part of the background. A zero intensity
        // leaves the pixel unchanged.
        to->r = static_cast<uint8_t>((to->r * (255 - i) + fr * i) / 256);
        to->g = static_cast<uint8_t>((to->g * (255 - i) + fg * i) / 256);
        to->b = static_cast<uint8_t>((to->b * (255 - i) + fb * i) / 256);
      }
    }
  }
}

void kesl_bitmap::DrawTextGlyph(const kesl_bitmap& glyph, int x, int y, const kesl_color& foreground,
                                const kesl_color& background) {
  draw_glyph(glyph, x, y, foreground, &background, "DrawTextGlyph");
}

void kesl_bitmap::DrawTextGlyphTransparent(const kesl_bitmap& glyph, int x, int y,
                                           const kesl_color& foreground) {
  draw_glyph(glyph, x, y, foreground, nullptr, "DrawTextGlyphTransparent");
}

int kesl_bitmap::DrawText(const kesl_glyph_table& font, const char* text, int x, int y,
                          const kesl_color& color) {
  if (!text) return x;
  return DrawText(font, text, std::strlen(text), x, y, color);
}

int kesl_bitmap::DrawText(const kesl_glyph_table& font, const char* text, size_t length, int x,
                          int y, const kesl_color& color) {
  return draw_text(font, text, length, x, y, color, nullptr);
}

int kesl_bitmap::DrawTextOpaque(const kesl_glyph_table& font, const char* text, int x, int y,
                                const kesl_color& color, const kesl_color& background) {
  if (!text) return x;
  return DrawTextOpaque(font, text, std::strlen(text), x, y, color, background);
}

int kesl_bitmap::DrawTextOpaque(const kesl_glyph_table& font, const char* text, size_t length,
                                int x, int y, const kesl_color& color,
                                const kesl_color& background) {
  return draw_text(font, text, length, x, y, color, &background);
}

int kesl_bitmap::draw_text(const kesl_glyph_table& font, const char* text, size_t length, int x,
                           int y, const kesl_color& color, const kesl_color* background) {
  if (!text) return x;
  // The pen is kept in 64 bits so that a long text cannot overflow int. The result is clamped back
  // into the int range on return.
  int64_t pen = x;
  for (size_t i = 0; i < length; ++i) {
    const kesl_bitmap& glyph = font.glyph(static_cast<unsigned char>(text[i]));
    if (!glyph.IsOk()) continue;  // characters without an image take no room
    // Glyphs wholly left or right of the bitmap are only counted.
    if (IsOk() && pen < width_ && pen + glyph.width_ > 0) {
      if (background)
        DrawTextGlyph(glyph, static_cast<int>(pen), y, color, *background);
      else
        DrawTextGlyphTransparent(glyph, static_cast<int>(pen), y, color);
    }
    pen += glyph.width_;
  }
  return static_cast<int>(std::clamp<int64_t>(pen, INT32_MIN, INT32_MAX));
}

kesl_size kesl_bitmap::MeasureText(const kesl_glyph_table& font, const char* text) {
  if (!text) return {};
  return MeasureText(font, text, std::strlen(text));
}

kesl_size kesl_bitmap::MeasureText(const kesl_glyph_table& font, const char* text, size_t length) {
  kesl_size size;
  if (!text) return size;
  for (size_t i = 0; i < length; ++i) {
    const kesl_bitmap& glyph = font.glyph(static_cast<unsigned char>(text[i]));
    // Unlike draw_text, empty glyphs are not skipped here. They add a width of 0, and if the last
    // glyph is empty the height becomes 0.
    size.width += glyph.width_;
    size.height = glyph.height_;
  }
  return size;
}

// No emptiness check is needed here, because DrawLine returns on an empty bitmap.
void kesl_bitmap::DrawEdges(int flags, const kesl_color* outer, const kesl_color* inner) {
  static const kesl_color default_outer{255, 255, 255};
  static const kesl_color default_inner{128, 128, 128};
  const kesl_color outer_color = outer ? *outer : default_outer;
  const kesl_color inner_color = inner ? *inner : (outer ? *outer : default_inner);
  const int w = width_, h = height_;
  if (flags & KESL_EDGE_LEFT) {
    DrawLine(0, 0, 0, h - 1, outer_color);
    DrawLine(1, 0, 1, h - 1, inner_color);
  }
  if (flags & KESL_EDGE_RIGHT) {
    DrawLine(w - 1, 0, w - 1, h - 1, outer_color);
    DrawLine(w - 2, 0, w - 2, h - 1, inner_color);
  }
  // The top and bottom rows are drawn after the side columns. They therefore overwrite the
  // inner-colour pixels where those columns meet them.
  if (flags & KESL_EDGE_TOP) DrawLine(0, 0, w - 1, 0, outer_color);
  if (flags & KESL_EDGE_BOTTOM) DrawLine(0, h - 1, w - 1, h - 1, outer_color);
}

void kesl_bitmap::DrawFrame(const kesl_color& color) {
  if (!IsOk()) return;
  const int w = width_, h = height_;
  // The sides start one pixel in from the top, and the corners are blacked out afterwards.
  // SetPixel keeps their alpha.
  DrawLine(0, 1, 0, h - 1, color);
  DrawLine(w - 1, 1, w - 1, h - 1, color);
  DrawLine(1, 0, w - 1, 0, color);
  DrawLine(1, h - 1, w - 1, h - 1, color);
  const kesl_color black{0, 0, 0};
  SetPixel(0, 0, black);
  SetPixel(w - 1, 0, black);
  SetPixel(0, h - 1, black);
  SetPixel(w - 1, h - 1, black);
}
