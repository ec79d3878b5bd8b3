/*
 * Takes the first-quadrant arctangent of |y/x| and reflects it into the quadrant set by the signs
 * of x and y.
 */
#include "core/direction.h"

#include <cmath>

int kesl_direction(double x, double y) {
  if (x == 0) return y < 0 ? 270 : 90;
  constexpr double degrees_per_radian = 180.0 / 3.14159265358979323846;
  int angle = static_cast<int>(std::lround(std::atan(std::fabs(y / x)) * degrees_per_radian));
  if (x < 0 && y >= 0) angle = 180 - angle;
  else if (x < 0) angle = 180 + angle;
  else if (y < 0) angle = 360 - angle;
  return angle % 360;
}
