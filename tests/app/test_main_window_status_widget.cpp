// The main window's status widgets under a real toolkit (run under
// xvfb-run): the status bar, status display and group display are placed
// where the pure layout says, driven through the session's status and group
// ports, follow their settings whoever changes them, and the status bar's
// lock icon follows and releases the main display's scrollback.

#include <gtest/gtest.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <string>

#include "app/window_layout.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/mw_status_widgets.h"
#include "app/wx/startup_sequence.h"
#include "config/tessel_config.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"
#include "widgets/wx/group_display.h"
#include "widgets/wx/sky_bar.h"
#include "widgets/wx/status_bar.h"
#include "widgets/wx/status_display.h"

#include "main_window_fixture.h"
#include "support/wx_test_environment.h"

namespace {

// Registers, before any test runs, a gtest environment that builds the client's own kesl_wx
// application object through the given factory and runs startup_register_png_decoder as its set-up
// step.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new wx_test_environment([] { return new kesl_wx; }, false, startup_register_png_decoder));

// Group text in the form parse takes: one member per newline-ended line, six numbers and then a
// name. The last name holds spaces and hyphens. The three lines give the three members the group
// tests expect.
constexpr char three_members[] =
    "120 120 80 100 110 110 Aldo\n"
    "90 90 60 60 100 100 Bran\n"
    "20 20 50 50 0 0 -lantern wisp-\n";
// A single member, used to see the group panel shrink from the height it had for three members.
constexpr char one_member[] = "120 120 80 100 110 110 Aldo\n";

// Copies a layout tile's rectangle into a wxRect in x, y, width, height order, so it compares
// directly with a widget's GetRect().
wxRect rect_of(const kesl_layout::tile& tile) { return {tile.r.x, tile.r.y, tile.r.width, tile.r.height}; }

// Reuses the main window fixture's window, built as start-up builds it, and keeps a pointer to
// that window's status widgets.
class main_window_status_test : public main_window_test {
 protected:
  void SetUp() override {
    main_window_test::SetUp();
    // Read only after the base SetUp has built the window, since the widgets are asked of that
    // window.
    status = window->status_widgets();
  }

  // The key code is the digit's character, so digit 3 gives '0' + 3, which is '3'. The true
  // argument is passed to control_key as it stands.
  void control_shift_digit(int digit) { control_key('0' + digit, true); }
  // Recomputes the pure layout from the window's current layout input. Each call therefore
  // reflects settings changed since the last tick, and the tests compare widget rectangles with
  // it.
  kesl_layout::result expected() const { return kesl_layout::layout(window->layout_input()); }

  kesl_mw_status_widgets* status = nullptr;
};

// With no character playing yet, the four widgets exist under their names while the status bar,
// status display and group display stay hidden. The sky bar's visibility is not checked.
TEST_F(main_window_status_test, builds_the_widgets_with_their_names_hidden_until_a_character_plays) {
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->status_bar()->GetName(), "main status bar");
  EXPECT_EQ(status->sky_bar()->GetName(), "main sky bar");
  EXPECT_EQ(status->status_display()->GetName(), "main status display");
  EXPECT_EQ(status->group_display()->GetName(), "main group display");
  EXPECT_FALSE(status->status_bar()->IsShown());
  EXPECT_FALSE(status->status_display()->IsShown());
  EXPECT_FALSE(status->group_display()->IsShown());
}

TEST_F(main_window_status_test, the_tiles_follow_the_pure_layout_before_and_after_a_setting_changes) {
  // Runs the checks with the status bar on and then off, so the widgets are compared with both the
  // shown and the hidden status bar tile.
  for (int status_bar : {1, 0}) {
    config().set_status_bar(status_bar);
    tick();  // the relayout the setting asked for
    const kesl_layout::result tiles = expected();
    SCOPED_TRACE(status_bar);
    EXPECT_EQ(tiles.status_bar.shown, status_bar == 1);
    EXPECT_EQ(window->main_display()->GetRect(), rect_of(tiles.main_display));
    EXPECT_EQ(window->input_window()->GetRect(), rect_of(tiles.input_window));
    // With the default settings the status display tile must be shown in both passes, or comparing
    // its rectangle would prove nothing.
    ASSERT_TRUE(tiles.status_display.shown);
    EXPECT_EQ(status->status_display()->GetRect(), rect_of(tiles.status_display));
    // The status bar's rectangle is only compared while its tile is shown; a hidden tile's
    // rectangle is left unchecked.
    if (status_bar) {
      EXPECT_EQ(status->status_bar()->GetRect(), rect_of(tiles.status_bar));
    }
  }
  // Without the status bar the input line sits right above the row of
  // function-key and popup buttons, or at the bottom of the window without it.
  const wxSize client = window->GetClientSize();
  const kesl_layout::result tiles = expected();
  const bool bottom_row = tiles.fkey_bar.shown || tiles.popup_bar.shown;
  // GetBottom is y + height - 1, hence the trailing - 1. For example, with a client height of 700
  // and a bottom row of height h, the input's last pixel row is 699 - h.
  EXPECT_EQ(window->input_window()->GetRect().GetBottom(),
            client.y - (bottom_row ? kesl_layout::bottom_row_height : 0) - 1);
}

// The test shows both widgets itself instead of waiting for a character to play, then feeds one
// set of values through the status port.
TEST_F(main_window_status_test, the_status_port_feeds_the_widgets_and_reset_clears_them) {
  status->show_status_bar(true);
  status->show_status_display(true);
  kesl_status_values values;
  values.hp = 60;
  values.max_hp = 120;
  values.mana = 80;
  values.max_mana = 100;
  values.move = 110;
  values.max_move = 110;
  values.enemy_name = "a training dummy";
  values.enemy_hp_percent = 75;
  values.exp[0] = 300;
  status->repaint_status_display(values);
  // A reference, so after each later repaint it reads the display's current values without asking
  // for them again.
  const kesl_status_display_values& shown = status->status_display()->values();
  EXPECT_EQ(shown.hp, 60);
  EXPECT_EQ(shown.max_hp, 120);
  EXPECT_EQ(shown.enemy_name, "a training dummy");
  EXPECT_EQ(shown.enemy_hp_percent, 75);
  EXPECT_EQ(shown.exp[0], 300);

  // The session's "(no enemy)" stays the display's own text for none.
  values.enemy_name = "(no enemy)";
  // The -1 percent sent with no enemy is also kept as given.
  values.enemy_hp_percent = -1;
  status->repaint_status_display(values);
  EXPECT_EQ(shown.enemy_name, "(no enemy)");
  EXPECT_EQ(shown.enemy_hp_percent, -1);

  // Five icon flags, 1 meaning on: icons[0] and icons[2] become set, and the reset checks below
  // see both cleared again.
  const int icons[5] = {1, 0, 1, 0, 0};
  status->set_status_icons(icons);
  status->show_ping(42);
  // One sky and time message carries both the minute for the sky bar (700) and the printed time
  // for the status bar, so one call updates two widgets.
  tessel_rpc::sky_and_time sky;
  sky.set_outdoors(1);
  sky.set_sky_visible(1);
  sky.set_minute_of_day(700);
  sky.set_printed_time_of_day_string("11:40 am");
  status->set_sky_and_time(sky);
  EXPECT_TRUE(status->status_bar()->state().icons[0]);
  EXPECT_EQ(status->status_bar()->state().ping_ms, 42);
  EXPECT_EQ(status->status_bar()->state().time_text, "11:40 am");
  EXPECT_EQ(status->sky_bar()->sky().minute, 700);

  // Reset hides both widgets again and returns their state to the defaults: empty display values,
  // icons off and a ping of 0.
  status->reset();
  EXPECT_FALSE(status->status_bar()->IsShown());
  EXPECT_FALSE(status->status_display()->IsShown());
  EXPECT_EQ(status->status_display()->values(), kesl_status_display_values{});
  EXPECT_FALSE(status->status_bar()->state().icons[0]);
  EXPECT_FALSE(status->status_bar()->state().icons[2]);
  EXPECT_EQ(status->status_bar()->state().ping_ms, 0);
}

TEST_F(main_window_status_test, the_group_panel_takes_its_tile_shrinks_and_empties) {
  // sizeof minus one leaves out the array's terminating NUL, so parse sees only the text.
  status->parse(three_members, sizeof three_members - 1);
  // The tick runs the relayout that the group change asked for before any rectangle is compared.
  tick();
  ASSERT_EQ(status->group_display()->members().size(), 3u);
  EXPECT_TRUE(status->group_display()->IsShown());
  kesl_layout::result tiles = expected();
  ASSERT_TRUE(tiles.group_display.shown);  // the default layout keeps it in the left column
  EXPECT_EQ(status->group_display()->GetRect(), rect_of(tiles.group_display));
  // Kept to check that the panel shrinks when fewer members arrive. The height is the panel's own
  // computed height, not one chosen by the window.
  const int tall = status->group_display()->GetSize().y;
  EXPECT_EQ(tall, status->group_display()->computed_height());
  // The main display makes room for the column.
  EXPECT_EQ(window->main_display()->GetRect().x, tiles.left_column);
  EXPECT_GT(tiles.left_column, 0);

  status->parse(one_member, sizeof one_member - 1);
  tick();
  EXPECT_LT(status->group_display()->GetSize().y, tall);
  EXPECT_EQ(status->group_display()->GetRect(), rect_of(expected().group_display));

  // clear empties the member list, and after a tick the panel is hidden.
  status->clear();
  tick();
  EXPECT_FALSE(status->group_display()->IsShown());
  EXPECT_EQ(status->group_display()->members().size(), 0u);
  // The column stays as the setting asks; the main display keeps its tile.
  EXPECT_EQ(window->main_display()->GetRect(), rect_of(expected().main_display));
}

TEST_F(main_window_status_test, in_the_embedded_layout_the_group_sits_over_the_main_display) {
  // In the embedded layout the group tile is relative to the main display, so its offset is added
  // to the main display's origin below. The height is not compared.
  config().set_current_layout(kesl_layout::embedded);
  status->parse(three_members, sizeof three_members - 1);
  tick();
  const kesl_layout::result tiles = expected();
  ASSERT_TRUE(tiles.embedded_group_display.shown);
  const wxRect main = window->main_display()->GetRect();
  const wxRect group = status->group_display()->GetRect();
  // For example, a main display at x 200 with a tile x of 10 puts the panel at 210.
  EXPECT_EQ(group.x, main.x + tiles.embedded_group_display.r.x);
  EXPECT_EQ(group.y, main.y + tiles.embedded_group_display.r.y);
  EXPECT_EQ(group.width, tiles.embedded_group_display.r.width);
  EXPECT_TRUE(status->group_display()->IsShown());
  // The panel's style is switched to the in-display placement as well as being moved.
  EXPECT_EQ(status->group_display()->style().placement, KESL_GROUP_IN_DISPLAY);
}

TEST_F(main_window_status_test, control_shift_keys_switch_the_group_and_the_status_display_parts) {
  status->parse(three_members, sizeof three_members - 1);
  tick();
  ASSERT_TRUE(status->group_display()->IsShown());
  // Control+Shift+2 flips the group status display setting to 0 and hides the panel; a second
  // press shows it again.
  control_shift_digit(2);
  tick();
  EXPECT_EQ(config().get_group_status_display(), 0);
  EXPECT_FALSE(status->group_display()->IsShown());
  control_shift_digit(2);
  tick();
  EXPECT_TRUE(status->group_display()->IsShown());

  // Each row pairs a digit with a pointer to the bool member of the parts that it toggles, so one
  // loop checks 3 for points, 4 for enemy and 5 for experience.
  struct case_row {
    int digit;
    bool kesl_status_display_parts::*part;
  };
  for (const case_row& row : {case_row{3, &kesl_status_display_parts::points},
                              case_row{4, &kesl_status_display_parts::enemy},
                              case_row{5, &kesl_status_display_parts::experience}}) {
    SCOPED_TRACE(row.digit);
    // Read before the key press, so the expectation is a flip whatever the starting value.
    const bool before = status->status_display()->parts().*row.part;
    control_shift_digit(row.digit);
    tick();
    EXPECT_EQ(status->status_display()->parts().*row.part, !before);
    // The layout is recomputed after each flip, because whether the tile is shown depends on which
    // parts are on.
    const kesl_layout::tile tile = expected().status_display;
    if (tile.shown)
      EXPECT_EQ(status->status_display()->GetRect(), rect_of(tile));
    else
      EXPECT_FALSE(status->status_display()->IsShown());  // no part left: no room, no widget
  }
}

TEST_F(main_window_status_test, the_lock_icon_follows_the_scrollback_and_a_click_on_it_releases_it) {
  // Locking scrollback has to be enabled, and the bar shown, before the lock icon can follow
  // anything.
  config().set_locking_scrollback_enable(1);
  status->show_status_bar(true);
  tick();
  // 300 lines are more than the display shows, so scrolling up 5 leaves it off the bottom and no
  // longer following.
  for (int i = 0; i < 300; i++) window->main_display()->display_text("a line of text\n");
  window->main_display()->refresh();
  window->main_display()->scroll_up(5);
  ASSERT_FALSE(window->main_display()->is_following());
  // Moving off the bottom alone sets the bar's scroll_locked state; no tick is needed.
  EXPECT_TRUE(status->status_bar()->state().scroll_locked);

  const kesl_status_bar_layout& layout = status->status_bar()->layout();
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  // The press lands 3 pixels right of the lock icon's left edge, inside the icon, at y 10.
  // m_leftDown is set as it would be for a real press.
  press.SetPosition(wxPoint(layout.lock_x + 3, 10));
  press.m_leftDown = true;
  // Processing the press on the bar returns the main display to following and clears the lock
  // state.
  status->status_bar()->ProcessWindowEvent(press);
  EXPECT_TRUE(window->main_display()->is_following());
  EXPECT_FALSE(status->status_bar()->state().scroll_locked);
}

}  // namespace
