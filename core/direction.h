#pragma once
// The direction of the vector (x, y) in whole degrees, 0 to 359, counted
// counter-clockwise from the positive x axis. A vertical vector gives 90, or
// 270 when y is negative; (0, 0) gives 90.
int kesl_direction(double x, double y);
