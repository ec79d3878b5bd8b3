/*
 * Draws the status display and the frame shared by the status widgets onto a bitmap, and hit-tests
 * the bars for tooltips. kesl_paint_status_display clears to black and draws the frame. It then
 * draws the texts, in text modes 0..2 only, and then the points, enemy and experience bars at the
 * positions in the precomputed layout. kesl_status_display_tooltip reads the same layout, so its
 * hit boxes match the drawn boxes. Fill widths and tick columns come from the arithmetic in
 * status_values.
 */
#include "widgets/status_painter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "widgets/glyph_table.h"

namespace {

const kesl_color white{255, 255, 255};
const kesl_color black{0, 0, 0};

// The two white sides and the white middle line of a bar.
void draw_box(kesl_bitmap& bitmap, int x, int y, int g, int height) {
  // The sides sit one pixel outside the fill and run from y - 1 to y + height, so the box encloses
  // columns x..x + g - 1.
  bitmap.DrawLine(x - 1, y - 1, x - 1, y + height, white);
  bitmap.DrawLine(x + g, y - 1, x + g, y + height, white);
  bitmap.DrawLine(x, y + height / 2, x + g - 1, y + height / 2, white);
}

void draw_fill(kesl_bitmap& bitmap, int x, int y, int width, int height, const kesl_color& body,
               const kesl_color& edge) {
  // An empty fill draws nothing, not even its top and bottom rows.
  if (width <= 0) return;
  bitmap.DrawFilledRectangle(x, y, x + width - 1, y + height - 1, body);
  bitmap.DrawLine(x, y, x + width - 1, y, edge);
  bitmap.DrawLine(x, y + height - 1, x + width - 1, y + height - 1, edge);
}

void draw_text(kesl_bitmap& bitmap, const kesl_glyph_table& font, const std::string& text, int x,
               int y) {
  bitmap.DrawText(font, text.c_str(), text.size(), x, y, white);
}

std::string points_text(const char* long_label, const char* short_label, int mode, int current,
                        int maximum) {
  char text[64];
  // Mode 0 uses the long label and modes 1 and 2 the short one; mode 2 drops the maximum, e.g. "
  // mn:  42".
  const char* label = mode == 0 ? long_label : short_label;
  if (mode == 2)
    std::snprintf(text, sizeof text, " %s:%4d", label, current);
  else
    std::snprintf(text, sizeof text, " %s:%4d/%d", label, current, maximum);
  return text;
}

bool inside(int x, int y, int bar_x, int bar_y, int g, int height) {
  // Inclusive at both ends, so the right and bottom box lines count as inside.
  return x >= bar_x && x <= bar_x + g && y >= bar_y && y <= bar_y + height;
}

}  // namespace

const kesl_bar_colors kesl_hp_bar_colors{{128, 0, 0}, {255, 32, 32}};
const kesl_bar_colors kesl_mana_bar_colors{{0, 64, 160}, {64, 96, 255}};
const kesl_bar_colors kesl_move_bar_colors{{160, 160, 0}, {255, 255, 64}};
const kesl_bar_colors kesl_enemy_bar_colors{{128, 64, 32}, {255, 128, 64}};

void kesl_draw_status_frame(kesl_bitmap& bitmap, int edge_flags, int flash_state) {
  // While flashing, the top edge is added to edge_flags, and white or black is passed for both
  // colour arguments.
  if (flash_state == KESL_FLASH_WHITE) {
    bitmap.DrawEdges(edge_flags | KESL_EDGE_TOP, &white, &white);
  } else if (flash_state == KESL_FLASH_BLACK) {
    bitmap.DrawEdges(edge_flags | KESL_EDGE_TOP, &black, &black);
  } else {
    bitmap.DrawEdges(edge_flags);
  }
}

void kesl_draw_points_bar(kesl_bitmap& bitmap, int x, int y, int g, int height, int current,
                          int maximum, const kesl_bar_colors& colors) {
  draw_box(bitmap, x, y, g, height);
  // kesl_bar_fill clamps the width to 0..g, so values out of range stay inside the box.
  draw_fill(bitmap, x, y, kesl_bar_fill(g, current, maximum), height, colors.dark, colors.bright);
  const int middle = y + height / 2;
  // Called once per tick column: reached multiples get pixels just above and below the bar,
  // unreached ones a 3-pixel white line across the middle, and one column can get both.
  kesl_for_each_tick_column(g, current, maximum, [&](int offset, bool filled, bool unfilled) {
    const int column = x + offset;
    // Marks of reached multiples first, then the lines of the others, as a
    // walk through the multiples in rising order leaves them.
    if (filled) {
      bitmap.SetPixel(column, y - 1, colors.bright);
      bitmap.SetPixel(column, y + height, colors.dark);
    }
    if (unfilled) bitmap.DrawLine(column, middle - 1, column, middle + 1, white);
  });
}

void kesl_paint_status_display(kesl_bitmap& bitmap, const kesl_glyph_table& font,
                               const kesl_status_display_picture& picture) {
  // Used when picture.values is null: hp, mana and move are -1 of 1, so the texts show -1 and
  // every fill clamps to empty.
  static const kesl_status_display_values reset_values;
  const kesl_status_display_values& v = picture.values ? *picture.values : reset_values;
  const kesl_status_layout& l = picture.layout;
  const kesl_status_display_parts& parts = picture.parts;
  const int g = l.bar_width;

  bitmap.Clear(black);
  kesl_draw_status_frame(bitmap, picture.edge_flags, picture.flash_state);

  // Mode 3 means the layout found no room for text, so only bars are drawn.
  if (l.text_mode <= 2) {
    if (parts.points) {
      draw_text(bitmap, font, points_text("hp", "hp", l.text_mode, v.hp, v.max_hp),
                l.hp_x + g + 1, l.points_text_y);
      draw_text(bitmap, font, points_text("mana", "mn", l.text_mode, v.mana, v.max_mana),
                l.mana_x + g + 1, l.points_text_y);
      draw_text(bitmap, font, points_text("move", "mv", l.text_mode, v.move, v.max_move),
                l.move_x + g + 1, l.points_text_y);
    }
    if (parts.experience)
      draw_text(bitmap, font, kesl_experience_text(v.exp[0], l.text_mode), l.exp_x + g + 1,
                l.second_text_y);
    // The enemy name goes after the enemy bar on the second row, in the hp column.
    if (parts.enemy)
      draw_text(bitmap, font, " " + v.enemy_name, l.hp_x + g + 1, l.second_text_y);
  }

  if (parts.points) {
    kesl_draw_points_bar(bitmap, l.hp_x, l.points_bar_y, g, l.bar_height, v.hp, v.max_hp,
                         kesl_hp_bar_colors);
    kesl_draw_points_bar(bitmap, l.mana_x, l.points_bar_y, g, l.bar_height, v.mana, v.max_mana,
                         kesl_mana_bar_colors);
    kesl_draw_points_bar(bitmap, l.move_x, l.points_bar_y, g, l.bar_height, v.move, v.max_move,
                         kesl_move_bar_colors);
  }
  if (parts.enemy) {
    draw_box(bitmap, l.hp_x, l.second_bar_y, g, l.bar_height);
    // enemy_hp_percent is out of 100; the default of -1 clamps to an empty fill.
    draw_fill(bitmap, l.hp_x, l.second_bar_y, kesl_bar_fill(g, v.enemy_hp_percent, 100),
              l.bar_height, kesl_enemy_bar_colors.dark, kesl_enemy_bar_colors.bright);
  }
  if (parts.experience) {
    draw_box(bitmap, l.exp_x, l.second_bar_y, g, l.bar_height);
    // The largest value first, each smaller one over it in a lighter purple.
    for (int i = 0; i < kesl_status_display_values::experience_slots && v.exp[i] != 0; ++i) {
      // Slot i gets level 92 + 20i, capped at 192, with edges 96 lighter, capped at 255; e.g. slot
      // 0 is (92,0,92) with edges (188,0,188). The loop stops at the first zero slot, which the
      // descending sort puts after every positive one.
      const int level = std::min(92 + 20 * i, 192);
      const int bright = std::min(level + 96, 255);
      // Experience is out of 1000 tenths of a percent.
      draw_fill(bitmap, l.exp_x, l.second_bar_y, kesl_bar_fill(g, v.exp[i], 1000), l.bar_height,
                {level, 0, level}, {bright, 0, bright});
    }
  }
}

const char* kesl_status_display_tooltip(const kesl_status_layout& l,
                                        const kesl_status_display_parts& parts, int x, int y) {
  const int g = l.bar_width, h = l.bar_height;
  // Regions are tested in drawing order, and the first hit wins.
  if (parts.points) {
    if (inside(x, y, l.hp_x, l.points_bar_y, g, h)) return "Your current health.";
    if (inside(x, y, l.mana_x, l.points_bar_y, g, h)) return "Your current mana.";
    if (inside(x, y, l.move_x, l.points_bar_y, g, h)) return "Your current movement.";
  }
  if (parts.enemy && inside(x, y, l.hp_x, l.second_bar_y, g, h))
    return "Your current enemy's health.";
  if (parts.experience && inside(x, y, l.exp_x, l.second_bar_y, g, h))
    return "Your accumulated experience towards your next level.";
  return nullptr;
}
