/*
 * Tests the layout function, which turns the client size, the widgets that exist, the settings and
 * a few measured sizes into one tile per widget. Each tile is a shown flag and a rectangle, and
 * the result also carries the left column's width. plain() gives a baseline. Table cases change it
 * through a function and compare only the tiles they list, found through member pointers. A final
 * sweep runs every switch combination at many sizes and checks that each shown tile stays in
 * bounds.
 */
#include "app/window_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kesl_layout;

namespace {

// Nine flags, all true, so every widget counts as built.
widgets_present all_widgets() { return {true, true, true, true, true, true, true, true, true}; }

// 984 × 728 window's client area with every widget built, nothing but the
// text column switched on.
input plain() {
  input in;
  in.client_width = 968;
  in.client_height = 660;
  in.present = all_widgets();
  // The automap starts hidden, but its 200 × 150 size, its margin and the 80-row group height are
  // set so that cases which switch them on have numbers to place.
  in.config.automap_display = false;
  in.automap_width = 200;
  in.automap_height = 150;
  in.automap_margin = 3;
  in.group_height = 80;
  // Cases lower this to 1 or 0 to see the channel window and the embedded automap disappear.
  in.session_state = 2;
  return in;
}

rect r(int x, int y, int w, int h) { return {x, y, w, h}; }

}  // namespace

TEST(window_layout, text_column_alone_fills_the_client_area_down_to_the_input_line) {
  result out = layout(plain());
  EXPECT_EQ(out.left_column, 0);
  // The input line is 48 rows at the bottom (660 − 48 = 612); plain() leaves input_height at its
  // default.
  EXPECT_EQ(out.main_display, (tile{true, r(0, 0, 968, 612)}));
  EXPECT_EQ(out.input_window, (tile{true, r(0, 612, 968, 48)}));
  // All twelve other tiles are hidden.
  for (const tile* t : {&out.direction_buttons, &out.hint_buttons, &out.automap, &out.group_display, &out.fkey_bar,
                        &out.popup_bar, &out.status_bar, &out.status_display, &out.channel_window,
                        &out.embedded_automap, &out.embedded_group_display, &out.automap_frame})
    EXPECT_FALSE(t->shown);
}

// One switch combination and where the tiles it touches end up.
struct layout_case {
  // The case name, shown through SCOPED_TRACE when a check fails.
  const char* name;
  // A captureless lambda in each case converts to this pointer and changes the baseline input.
  void (*adjust)(input&);
  // Only the listed result members are compared. left_column is checked in every case.
  std::vector<std::pair<tile result::*, tile>> expected;
  int left_column;
};

TEST(window_layout, places_the_tiles_as_the_switches_ask) {
  const std::vector<layout_case> cases = {
      {"button column with both blocks",
       [](input& in) {
         // The column is 97 wide with 2 pixels to the right edge (968 − 2 − 97 = 869). The
         // direction block starts at y 2 and the hint block at 134, two rows after it, running to
         // the bottom (660 − 134 = 526). The main display ends 2 pixels before the column, at 867
         // wide.
         in.config.direction_button_enable = true;
         in.config.hint_button_enable = true;
       },
       {{&result::direction_buttons, {true, r(869, 2, 97, 130)}},
        {&result::hint_buttons, {true, r(869, 134, 97, 526)}},
        {&result::main_display, {true, r(0, 0, 867, 612)}}},
       0},
      {"hint buttons alone start at the top",
       [](input& in) { in.config.hint_button_enable = true; },
       {{&result::hint_buttons, {true, r(869, 2, 97, 658)}}},
       0},
      {"bottom row, status bar and a two-row status display",
       [](input& in) {
         // The bottom row is 46 rows at 614 = 660 − 46, with the F-key bar 358 wide and the popup
         // bar the remaining 610. The 21-row status bar sits above it at 593. The input line moves
         // up to 545 = 593 − 48, and two 21-row status rows take 503 to 545.
         in.config.fkey_button_display = true;
         in.config.popup_display = true;
         in.config.status_bar = true;
         in.config.hpbar_enable = true;
         in.config.enemy_hpbar_enable = true;
       },
       {{&result::fkey_bar, {true, r(0, 614, 358, 46)}},
        {&result::popup_bar, {true, r(358, 614, 610, 46)}},
        {&result::status_bar, {true, r(0, 593, 968, 21)}},
        {&result::input_window, {true, r(0, 545, 968, 48)}},
        {&result::status_display, {true, r(0, 503, 968, 42)}},
        {&result::main_display, {true, r(0, 0, 968, 503)}}},
       0},
      {"popup bar alone takes the whole row",
       [](input& in) { in.config.popup_display = true; },
       {{&result::popup_bar, {true, r(0, 614, 968, 46)}}},
       0},
      {"opponent part alone takes one row",
       [](input& in) { in.config.enemy_hpbar_enable = true; },
       {{&result::status_display, {true, r(0, 591, 968, 21)}}},
       0},
      {"experience part alone takes one row",
       [](input& in) { in.config.exp_display = true; },
       {{&result::status_display, {true, r(0, 591, 968, 21)}}},
       0},
      {"channel window while logged in",
       [](input& in) { in.config.channel_window_enable = true; },
       {{&result::channel_window, {true, r(0, 0, 968, 153)}},
        {&result::main_display, {true, r(0, 153, 968, 459)}}},
       0},
      {"no channel window before the login",
       [](input& in) {
         // With session_state 1 the switch is ignored, and the main display keeps all 612 rows.
         in.config.channel_window_enable = true;
         in.session_state = 1;
       },
       {{&result::channel_window, {}}, {&result::main_display, {true, r(0, 0, 968, 612)}}},
       0},
      {"left top: docked automap above the group display",
       [](input& in) {
         // The automap sits at 2,2. The group starts 10 rows below its bottom edge at 152, so at
         // 162. The left column is 2 + 200 + 2 = 204 wide, leaving 968 − 204 = 764 for the main
         // display.
         in.config.current_layout = left_top;
         in.config.automap_display = true;
         in.config.group_status_display = 1;
       },
       {{&result::automap, {true, r(2, 2, 200, 150)}},
        {&result::group_display, {true, r(2, 162, 200, 80)}},
        {&result::main_display, {true, r(204, 0, 764, 612)}}},
       204},
      {"left top: undocked automap and no group leave no left column",
       [](input& in) {
         in.config.current_layout = left_top;
         in.config.automap_display = true;
         // An undocked automap shows only its 200 × 150 frame, and the column stays empty.
         in.config.automap_docked = false;
       },
       {{&result::automap, {}},
        {&result::automap_frame, {true, r(0, 0, 200, 150)}},
        {&result::main_display, {true, r(0, 0, 968, 612)}}},
       0},
      {"left top: group display alone is 160 wide",
       [](input& in) {
         in.config.current_layout = left_top;
         // A group display alone is 160 wide, so the column is 164, and the input line also starts
         // after it, 968 − 164 = 804 wide.
         in.config.group_status_display = 2;
       },
       {{&result::group_display, {true, r(2, 2, 160, 80)}}, {&result::input_window, {true, r(164, 612, 804, 48)}}},
       164},
      {"a hidden undocked automap has no frame",
       [](input& in) { in.config.automap_docked = false; },
       {{&result::automap_frame, {}}, {&result::embedded_automap, {}}},
       0},
      {"left bottom: docked automap at the bottom, group above it",
       [](input& in) {
         // The automap ends 2 rows above the bottom (660 − 2 − 150 = 508). The group ends 10 rows
         // above it (508 − 10 − 80 = 418). The F-key bar starts after the 204-wide column.
         in.config.current_layout = left_bottom;
         in.config.automap_display = true;
         in.config.group_status_display = 1;
         in.config.fkey_button_display = true;
       },
       {{&result::automap, {true, r(2, 508, 200, 150)}},
        {&result::group_display, {true, r(2, 418, 200, 80)}},
        {&result::fkey_bar, {true, r(204, 614, 358, 46)}}},
       204},
      {"left bottom: group above the bottom row and 2 more",
       [](input& in) {
         in.config.current_layout = left_bottom;
         in.config.group_status_display = 1;
         // The popup bar brings a bottom row at 614, so the group ends at 612 (532 + 80).
         in.config.popup_display = true;
       },
       {{&result::group_display, {true, r(2, 532, 160, 80)}}},
       164},
      {"left bottom: group 2 above the bottom edge without a bottom row",
       [](input& in) {
         in.config.current_layout = left_bottom;
         // Without a bottom row the group ends at 658 = 660 − 2.
         in.config.group_status_display = 1;
       },
       {{&result::group_display, {true, r(2, 578, 160, 80)}}},
       164},
      {"embedded: automap and group at the main display's top right",
       [](input& in) {
         // Embedded tiles are placed relative to the main display. The automap sits 6 pixels from
         // its top right (968 − 6 − 200 = 762), and the group sits 10 rows under the automap (6 +
         // 150 + 10 = 166).
         in.config.automap_display = true;
         in.config.group_status_display = 1;
       },
       {{&result::automap, {}},
        {&result::embedded_automap, {true, r(762, 6, 200, 150)}},
        {&result::embedded_group_display, {true, r(762, 166, 200, 80)}}},
       0},
      {"embedded: no automap before the login, group a fifth wide",
       [](input& in) {
         in.config.automap_display = true;
         in.config.group_status_display = 1;
         // Before login there is no automap, so the group moves up to y 6. It is 968 / 5 = 193
         // wide, truncated, at 968 − 6 − 193 = 769.
         in.session_state = 0;
       },
       {{&result::embedded_automap, {}}, {&result::embedded_group_display, {true, r(769, 6, 193, 80)}}},
       0},
      {"embedded: an empty group display stays hidden",
       [](input& in) {
         in.config.group_status_display = 1;
         // A group height of zero hides the embedded group even though its switch is on.
         in.group_height = 0;
       },
       {{&result::embedded_group_display, {}}},
       0},
      {"widgets not built yet take no room",
       [](input& in) {
         // An empty widgets_present clears every flag, so none of the switches below gains a tile.
         in.present = {};
         in.config.current_layout = left_top;
         in.config.automap_display = true;
         in.config.group_status_display = 1;
         in.config.direction_button_enable = true;
         in.config.fkey_button_display = true;
         in.config.status_bar = true;
         in.config.hpbar_enable = true;
         in.config.channel_window_enable = true;
       },
       {{&result::automap, {}},
        {&result::group_display, {}},
        {&result::direction_buttons, {}},
        {&result::fkey_bar, {}},
        {&result::status_bar, {}},
        {&result::status_display, {}},
        {&result::channel_window, {}},
        {&result::main_display, {true, r(0, 0, 968, 612)}}},
       0},
      {"a minimised window keeps the last size",
       [](input& in) {
         // A zero client size falls back to the last size: 400 − 48 = 352 rows for the main
         // display.
         in.client_width = 0;
         in.client_height = 0;
         in.last_width = 500;
         in.last_height = 400;
       },
       {{&result::main_display, {true, r(0, 0, 500, 352)}}},
       0},
  };
  for (const layout_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh baseline, so changes never carry over.
    input in = plain();
    c.adjust(in);
    result out = layout(in);
    EXPECT_EQ(out.left_column, c.left_column);
    for (const auto& [member, expected] : c.expected) {
      const tile& got = out.*member;
      EXPECT_EQ(got.shown, expected.shown);
      // Rectangles are compared only for tiles expected to be shown, so an expected {} checks just
      // that the tile is hidden.
      if (expected.shown) {
        EXPECT_EQ(got.r, expected.r) << "got " << got.r.x << "," << got.r.y << " " << got.r.width << "x"
                                     << got.r.height;
      }
    }
  }
}

TEST(window_layout, status_display_parts_follow_their_settings) {
  input in = plain();
  in.config.hpbar_enable = false;
  in.config.exp_display = true;
  in.config.enemy_hpbar_enable = true;
  // With the first setting off and the other two on, the parts come out false, true, true.
  EXPECT_EQ(layout(in).status_parts, (status_display_parts{false, true, true}));
  in.config.mw_scrollbar_enable = false;
  // The scrollbar flag follows mw_scrollbar_enable.
  EXPECT_FALSE(layout(in).main_scrollbar);
}

// Every combination of the switches at sizes from a collapsed window to a
// large one: every shown tile inside the client area (embedded tiles inside
// the main display), never narrower or lower than 1 pixel.
TEST(window_layout, every_tile_stays_inside_the_client_area_at_any_size) {
  const int sizes[][2] = {{1, 1}, {3, 2}, {40, 30}, {120, 90}, {300, 200}, {984, 728}, {2560, 1440}};
  // Automaps and groups of zero size or larger than most windows, and an 800-row input line, force
  // the layout to shrink or hide tiles to keep them inside.
  const int automaps[][2] = {{0, 0}, {150, 100}, {1200, 900}};
  const int group_heights[] = {0, 60, 2000};
  const int input_heights[] = {24, 800};
  long checked = 0;
  // 7 sizes × 3 automaps × 3 group heights × 2 input heights × 4096 switch sets = 516,096 layouts.
  for (auto [w, h] : sizes)
    for (auto [aw, ah] : automaps)
      for (int gh : group_heights)
        for (int ih : input_heights)
          for (int bits = 0; bits < (1 << 12); bits++) {
            input in;
            in.client_width = w;
            in.client_height = h;
            in.present = all_widgets();
            in.automap_width = aw;
            in.automap_height = ah;
            in.automap_margin = 2;
            in.group_height = gh;
            in.session_state = 2;
            settings& s = in.config;
            s.input_height = ih;
            s.channel_window_height = 80;
            // bits % 3 cycles through the three layouts, and each other switch reads one bit.
            s.current_layout = bits % 3;
            s.automap_docked = bits & 2;
            s.automap_display = bits & 4;
            s.group_status_display = (bits & 8) ? 1 : 0;
            s.direction_button_enable = bits & 16;
            s.hint_button_enable = bits & 32;
            s.fkey_button_display = bits & 64;
            s.popup_display = bits & 128;
            s.status_bar = bits & 256;
            s.hpbar_enable = bits & 512;
            s.enemy_hpbar_enable = bits & 1024;
            s.channel_window_enable = bits & 2048;
            result out = layout(in);
            // Hidden tiles are skipped. A shown tile must be at least 1 × 1 and fit within the
            // given area, and each one adds to checked.
            auto inside = [&](const tile& t, int area_w, int area_h) {
              if (!t.shown) return;
              checked++;
              ASSERT_GE(t.r.width, 1);
              ASSERT_GE(t.r.height, 1);
              ASSERT_GE(t.r.x, 0);
              ASSERT_GE(t.r.y, 0);
              ASSERT_LE(t.r.x + t.r.width, area_w) << w << "x" << h << " bits " << bits;
              ASSERT_LE(t.r.y + t.r.height, area_h) << w << "x" << h << " bits " << bits;
            };
            for (const tile* t : {&out.direction_buttons, &out.hint_buttons, &out.automap, &out.group_display,
                                  &out.fkey_bar, &out.popup_bar, &out.status_bar, &out.input_window,
                                  &out.status_display, &out.channel_window, &out.main_display})
              inside(*t, w, h);
            // Embedded tiles are measured against the main display's own width and height, not the
            // client area.
            inside(out.embedded_automap, out.main_display.r.width, out.main_display.r.height);
            inside(out.embedded_group_display, out.main_display.r.width, out.main_display.r.height);
            // The main display and the input line stay shown even in a 1 × 1 window.
            ASSERT_TRUE(out.main_display.shown);
            ASSERT_TRUE(out.input_window.shown);
            // Only the frame's size is checked here, not its position.
            if (out.automap_frame.shown) {
              ASSERT_GE(out.automap_frame.r.width, 1);
              ASSERT_GE(out.automap_frame.r.height, 1);
            }
          }
  // At least one shown tile must have been checked, so the sweep cannot pass while checking
  // nothing.
  EXPECT_GT(checked, 0);
}
