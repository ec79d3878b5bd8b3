/*
 * Parses the experience slots and turns slot and points values into the experience text and bar
 * widths, forming each product in 64 bits.
 */
#include "widgets/status_values.h"

#include <algorithm>
#include <functional>

#include "core/words.h"

bool kesl_parse_experience(const char* text,
                           int (&slots)[kesl_status_display_values::experience_slots]) {
  int read[kesl_status_display_values::experience_slots] = {};
  const char* word = text;
  // Blanks before the first number are skipped like those between numbers.
  while (word && (*word == ' ' || *word == '\t')) ++word;
  for (int i = 0; i < kesl_status_display_values::experience_slots && word && *word; ++i) {
    int value = 0;
    // A failed word stores 0 but still takes its slot, so later numbers keep their places.
    if (!parse_integer(word, &value)) value = 0;
    read[i] = value;
    word = next_arg(word);
  }
  // Sorting before the compare means a reordering of the same numbers reports no change.
  std::sort(std::begin(read), std::end(read), std::greater<int>());
  const bool changed = !std::equal(std::begin(read), std::end(read), std::begin(slots));
  std::copy(std::begin(read), std::end(read), std::begin(slots));
  return changed;
}

std::string kesl_experience_text(int first_slot, int text_mode) {
  // Slots count tenths of a percent: 250 gives 25%, 1000 or more gives FULL, and negatives show
  // 0%.
  const int64_t percent = std::max<int64_t>(0, int64_t{first_slot} * 100 / 1000);
  const char* label = text_mode == 0 ? "exp" : "xp";
  std::string text = std::string(" ") + label + ": ";
  if (percent < 100) return text + std::to_string(percent) + "%";
  return text + "FULL";
}

int kesl_bar_fill(int g, int64_t current, int64_t maximum) {
  if (g <= 0) return 0;
  // E.g. g 100, current 50 and maximum 200 give 25; a current above the maximum clamps to g.
  const int64_t fill = int64_t{g} * current / std::max<int64_t>(maximum, 1);
  return static_cast<int>(std::clamp<int64_t>(fill, 0, g));
}
