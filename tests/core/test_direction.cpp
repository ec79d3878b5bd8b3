/*
 * Checks that kesl_direction gives the angle of (x, y) from the x axis, rounded to whole degrees
 * in 0..359, so 359.94 wraps to 0 and (0, 0) gives 90.
 */
#include <gtest/gtest.h>

#include "core/direction.h"

TEST(direction, angles_in_every_quadrant) {
  struct {
    double x, y;
    int degrees;
  } cases[] = {
      {1, 0, 0},    {1, 1, 45},    {0, 1, 90},     {-1, 1, 135}, {-1, 0, 180},   {-1, -1, 225},
      {0, -1, 270}, {1, -1, 315},  {0, 0, 90},     {2, 1, 27},   {-3, -1, 198},  {100, -1, 359},
      {100, 1, 1},  {1000, -1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(kesl_direction(c.x, c.y), c.degrees) << c.x << "," << c.y;
}
