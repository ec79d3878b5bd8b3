#pragma once
// The generator behind the procedural background pictures: the library's
// lag-8 multiply-with-carry generator, as a private instance. Each picture
// row restarts it from the fixed start state and mixes in the row's seed, so
// the same seed always gives the same picture, and painting a background
// never disturbs the process-wide generator.

#include <cstdint>

class kesl_pattern_generator {
 public:
  kesl_pattern_generator() { reset(); }

  // Back to the fixed start state (the same as a fresh library generator).
  void reset();
  // Mixes one value in: eight rounds of x = 1664525 x + 1013904223, each
  // exclusive-or'ed into the next lag word, then eight steps.
  void seed(uint32_t value);
  // Restarts and mixes in the value: the start of every picture row.
  void reseed(uint32_t value) {
    reset();
    seed(value);
  }
  // The next raw 32-bit output.
  uint32_t step();

 private:
  uint32_t lag_[8];
  uint32_t carry_;
  int index_;
};

// The one instance the background painter draws from.
kesl_pattern_generator& kesl_background_pattern_generator();
