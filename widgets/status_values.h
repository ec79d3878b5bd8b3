#pragma once
// The numbers the status display shows, the arithmetic that turns them into
// bar fills, tick marks and the experience text. Every product of two
// values that came from the server is formed in 64 bits and clamped to the
// bar, so no value a server sends can overflow or draw outside a bar.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

struct kesl_status_display_values {
  static constexpr int experience_slots = 8;
  static constexpr const char* no_enemy = "(no enemy)";
  // Longest enemy name kept; longer names are cut.
  static constexpr std::size_t max_enemy_name = 5999;

  // Points: currents -1 and maxima 1 until the server says otherwise.
  int hp = -1;
  int max_hp = 1;
  int mana = -1;
  int max_mana = 1;
  int move = -1;
  int max_move = 1;
  std::string enemy_name = no_enemy;
  int enemy_hp_percent = -1;  // -1: no enemy
  // Tenths of a percent towards the next level, largest first.
  int exp[experience_slots] = {0, 0, 0, 0, 0, 0, 0, 0};

  bool operator==(const kesl_status_display_values&) const = default;
};

// Reads up to eight blank-separated integers (a word that is not a number
// reads as 0; numbers saturate at the int limits) into the slots; slots the
// text does not reach become 0. The slots are then sorted largest first.
// Returns whether any slot changed. A null text clears every slot.
bool kesl_parse_experience(const char* text, int (&slots)[kesl_status_display_values::experience_slots]);

// The experience text after a bar: " exp: 25%" (label "exp" in text mode 0,
// "xp" otherwise), or " exp: FULL" once the first slot reaches a level.
std::string kesl_experience_text(int first_slot, int text_mode);

// Filled width of a bar of width g showing `current` of `maximum`: a maximum
// of 0 or less counts as 1; the result lies in 0..g.
int kesl_bar_fill(int g, int64_t current, int64_t maximum);

// Calls mark(offset, filled, unfilled) once for every pixel column of a bar
// of width g that holds a tick mark: one mark for every multiple k of 100
// below the maximum, at offset k * g / maximum. `filled` says some multiple
// there is at most `current` (a mark outside the bar), `unfilled` that some
// is above it (a line across the middle). Several multiples that fall on one
// column are visited once, so the cost is bounded by g, not by maximum / 100.
template <class Mark>
void kesl_for_each_tick_column(int g, int64_t current, int64_t maximum, Mark mark) {
  if (g <= 0 || maximum <= 100) return;
  int64_t k = 100;
  while (k < maximum) {
    const int64_t offset = k * g / maximum;
    // The smallest multiple of 100 that lands on the next column.
    const int64_t next_bound = ((offset + 1) * maximum + g - 1) / g;
    int64_t next = (next_bound + 99) / 100 * 100;
    if (next <= k) next = k + 100;
    const int64_t last_here = std::min(next - 100, (maximum - 1) / 100 * 100);
    mark(static_cast<int>(offset), k <= current, last_here > current);
    k = next;
  }
}
