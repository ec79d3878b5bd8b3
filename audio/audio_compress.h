#pragma once
// The mixer's soft limiter: sums of any number of 16-bit sources are squeezed
// into 16 bits along a continuous piecewise-linear curve instead of clipping.
// Magnitudes below half scale pass through unchanged.

#include <cstdint>

int16_t kesl_audio_compress(int32_t sum);
