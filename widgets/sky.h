#pragma once
// The sky bar's picture: daylight by the minute of the day, the dawn and
// dusk glow, a field of stars that drifts by two widths a day, the sun and
// the moon, all dimmed under an overcast sky or indoors.

#include <array>
#include <cstdint>

#include "widgets/bitmap.h"

class kesl_random_generator;

struct kesl_star {
  double x_fraction = 0;  // [0, 1)
  double y_fraction = 0;  // [0, 1)
  kesl_color color;
};

constexpr int kesl_star_count = 200;
using kesl_star_table = std::array<kesl_star, kesl_star_count>;

// Draws the 200 stars from the generator, star by star: the x and y
// fractions, a brightness b = 191 + rnd(64), then one raw step whose low two
// bits make one star in four reddish and the others bluish.
kesl_star_table kesl_make_star_table(kesl_random_generator& generator);

struct kesl_sky {
  bool outdoors = false;
  bool sky_visible = false;
  bool overcast = false;
  int minute = 0;  // of the day, 0..1439 from a well-behaved server
  bool known = false;  // false until the first data
};

// Top brightness: 208 under an overcast sky or indoors, else 255.
int kesl_sky_top_brightness(const kesl_sky& sky);
// Daylight 0..top by minute.
int kesl_daylight(int minute, int top);
kesl_color kesl_sky_color(int daylight);
// The glow strength at dawn or dusk, or -1 outside those times.
int kesl_dawn_glow(int minute);
int kesl_dusk_glow(int minute);
kesl_color kesl_glow_color(int glow, int daylight);

// Star field offset 2 W m / 1440, in 64 bits for any minute.
int64_t kesl_star_offset(int width, int minute);
// x of the sun and of the moon (one wrap back by 2 W).
int64_t kesl_sun_x(int width, int minute);
int64_t kesl_moon_x(int width, int minute);

void kesl_paint_sky(kesl_bitmap& bitmap, const kesl_sky& sky, const kesl_star_table& stars);

const char* kesl_sky_tooltip(const kesl_sky& sky);
