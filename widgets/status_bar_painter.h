#pragma once
// The status bar along the bottom of the main window: five status icons, the
// place of the sky bar, the time of day, the ping and the scroll-lock icon.
// Layout, painting and tooltips without a toolkit; the window class keeps the
// state and the decoded icon images.

#include <array>
#include <string>

#include "widgets/bitmap.h"
#include "widgets/status_layout.h"

class kesl_glyph_table;

struct kesl_status_bar_state {
  static constexpr int icon_count = 5;
  // Longest time text kept; longer ones are cut.
  static constexpr std::size_t max_time_text = 5999;

  int ping_ms = 0;  // 0: unknown, nothing shown
  std::string time_text;
  kesl_color time_color{192, 192, 192};
  std::array<bool, icon_count> icons{};
  bool scroll_locked = false;  // the main scrollback is not following
};

struct kesl_status_bar_layout {
  static constexpr int lock_width = 21;
  int lock_x = 0;
  int text_y = 0;
  int ping_left = 0;
  int ping_right = 0;
  int time_left = 0;
  int time_right = 0;
  int sky_x = 100;
  int sky_y = 1;
  int sky_width = 1;
  int sky_height = 1;
};

// width x height is the client area without the border.
kesl_status_bar_layout kesl_layout_status_bar(int width, int height,
                                              const kesl_text_width& text_width, int text_height);

// Icon images: the scroll-lock icon (21 x 21) and the five status icons
// (17 x 17), drawn with their alpha over black. Empty images draw nothing.
struct kesl_status_bar_images {
  kesl_bitmap scroll_lock;
  std::array<kesl_bitmap, kesl_status_bar_state::icon_count> icons;
};

void kesl_paint_status_bar(kesl_bitmap& bitmap, const kesl_glyph_table& font,
                           const kesl_status_bar_state& state,
                           const kesl_status_bar_layout& layout,
                           const kesl_status_bar_images& images, int edge_flags,
                           int flash_state);

// The tooltip at pointer column x, or null where there is none.
const char* kesl_status_bar_tooltip(const kesl_status_bar_state& state,
                                    const kesl_status_bar_layout& layout, int x);

// Whether x lies on the lock icon.
bool kesl_status_bar_on_lock(const kesl_status_bar_layout& layout, int x);
