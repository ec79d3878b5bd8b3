#pragma once
// Timed background colour flashes: each flash fades from a start colour
// through a chain of (colour, duration) steps, one tick of 60 ms at a time.
// While several flashes overlap the background is their per-channel maximum;
// each runs to its own end, and when the last one is over the background is
// the base colour again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "widgets/color.h"

class kesl_color_flash_list {
 public:
  static constexpr int tick_ms = 60;

  // Reads "start colour (colour duration)..." (colours as RRGGBB hex words,
  // durations in ticks). On success the flash is added, one tick is computed
  // and its colour stored in *shown; returns false and changes nothing when
  // the first duration is not a number. A later bad duration ends the list
  // of steps, keeping those read.
  bool parse_colorflash(const char* text, const kesl_color& base, kesl_color* shown);

  // Advances every flash by one tick and returns the colour to show: the
  // per-channel maximum over the running flashes, or `base` when none runs.
  kesl_color tick(const kesl_color& base);

  bool empty() const { return flashes_.empty(); }
  size_t size() const { return flashes_.size(); }
  // Ticks still to come before every flash has ended and the base is back.
  int64_t ticks_remaining() const;
  void clear() { flashes_.clear(); }

 private:
  struct step {
    kesl_color target;
    int64_t duration = 0;
    int64_t elapsed = 0;
  };
  struct flash {
    kesl_color color;
    std::vector<step> steps;
    size_t current = 0;  // index of the running step
  };
  std::vector<flash> flashes_;  // oldest first
};
