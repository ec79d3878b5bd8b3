#pragma once
// The generator behind map textures, roads and paths: a seedable linear
// congruential generator giving 15-bit values, as private state. Each room
// and each road reseeds it, so the same map always gives the same picture and
// drawing never touches the process-wide generator.

#include <cstdint>

class kesl_texture_generator {
 public:
  void seed(uint32_t value) { state_ = value; }
  // The next value, 0 to 32767.
  int next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};
