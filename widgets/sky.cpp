/*
 * Paints the sky bar from a kesl_sky and a star table. Small functions each derive one quantity
 * from the minute: brightness, glow, star offset, sun and moon x. kesl_paint_sky then layers the
 * results in order: sky fill, dawn and dusk glow, stars, sun, moon, and white edge lines. The star
 * table is passed in, so the same table gives the same stars on every paint.
 */
#include "widgets/sky.h"

#include <algorithm>

#include "core/random.h"

namespace {

// An x that fits an int coordinate without changing what a pixel does: far
// left of the bitmap stays off it.
int on_canvas(int64_t x, int width) {
  return static_cast<int>(std::clamp<int64_t>(x, -1, width));
}

// Only one subtraction, and only when x is strictly above 2W. With W = 100, 250 becomes 50 and 200
// stays 200.
int64_t wrap_once(int64_t x, int width) { return x > 2 * int64_t{width} ? x - 2 * int64_t{width} : x; }

}  // namespace

kesl_star_table kesl_make_star_table(kesl_random_generator& generator) {
  kesl_star_table stars;
  // Every star draws from the generator in the same fixed order, so one generator state always
  // gives one table.
  for (kesl_star& star : stars) {
    star.x_fraction = generator.fraction();
    star.y_fraction = generator.fraction();
    const int b = 191 + generator.rnd(64);
    if ((generator.step() & 3) == 0) {
      const int green = (b + 3 * generator.rnd(b)) / 4;
      const int blue = (green + 3 * generator.rnd(green)) / 4;
      star.color = {b, green, blue};
    } else {
      const int green = (generator.rnd(b) + 3 * b) / 4;
      const int red = (generator.rnd(green) + 3 * green) / 4;
      star.color = {red, green, b};
    }
  }
  return stars;
}

int kesl_sky_top_brightness(const kesl_sky& sky) {
  return sky.overcast || !sky.outdoors ? 208 : 255;
}

// Example with top 255: minute 397 gives 37 * 255 / 75 = 125 on the rise from 360; 435 to 1124 is
// full; minute 1162 gives 38 * 255 / 75 = 129 on the fall ending at 1200.
int kesl_daylight(int minute, int top) {
  if (minute < 360) return 0;
  if (minute < 435) return (minute - 360) * top / 75;
  if (minute < 1125) return top;
  if (minute < 1200) return (1200 - minute) * top / 75;
  return 0;
}

kesl_color kesl_sky_color(int e) { return {e / 3, 2 * e / 3, e}; }

// The glow rises from 0 at 330 to 255 at 405 (75 * 510 / 150), then falls to 4 at 479.
int kesl_dawn_glow(int minute) {
  if (minute < 330 || minute > 479) return -1;
  const int v = (minute - 330) * 510;
  return v >= 38400 ? 510 - v / 150 : v / 150;
}

// The dusk glow runs from 0 at 1050 up to 255 at 1140 (90 * 510 / 180), then down to 2 at 1229.
int kesl_dusk_glow(int minute) {
  if (minute < 1050 || minute > 1229) return -1;
  const int v = (1230 - minute) * 510;
  return v >= 46080 ? 510 - v / 180 : v / 180;
}

kesl_color kesl_glow_color(int g, int e) {
  // The channel-wise maximum of the tinted glow (g, g/2, g/3) and the sky colour, so the glow
  // never darkens the sky.
  return {std::max(g, e / 3), std::max(g / 2, 2 * e / 3), std::max(g / 3, e)};
}

int64_t kesl_star_offset(int width, int minute) { return 2 * int64_t{width} * minute / 1440; }

int64_t kesl_sun_x(int width, int minute) {
  return wrap_once(int64_t{width} * 2052 / 1440 + kesl_star_offset(width, minute), width);
}

int64_t kesl_moon_x(int width, int minute) {
  return wrap_once(int64_t{width} * 612 / 1440 + kesl_star_offset(width, minute), width);
}

void kesl_paint_sky(kesl_bitmap& bitmap, const kesl_sky& sky, const kesl_star_table& stars) {
  const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
  const kesl_color white{255, 255, 255};
  if (!sky.sky_visible) {
    bitmap.Clear({0, 0, 0});
    bitmap.DrawLine(0, 0, 0, h - 1, {160, 160, 160});
    bitmap.DrawLine(w - 1, 0, w - 1, h - 1, {160, 160, 160});
    return;
  }
  const bool dim = sky.overcast || !sky.outdoors;
  const int top = kesl_sky_top_brightness(sky);
  const int m = sky.minute;
  const int e = kesl_daylight(m, top);
  const kesl_color color = kesl_sky_color(e);
  bitmap.Clear(color);

  if (const int g = kesl_dawn_glow(m); g >= 0)
    bitmap.DrawXGradientRectangle(0, 0, w / 8, h - 1, kesl_glow_color(g, e), color);
  if (const int g = kesl_dusk_glow(m); g >= 0)
    bitmap.DrawXGradientRectangle(w - w / 8, 0, w - 1, h - 1, color, kesl_glow_color(g, e));

  const int64_t offset = kesl_star_offset(w, m);
  // Stars fade as daylight rises, and are halved when dim. Each channel is kept no lower than the
  // sky's, so at full daylight (u = 0) a star takes the sky colour.
  int u = top - e;
  if (dim) u /= 2;
  for (const kesl_star& star : stars) {
    // The cast gives at most 2W - 1, and the offset is below 2W, so one wrap brings x under 2W.
    // Stars at W or beyond are skipped.
    const int64_t x = wrap_once(offset + static_cast<int>(2.0 * w * star.x_fraction), w);
    if (x >= w) continue;
    const int y = static_cast<int>(2.0 * h * star.y_fraction);
    bitmap.SetPixel(on_canvas(x, w), y,
                    {std::max(u * star.color.r / top, e / 3),
                     std::max(u * star.color.g / top, 2 * e / 3),
                     std::max(u * star.color.b / top, e)});
  }

  // h / 5 is integer division before the conversion to double.
  const double radius = h / 5;
  const kesl_color sun_outer = dim ? kesl_color{208, 208, 208} : kesl_color{255, 255, 0};
  const kesl_color sun_inner = dim ? kesl_color{224, 224, 224} : white;
  const kesl_color moon_outer = dim ? kesl_color{128, 128, 128} : kesl_color{192, 192, 192};
  const kesl_color moon_inner = dim ? kesl_color{192, 192, 192} : white;
  // A disc whose centre lies beyond its radius off the bitmap draws nothing;
  // skipping it keeps any minute's far-off centre out of int arithmetic.
  const auto disc = [&](int64_t x, const kesl_color& outer, const kesl_color& inner) {
    const int64_t reach = static_cast<int64_t>(radius) + 2;
    if (x < -reach || x > w + reach) return;
    bitmap.DrawFilledCircle(static_cast<int>(x), h / 2, radius + 1, outer);
    bitmap.DrawFilledCircle(static_cast<int>(x), h / 2, radius, inner);
  };
  // The sun's term is exactly W ahead of the moon's (2052 - 612 = 1440 parts of 1440). Example W =
  // 1440, minute 0: sun at 2052, moon at 612.
  disc(kesl_sun_x(w, m), sun_outer, sun_inner);
  disc(kesl_moon_x(w, m), moon_outer, moon_inner);

  bitmap.DrawLine(0, 0, 0, h - 1, white);
  bitmap.DrawLine(w - 1, 0, w - 1, h - 1, white);
}

const char* kesl_sky_tooltip(const kesl_sky& sky) {
  // Checked in order: unknown, no sky, overcast, then clear; each of the last two has an outdoors
  // and an indoors wording.
  if (!sky.known) return "The current view of the sky is displayed here.";
  if (!sky.sky_visible) return "You can't see the sky from here.";
  if (sky.overcast)
    return sky.outdoors ? "It is cloudy and overcast." : "You can see the overcast sky from here.";
  return sky.outdoors ? "The sky is clear." : "You can see the clear sky from here.";
}
