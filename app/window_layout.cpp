/*
 * Computes every tile of the main window from the client size, the settings and which widgets
 * exist. The right button column is reserved first, then the left column is filled for the side
 * layouts. Next the bottom row, status bar, input window and status display are stacked upward
 * from the bottom edge. The channel window takes its share of what remains at the top, and the
 * main display gets the rest. Every shown tile is then clipped to the client area, and in the
 * embedded layout the docked automap and group display are placed inside the main display.
 */
#include "app/window_layout.h"

#include <algorithm>

namespace kesl_layout {
namespace {

// Keeps a rectangle inside a w × h area and at least 1 × 1. Tiles whose
// arithmetic runs past a small window are cut at its edge rather than handed
// to the toolkit with a zero or negative size.
rect clip(rect r, int w, int h) {
  // x and y are clamped first so that w - r.x and h - r.y stay at least 1, which gives std::clamp
  // a valid range: a width of 300 at x 200 in a 250-wide area becomes 50.
  r.x = std::clamp(r.x, 0, w - 1);
  r.y = std::clamp(r.y, 0, h - 1);
  r.width = std::clamp(r.width, 1, w - r.x);
  r.height = std::clamp(r.height, 1, h - r.y);
  return r;
}

tile place(int x, int y, int width, int height) { return {true, {x, y, width, height}}; }

}  // namespace

result layout(const input& in) {
  const settings& s = in.config;
  const widgets_present& have = in.present;
  result out;

  // A zero or negative client size falls back to the last one, and both are floored at 1 so every
  // later clamp has a valid range.
  int W = in.client_width > 0 ? in.client_width : in.last_width;
  int H = in.client_height > 0 ? in.client_height : in.last_height;
  W = std::max(W, 1);
  H = std::max(H, 1);
  out.width = W;
  out.height = H;

  const bool automap_on = have.automap && s.automap_display;
  const bool automap_docked_on = automap_on && s.automap_docked;
  const bool group_on = have.group_display && s.group_status_display != 0;
  const bool fkey_on = have.fkey_bar && s.fkey_button_display;
  const bool popup_on = have.popup_bar && s.popup_display;
  const bool bottom_row = fkey_on || popup_on;
  const bool side_layout = s.current_layout == left_top || s.current_layout == left_bottom;
  const int aw = std::max(in.automap_width, 1);
  const int ah = std::max(in.automap_height, 1);

  // The floating frame is placed before W is narrowed and is left out of the clipping below.
  if (automap_on && !s.automap_docked) out.automap_frame = place(0, 0, aw, ah);

  // Right column.
  const bool direction_on = have.direction_buttons && s.direction_button_enable;
  const bool hint_on = have.hint_buttons && s.hint_button_enable;
  if (direction_on || hint_on) {
    // The button column takes 97 + 4 = 101 pixels off the right, and from here on W is the width
    // left for everything else; the buttons sit 2 pixels in from the new edge.
    W -= button_column_width + button_column_margin;
    if (direction_on) out.direction_buttons = place(W + 2, 2, button_column_width, direction_block_height);
    if (hint_on) {
      int y = direction_on ? direction_block_height + 4 : 2;
      // The hint buttons start just under the direction block, at y 134, or at 2 without it, and
      // run to the bottom of the client area.
      out.hint_buttons = place(W + 2, y, button_column_width, H - y);
    }
  }

  // Left column.
  int L = 0;
  if (s.current_layout == left_top) {
    int d = group_column_width;
    int y = 2;
    if (automap_docked_on) {
      out.automap = place(2, 2, aw, ah);
      // A docked automap replaces the 160-pixel column width with its own width and pushes the
      // group display below it, leaving a 10-pixel gap.
      d = aw;
      y = ah + 12;
    }
    if (group_on) out.group_display = place(2, y, d, in.group_height);
  } else if (s.current_layout == left_bottom) {
    int d = group_column_width;
    // In left_bottom, a is the running top edge of the column. It sits above the docked map with
    // the same gap, or above the bottom row and a 2-pixel margin, and the group display is stacked
    // above it.
    int a = H;
    if (automap_docked_on) {
      out.automap = place(2, H - ah - 2, aw, ah);
      d = aw;
      a = H - ah - 12;
    } else {
      if (bottom_row) a -= bottom_row_height;
      a -= 2;
    }
    if (group_on) {
      a -= in.group_height;
      out.group_display = place(2, a, d, in.group_height);
    }
  }
  // L is the left column's width plus a 4-pixel margin. It stays 0 in the embedded layout even
  // with a docked map, which there goes inside the main display.
  if (side_layout) {
    if (automap_docked_on)
      L = aw + 4;
    else if (group_on)
      L = group_column_width + 4;
  }
  out.left_column = L;

  const int C = std::max(W - L, 1);
  out.central_width = C;
  // B is the running bottom edge of the central column, and each tile below takes its height off
  // it in turn.
  int B = bottom_row ? H - bottom_row_height : H;

  if (fkey_on) out.fkey_bar = place(L, B, fkey_bar_width, bottom_row_height);
  if (popup_on) {
    int x = fkey_on ? L + fkey_bar_width : L;
    // The popup bar runs to W, the edge of the button column, so it fills the width after the
    // function-key bar.
    out.popup_bar = place(x, B, W - x, bottom_row_height);
  }

  if (have.status_bar && s.status_bar) {
    B -= status_bar_height;
    out.status_bar = place(L, B, C, status_bar_height);
  }

  B -= s.input_height;
  out.input_window = place(L, B, C, s.input_height);

  if (have.status_display) {
    out.status_parts = {s.hpbar_enable, s.exp_display, s.enemy_hpbar_enable};
    int height = 0;
    // With the opponent bar shown, the display has two rows if hit points are also on and one row
    // otherwise. Hit points or experience alone give one row, and nothing enabled gives no tile at
    // all.
    if (s.enemy_hpbar_enable)
      height = s.hpbar_enable ? 2 * status_display_row : status_display_row;
    else if (s.hpbar_enable || s.exp_display)
      height = status_display_row;
    if (height > 0) {
      B -= height;
      out.status_display = place(L, B, C, height);
    }
  }

  int h = 0;
  // The channel window appears only in session state 2. It takes a percentage of the height left
  // above the stacked tiles: B 400 at 25 percent gives 100.
  if (have.channel_window && in.session_state == 2 && s.channel_window_enable) {
    h = std::max(B * s.channel_window_height / 100, 1);
    out.channel_window = place(L, 0, C, h);
  }

  // The main display fills from the channel window's bottom down to B; a zero or negative height
  // here is corrected by the clipping below.
  out.main_display = place(L, h, C, B - h);
  out.main_scrollbar = s.mw_scrollbar_enable;

  // Every tile of the main window inside its client area.
  for (tile* t : {&out.direction_buttons, &out.hint_buttons, &out.automap, &out.group_display, &out.fkey_bar,
                  &out.popup_bar, &out.status_bar, &out.input_window, &out.status_display, &out.channel_window,
                  &out.main_display}) {
    // Clipping uses the full client size, not the narrowed W, so the button column's tiles remain
    // inside the area.
    if (t->shown) t->r = clip(t->r, out.width, out.height);
  }

  // Layout 0: the main display holds the docked automap and the group display.
  if (s.current_layout == embedded) {
    // The embedded tiles use the clipped main display's size and coordinates relative to it.
    const int mw = out.main_display.r.width;
    const int mh = out.main_display.r.height;
    const int m2 = 2 * in.automap_margin;
    const bool map_here = automap_docked_on && in.session_state == 2;
    // The map sits at the main display's top right, inset by twice the margin.
    if (map_here) out.embedded_automap = place(mw - aw - m2, m2, aw, ah);
    if (group_on && in.group_height > 0) {
      if (map_here)
        out.embedded_group_display = place(mw - aw - m2, m2 + ah + 10, aw, in.group_height);
      else {
        // Without the map, the group display is a fifth of the main display's width: 600 gives
        // 120.
        int gw = std::max(mw / 5, 1);
        out.embedded_group_display = place(mw - gw - m2, m2, gw, in.group_height);
      }
    }
    for (tile* t : {&out.embedded_automap, &out.embedded_group_display}) {
      if (t->shown) t->r = clip(t->r, mw, mh);
    }
  }
  return out;
}

}  // namespace kesl_layout
