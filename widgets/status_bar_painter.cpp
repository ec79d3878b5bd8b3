/*
 * Lays out the status bar from right to left, paints its texts and icons onto a bitmap, and maps a
 * pointer column to a tooltip. kesl_layout_status_bar runs first for a given size. Its result goes
 * to both the painter and the tooltip lookup, which read the same lock, ping and time ranges, so
 * each hit area matches what was drawn. Icon columns come from the fixed icon_step, not from the
 * layout.
 */
#include "widgets/status_bar_painter.h"

#include <cstdio>

#include "widgets/glyph_table.h"
#include "widgets/status_painter.h"

namespace {

constexpr int sky_left = 100;
constexpr int sky_min_end = 121;  // the sky bar is never narrower than this allows
constexpr int icon_step = 18;

// Indexed like kesl_status_bar_state::icons; an icon whose flag is off gets no tooltip.
constexpr const char* icon_tips[kesl_status_bar_state::icon_count] = {
    "You are not wielding anything.", "You are asleep.", "Spell 'burning hands'",
    "Spell 'shocking grasp'", "Spell 'sickening touch'"};

}  // namespace

kesl_status_bar_layout kesl_layout_status_bar(int width, int height,
                                              const kesl_text_width& text_width, int text_height) {
  kesl_status_bar_layout l;
  l.lock_x = width - kesl_status_bar_layout::lock_width;
  l.text_y = (height - text_height) / 2;
  l.ping_right = l.lock_x - 10;
  l.ping_left = l.ping_right - text_width("00000 ms");
  l.time_right = l.ping_left - 10;
  l.time_left = l.time_right - text_width("00:00 pm");
  // Parts are stacked leftwards from the lock icon with 10-pixel gaps; e.g. width 400 and 50-pixel
  // texts give lock_x 379, ping 319..369, time 259..309 and sky_end 249.
  int sky_end = l.time_left - 10;
  // When the window is too narrow, every part on the right moves right by the same amount, so the
  // sky bar keeps sky_min_end - sky_left, 21 pixels.
  if (sky_end < sky_min_end) {
    const int shift = sky_min_end - sky_end;
    l.lock_x += shift;
    l.ping_left += shift;
    l.ping_right += shift;
    l.time_left += shift;
    l.time_right += shift;
    sky_end = sky_min_end;
  }
  l.sky_x = sky_left;
  l.sky_y = 1;
  l.sky_width = sky_end - sky_left;
  l.sky_height = height - 2;
  return l;
}

void kesl_paint_status_bar(kesl_bitmap& bitmap, const kesl_glyph_table& font,
                           const kesl_status_bar_state& state,
                           const kesl_status_bar_layout& layout,
                           const kesl_status_bar_images& images, int edge_flags,
                           int flash_state) {
  bitmap.Clear({0, 0, 0});
  if (state.ping_ms != 0) {
    char ping[32];
    // %5d pads the number to the width of the "00000 ms" sample that sized ping_left..ping_right.
    std::snprintf(ping, sizeof ping, "%5d ms", state.ping_ms);
    bitmap.DrawText(font, ping, layout.ping_left, layout.text_y, {0, 255, 0});
  }
  const char* time = state.time_text.c_str();
  // Right-aligned, so the time always ends at time_right whatever its length.
  const int time_width = kesl_bitmap::MeasureText(font, time, state.time_text.size()).width;
  bitmap.DrawText(font, time, state.time_text.size(), layout.time_right - time_width,
                  layout.text_y, state.time_color);
  if (state.scroll_locked && images.scroll_lock.IsOk())
    bitmap.DrawBitmapUseAlpha(images.scroll_lock, layout.lock_x, 0);
  // Icon i sits at column 2 + 18 * i, the same columns kesl_status_bar_tooltip tests.
  for (int i = 0; i < kesl_status_bar_state::icon_count; ++i)
    if (state.icons[i] && images.icons[i].IsOk())
      bitmap.DrawBitmapUseAlpha(images.icons[i], 2 + icon_step * i, 2);
  // The frame is drawn last, so it lies over anything painted at the edges.
  kesl_draw_status_frame(bitmap, edge_flags, flash_state);
}

const char* kesl_status_bar_tooltip(const kesl_status_bar_state& state,
                                    const kesl_status_bar_layout& layout, int x) {
  // Icons are tested first; a column inside icon i's span returns there, null if that icon is off,
  // without trying the other regions.
  for (int i = 0; i < kesl_status_bar_state::icon_count; ++i)
    if (x >= 2 + icon_step * i && x <= 19 + icon_step * i)
      return state.icons[i] ? icon_tips[i] : nullptr;
  if (x >= layout.ping_left && x <= layout.ping_right)
    return "This is the round trip server ping time.\nValues above 500 ms indicate network lag.";
  if (x >= layout.time_left && x <= layout.time_right) return "This is the in-game time of day.";
  if (state.scroll_locked && kesl_status_bar_on_lock(layout, x))
    return "Scrolling is locked (click to unlock).";
  return nullptr;
}

bool kesl_status_bar_on_lock(const kesl_status_bar_layout& layout, int x) {
  // Half-open: lock_x is inside, lock_x + 21 is not.
  return x >= layout.lock_x && x < layout.lock_x + kesl_status_bar_layout::lock_width;
}
