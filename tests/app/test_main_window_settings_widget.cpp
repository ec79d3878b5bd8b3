// Preferences reach the screen at once (run under xvfb-run): whatever changes
// a setting (a key, a "//" command, a character's settings selected at
// login), the real main window's widgets follow it.

#include <gtest/gtest.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <string>

#include "app/wx/kesl_mw.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/startup_sequence.h"
#include "config/tessel_config.h"
#include "display/ansi_palette.h"
#include "display/command_keys.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"
#include "widgets/themes.h"
#include "widgets/wx/font.h"

#include "main_window_fixture.h"
#include "support/wx_test_environment.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new wx_test_environment([] { return new kesl_wx; }, false, startup_register_png_decoder));

// Extends the shared main-window fixture with readings of the main display's text model; the
// window, config(), tick() and control_key come from main_window_test.
class main_window_settings_test : public main_window_test {
 protected:
  kesl_text_model& display_model() { return window->main_display()->model(); }
  // Rows that one long line takes in the main display.
  size_t rows_of_long_line() {
    // Clearing first makes the count depend only on the one 600-character line, so calls under the
    // same font and wrap setting give equal results.
    window->main_display()->clear_all();
    window->main_display()->display_text(std::string(600, 'x').c_str());
    return display_model().row_count();
  }
};

TEST_F(main_window_settings_test, control_plus_and_minus_resize_the_text_font_and_the_display_rewraps) {
  const int size = config().active().font_size();
  ASSERT_EQ(kesl_text_font().GetPointSize(), size);
  const size_t rows = rows_of_long_line();
  const int visible = display_model().visible_rows();

  // Each Control-= raises the stored size by one, so a size of 10 becomes 14 and the live text
  // font follows.
  for (int i = 0; i < 4; i++) control_key('=');
  EXPECT_EQ(config().active().font_size(), size + 4);
  EXPECT_EQ(kesl_text_font().GetPointSize(), size + 4);
  EXPECT_GT(display_model().row_count(), rows);  // wider glyphs: the same line takes more rows
  EXPECT_LT(display_model().visible_rows(), visible);

  // Equal row and visible counts after four Control-minus presses show that the display rewraps
  // back, not only that the font shrank.
  for (int i = 0; i < 4; i++) control_key('-');
  EXPECT_EQ(kesl_text_font().GetPointSize(), size);
  EXPECT_EQ(display_model().row_count(), rows);
  EXPECT_EQ(display_model().visible_rows(), visible);
}

// The input line's height changes only when the window tiles again, hence tick() after the keys:
// one Control-Shift-] adds 12, then two Control-Shift-[ take 24 away, leaving the start height
// minus 12.
TEST_F(main_window_settings_test, control_shift_brackets_resize_the_input_window_at_the_next_tick) {
  const int height = window->input_window()->GetSize().GetHeight();
  ASSERT_EQ(height, config().get_input_height());
  control_key(']', true);
  tick();
  EXPECT_EQ(window->input_window()->GetSize().GetHeight(), height + 12);
  control_key('[', true);
  control_key('[', true);
  tick();
  EXPECT_EQ(window->input_window()->GetSize().GetHeight(), height - 12);
}

TEST_F(main_window_settings_test, the_linewrap_command_switches_wrapping_in_the_display) {
  ASSERT_TRUE(display_model().line_wrap());
  window->process_command("//linewrap", false);
  EXPECT_FALSE(display_model().line_wrap());
  // With wrapping off, the 600-character line stays on one row.
  EXPECT_EQ(rows_of_long_line(), 1u);
  window->process_command("//linewrap", false);
  EXPECT_TRUE(display_model().line_wrap());
  EXPECT_GT(rows_of_long_line(), 1u);
}

// Each setter is checked right after it runs, with no tick; setting the background style keeps the
// chosen background code.
TEST_F(main_window_settings_test, colour_themes_and_the_palette_change_at_once) {
  config().set_current_background_theme(60);
  EXPECT_EQ(kesl_current_background_theme().code, 60);
  config().set_theme_bg_setting(5);
  EXPECT_EQ(kesl_current_background_theme().code, 60);
  EXPECT_EQ(kesl_current_background_theme().style, 5);
  config().set_current_theme(80);
  EXPECT_EQ(kesl_current_button_theme().code, 80);
  config().set_font_colors_setting(2);
  EXPECT_EQ(kesl_ansi_current_palette_setting(), 2);
  config().set_font_colors_setting(0);
  EXPECT_EQ(kesl_ansi_current_palette_setting(), 0);
}

TEST_F(main_window_settings_test, a_character_selected_at_login_brings_its_font_and_themes) {
  character_config* record = config().get_or_load("Settingstester");
  ASSERT_NE(record, nullptr);
  record->set_font_from("Monospace", config().active().font_size() + 3);
  record->set(kesl_config_key::current_background_theme, 70);
  record->set(kesl_config_key::input_height, 60);

  // Selecting the record makes its settings active: the font and background theme apply at once,
  // but the input height of 60 reaches the input line only after the next tick.
  config().select_character_config("Settingstester");
  EXPECT_EQ(kesl_text_font().GetPointSize(), config().active().font_size());
  EXPECT_EQ(std::string(kesl_text_font().GetFaceName().utf8_str()), "Monospace");
  EXPECT_EQ(kesl_current_background_theme().code, 70);
  tick();
  EXPECT_EQ(window->input_window()->GetSize().GetHeight(), 60);
}

}  // namespace
