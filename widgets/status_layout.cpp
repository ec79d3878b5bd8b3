/*
 * Places the status display's bars and texts. place_rows sets the vertical rows, then
 * kesl_layout_status_display decides how many bars share the points row. It tries the sample texts
 * from longest to shortest until the bar width left over beats a minimum. kesl_status_sample_text
 * hands out the same samples table, so callers can measure the strings the layout used.
 */
#include "widgets/status_layout.h"

#include <algorithm>

namespace {

// Rows are text modes 0..2 and columns are hp, mana, move and experience; each string stands for
// the widest text of its kind.
constexpr const char* samples[3][4] = {
    {" hp:0000/0000   ", " mana:0000/0000   ", " move:0000/0000   ", " exp: FULL "},
    {" hp:0000/0000 ", " mn:0000/0000 ", " mv:0000/0000 ", " xp: FULL"},
    {" hp:0000  ", " mn:0000  ", " mv:0000  ", " xp: FULL"},
};

void place_rows(kesl_status_layout& layout, int height, const kesl_status_display_parts& parts,
                int text_height) {
  // With both rows, the height splits into halves with the enemy and experience row on top; e.g.
  // height 42 and text height 14 give bars at 5 and 26, texts at 3 and 24, bar height 10.
  if (parts.enemy && parts.points) {
    layout.second_bar_y = height / 8;
    layout.second_text_y = (height / 2 - text_height) / 2;
    layout.points_bar_y = height / 2 + height / 8;
    layout.points_text_y = height / 2 + (height / 2 - text_height) / 2;
    layout.bar_height = height / 4;
  } else {
    layout.points_bar_y = layout.second_bar_y = height / 4;
    layout.points_text_y = layout.second_text_y = (height - text_height) / 2;
    layout.bar_height = height / 2;
  }
}

}  // namespace

const char* kesl_status_sample_text(int mode, int item) {
  if (mode < 0 || mode > 2 || item < 0 || item > 3) return "";
  return samples[mode][item];
}

kesl_status_layout kesl_layout_status_display(int width, int height,
                                              const kesl_status_display_parts& parts,
                                              const kesl_text_width& text_width, int text_height) {
  kesl_status_layout layout;
  place_rows(layout, height, parts, text_height);

  // Experience alone gets two thirds of the width and the longest text mode.
  if (!parts.enemy && !parts.points && parts.experience) {
    layout.items = 1;
    layout.text_mode = 0;
    layout.bar_width = width * 2 / 3;
    layout.exp_x = 10;
    return layout;
  }
  // Four items only when experience shares the points row; otherwise exp_x reuses move's column.
  const int n = !parts.enemy && parts.points && parts.experience ? 4 : 3;
  layout.items = n;
  const int minimum = n == 4 ? width / 10 : width / 7;
  for (int mode = 0; mode <= 2; ++mode) {
    int w[4];
    int sum = 0;
    for (int item = 0; item < n; ++item) sum += w[item] = text_width(samples[mode][item]);
    // Each bar gets an equal share of what the texts and a 20-pixel margin leave; e.g. width 800,
    // n 4 and texts summing to 400 give g = 95, above the minimum of 80, so mode 0 is taken.
    const int g = (width - sum - 20) / n;
    if (g <= minimum) continue;
    layout.text_mode = mode;
    layout.bar_width = g;
    layout.hp_x = 10;
    layout.mana_x = 10 + g + w[0];
    layout.move_x = 10 + 2 * g + w[0] + w[1];
    layout.exp_x = n == 4 ? 10 + 3 * g + w[0] + w[1] + w[2] : layout.move_x;
    return layout;
  }
  // No text mode fits: bars only, 10 pixels apart and at least 15 wide.
  const int g = std::max((width - 50) / n, 15);
  layout.text_mode = 3;
  layout.bar_width = g;
  layout.hp_x = 10;
  layout.mana_x = g + 20;
  layout.move_x = 2 * g + 30;
  layout.exp_x = n == 4 ? 3 * g + 40 : layout.move_x;
  return layout;
}

int kesl_status_display_height(const kesl_status_display_parts& parts) {
  return parts.points && parts.enemy ? 42 : 21;
}
