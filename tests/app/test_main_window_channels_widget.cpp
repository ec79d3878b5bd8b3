// The main window's channel window under a real toolkit (run under
// xvfb-run): it is the channel port of the session and the commands, its
// tabs take part in the session's received-text flags, it takes its tile
// from the window layout, its settings ask for a layout, and a button theme
// change repaints its tabs in the new colours.

#include <gtest/gtest.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <string>

#include "app/window_layout.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/mw_channels.h"
#include "app/wx/mw_session_ports.h"
#include "app/wx/startup_sequence.h"
#include "config/tessel_config.h"
#include "display/wx/channel_window.h"
#include "widgets/themes.h"

#include "main_window_fixture.h"
#include "support/wx_test_environment.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new wx_test_environment([] { return new kesl_wx; }, false, startup_register_png_decoder));

class main_window_channels_test : public main_window_test {
 protected:
  void SetUp() override {
    main_window_test::SetUp();
    channels = window->channels();
  }

  void say(const std::string& channel, const std::string& text) {
    channels->tilde_text(channel, text.data(), text.size());
  }
  kesl_channel_display* display_of(const char* name) const {
    kesl_channel_window_panel* panel = channels->window().find_channel(name);
    return panel ? panel->display() : nullptr;
  }
  // The layout as it is once a character plays.
  kesl_layout::result logged_in_layout() const {
    kesl_layout::input in = window->layout_input();
    in.session_state = 2;
    return kesl_layout::layout(in);
  }

  kesl_mw_channels* channels = nullptr;
};

TEST_F(main_window_channels_test, the_commands_reach_the_tabs_through_the_same_port) {
  ASSERT_NE(channels, nullptr);
  ASSERT_NE(window->command_ports(), nullptr);
  EXPECT_EQ(window->command_ports()->channels, channels);

  say("chat", "\n~Rhello");
  ASSERT_EQ(channels->window().tabs().size(), 2u);  // "(all)" and "chat"
  EXPECT_TRUE(channels->following());
  display_of("(all)")->lock_scroll();
  EXPECT_FALSE(channels->following());
  channels->follow_end();
  EXPECT_TRUE(channels->following());

  window->process_command("//cclear", false);
  EXPECT_TRUE(channels->window().tabs().empty());
  EXPECT_EQ(channels->window().opened_panel(), channels->window().placeholder());
  say("chat", "again");
  EXPECT_EQ(channels->window().tabs().size(), 2u);
}

TEST_F(main_window_channels_test, the_tabs_take_part_in_the_received_text_flags) {
  kesl_mw_session_ports ports(*window, *window->main_display(), *window->input_window());
  ports.use_channels(*channels);
  EXPECT_EQ(ports.ports().channels, channels);

  say("chat", "hello");
  ASSERT_NE(display_of("chat"), nullptr);
  EXPECT_TRUE(display_of("chat")->text_received());
  EXPECT_TRUE(display_of("(all)")->text_received());
  ports.ports().displays->clear_text_received_flags();
  EXPECT_FALSE(display_of("chat")->text_received());
  EXPECT_FALSE(display_of("(all)")->text_received());
}

TEST_F(main_window_channels_test, it_shows_in_its_tile_only_while_the_layout_gives_it_one) {
  config().set_channel_window_enable(1);
  const kesl_layout::result tiles = logged_in_layout();
  ASSERT_TRUE(tiles.channel_window.shown);
  channels->apply_layout(tiles);
  const kesl_channel_window& tabs = channels->window();
  EXPECT_TRUE(tabs.visible());
  const kesl_layout::rect& r = tiles.channel_window.r;
  EXPECT_EQ(tabs.rect().x, r.x);
  EXPECT_EQ(tabs.rect().y, r.y);
  EXPECT_EQ(tabs.rect().width, r.width);
  EXPECT_EQ(tabs.rect().height, r.height);
  // The panel area fills the tile below the tab bar, down to the main display.
  const wxRect area = tabs.panel_area()->GetRect();
  EXPECT_TRUE(tabs.panel_area()->IsShown());
  EXPECT_EQ(area.GetBottom(), r.y + r.height - 1);
  EXPECT_EQ(area.GetBottom() + 1, tiles.main_display.r.y);

  // Before a character plays the window's own layout gives it no tile.
  window->layout_now();
  EXPECT_FALSE(tabs.visible());
  EXPECT_FALSE(tabs.panel_area()->IsShown());
  EXPECT_FALSE(tabs.placeholder()->tab_button()->IsShown());
}

TEST_F(main_window_channels_test, its_settings_ask_for_a_layout) {
  struct row {
    const char* name;
    void (TesselConfig::*set)(int);
    int value;
  };
  const row rows[] = {
      {"switched on", &TesselConfig::set_channel_window_enable, 1},
      {"higher", &TesselConfig::set_channel_window_height, 40},
      {"switched off", &TesselConfig::set_channel_window_enable, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    window->layout_now();
    tick();  // a pending layout runs and is done
    ASSERT_FALSE(window->relayout_pending());
    (config().*r.set)(r.value);
    EXPECT_TRUE(window->relayout_pending());
  }
}

TEST_F(main_window_channels_test, a_button_theme_change_repaints_the_tabs_in_its_colours) {
  config().set_channel_window_enable(1);
  channels->apply_layout(logged_in_layout());
  say("chat", "hello");
  kesl_tabbed_window_tab_button* tab = channels->window().find_channel("(all)")->tab_button();
  ASSERT_NE(tab, nullptr);
  for (int code : {2, 60, 90}) {  // red, green, grey
    SCOPED_TRACE(code);
    config().set_current_theme(code);
    const kesl_button_theme* theme = kesl_find_button_theme(code);
    ASSERT_NE(theme, nullptr);
    // The current tab's picture: its fill below the label, left of the page-move button.
    const kesl_bitmap& picture = tab->picture(KESL_PICTURE_NORMAL);
    const kesl_color fill = theme->colors[1];
    const kesl_pixel p = picture.GetPixel(4, picture.GetHeight() - 1);
    EXPECT_EQ(p.r, fill.r);
    EXPECT_EQ(p.g, fill.g);
    EXPECT_EQ(p.b, fill.b);
  }
}

}  // namespace
