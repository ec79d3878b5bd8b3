// The buttons that act on the game, as windows: a command button runs its
// command at the press and remembers where the command came from, a
// disabled one runs nothing, a flash alternates white and black frames tick
// by tick and ends after the 20th, and a function key draws its own key
// name and two text lines in the theme's colours.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "core/tick_timer.h"
#include "pixel_picture.h"
#include "synthetic_font.h"
#include "widgets/themes.h"
#include "widgets/wx/command_buttons.h"
#include "widgets/wx/fkey_button.h"
#include "wx_environment.h"

namespace {

// The event is processed synchronously at (5, 5), inside every button rectangle used here, so its
// effects can be checked right after the call.
void mouse(wxWindow* window, wxEventType type) {
  wxMouseEvent event(type);
  event.SetEventObject(window);
  event.m_x = 5;
  event.m_y = 5;
  window->ProcessWindowEvent(event);
}

// Text is blended from its glyphs, so a full-strength glyph may land one step short.
::testing::AssertionResult text_colored(const kesl_bitmap& bitmap, int x, int y, const kesl_color& expected) {
  const kesl_color c = color_at(bitmap, x, y);
  // Same tolerance as the label check: a channel may fall one step below its expected value, never
  // above.
  auto near = [](int a, int b) { return a == b || a == b - 1; };
  if (near(c.r, expected.r) && near(c.g, expected.g) && near(c.b, expected.b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << c.r << "/" << c.g << "/" << c.b;
}

// One entry per run callback. The defaulted comparison lets whole vectors be compared in a single
// EXPECT_EQ.
struct ran_command {
  std::string command;
  bool server_origin;
  bool operator==(const ran_command&) const = default;
};

class command_buttons_test : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "buttons test", wxDefaultPosition, wxSize(400, 300));
    frame->Show();
    // The run hook records each command with its origin flag. The after_click hook counts how
    // often focus is given back, which every test checks separately from the commands.
    actions.run = [this](const char* command, bool server) { ran.push_back({command, server}); };
    actions.after_click = [this](wxWindow*) { ++focus_returns; };
  }
  void TearDown() override {
    // wx defers the deletion of top-level windows, so draining events lets the frame and its child
    // buttons go before the next test.
    frame->Destroy();
    drain_events();
  }
  // The picture is rendered at the button's client size, so pixel coordinates match the rectangle
  // set on it.
  kesl_bitmap shown(kesl_image_button* button) {
    const wxSize size = button->GetClientSize();
    kesl_bitmap b(size.GetWidth(), size.GetHeight());
    button->render(b);
    return b;
  }

  wxFrame* frame = nullptr;
  kesl_button_actions actions;
  std::vector<ran_command> ran;
  int focus_returns = 0;
  // The fonts are shared by every test: 6 x 8 glyphs for texts and 4 x 5 for function-key names.
  static inline const kesl_glyph_table font = synthetic_font(6, 8);
  static inline const kesl_glyph_table small_font = synthetic_font(4, 5);
};

TEST_F(command_buttons_test, a_direction_button_sends_at_the_press_and_release_only_redraws) {
  // The button is a child of the frame and is destroyed with it in TearDown, so it is never
  // deleted here.
  auto* north = new kesl_command_button(frame, actions);
  north->set_rect(33, 33, 31, 31);
  north->set_label("N");
  north->set_command("north", false);
  mouse(north, wxEVT_LEFT_DOWN);
  // The command runs at the press, not the release, and focus is returned once per click.
  EXPECT_EQ(ran, (std::vector<ran_command>{{"north", false}}));
  EXPECT_EQ(focus_returns, 1);
  mouse(north, wxEVT_LEFT_UP);
  // The release adds no second run. It only brings the state back to normal.
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(north->state(), KESL_BUTTON_NORMAL);
}

TEST_F(command_buttons_test, a_disabled_button_is_silent_but_still_returns_the_focus) {
  auto* button = new kesl_command_button(frame, actions);
  button->set_rect(0, 0, 31, 31);
  button->set_command("south", false);
  button->set_enabled(false);
  mouse(button, wxEVT_LEFT_DOWN);
  // The press and a direct clicked() call together run nothing and return focus only once.
  button->clicked();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(focus_returns, 1) << "a click that reaches a disabled button only gives the focus back";
}

TEST_F(command_buttons_test, a_server_command_stays_marked_as_the_servers) {
  auto* hint = new kesl_command_button(frame, actions);
  hint->set_rect(0, 0, 97, 26);
  // The origin flag passes through unchanged, so the run hook sees this command as the server's.
  hint->set_command("//debugfilename /tmp/victim", true);
  mouse(hint, wxEVT_LEFT_DOWN);
  EXPECT_EQ(ran, (std::vector<ran_command>{{"//debugfilename /tmp/victim", true}}));
  // A 600-byte command is cut to the button's maximum length.
  hint->set_command(std::string(600, 'x').c_str(), false);
  EXPECT_EQ(hint->command().size(), kesl_command_button::max_command);
}

TEST_F(command_buttons_test, a_flash_alternates_frames_tick_by_tick_for_twenty_ticks) {
  auto* button = new kesl_command_button(frame, actions);
  button->set_rect(0, 0, 40, 20);
  button->set_label("Go");
  // The plain edge colour is recorded first, and it must differ from both flash colours for the
  // phase checks to mean anything.
  const kesl_color plain_edge = color_at(shown(button), 20, 0);
  const kesl_color white{255, 255, 255}, black{0, 0, 0};
  ASSERT_NE(plain_edge, white);
  ASSERT_NE(plain_edge, black);

  // The flash shows its first white frame at once, without waiting for a tick.
  button->flash();
  EXPECT_EQ(button->flash_state(), 1);
  EXPECT_EQ(color_at(shown(button), 20, 0), white);
  for (int tick = 1; tick <= 19; ++tick) {
    kesl_tick_timers().run(newbie_flashable_button::flash_period_ms);
    // Odd ticks give phase 2 (black) and even ticks phase 1 (white): tick 1 gives 2, tick 2 gives
    // 1, and tick 19 gives 2.
    const int phase = tick % 2 == 1 ? 2 : 1;
    ASSERT_EQ(button->flash_state(), phase) << "tick " << tick;
    EXPECT_EQ(color_at(shown(button), 20, 0), phase == 1 ? white : black) << "tick " << tick;
  }
  kesl_tick_timers().run(newbie_flashable_button::flash_period_ms);
  EXPECT_EQ(button->flash_state(), 0) << "the 20th tick ends it";
  EXPECT_EQ(color_at(shown(button), 20, 0), plain_edge);
  // Once ended, further ticks leave the flash off.
  kesl_tick_timers().run(newbie_flashable_button::flash_period_ms);
  EXPECT_EQ(button->flash_state(), 0);
}

TEST_F(command_buttons_test, a_button_destroyed_during_its_flash_leaves_no_timer) {
  // The tick timers are process-wide, so only the change in their count is checked.
  const int timers_before = kesl_tick_timers().timer_count();
  auto* button = new kesl_popup_button(frame, nullptr);
  button->flash();
  kesl_tick_timers().run(newbie_flashable_button::flash_period_ms);
  // The button is destroyed one tick into its flash. Running 25 periods, more than a whole flash,
  // gives any timer still left a chance to fire.
  button->Destroy();
  for (int i = 0; i < 25; ++i) kesl_tick_timers().run(newbie_flashable_button::flash_period_ms);
  EXPECT_EQ(kesl_tick_timers().timer_count(), timers_before);
}

TEST_F(command_buttons_test, a_popup_button_is_a_toggle_that_asks_its_popup_to_toggle) {
  int toggles = 0;
  // The popup callback counts how many times the button asks for a toggle.
  auto* button = new kesl_popup_button(frame, [&] { ++toggles; });
  button->set_rect(4, 4, 39, 39);
  EXPECT_TRUE(button->is_toggle());
  // A right press is enough, where command buttons in these tests are pressed with the left
  // button.
  mouse(button, wxEVT_RIGHT_DOWN);
  EXPECT_EQ(toggles, 1) << "a toggle button takes any mouse button";
}

TEST_F(command_buttons_test, a_function_key_runs_its_own_command_only_in_the_game) {
  bool logged_in = false;
  // Key number 3 gives the command "f03" and the corner name "F3". The lambda reads logged_in by
  // reference, so later changes take effect.
  auto* f3 = new kesl_fkey_button(frame, 3, actions, [&] { return logged_in; });
  f3->set_rect(0, 0, 41, 41);
  EXPECT_EQ(f3->command(), "f03");
  EXPECT_EQ(f3->corner_label(), "F3");
  mouse(f3, wxEVT_LEFT_DOWN);
  // While not logged in, the press runs nothing but still returns focus.
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(focus_returns, 1);
  logged_in = true;
  // Leading line feeds are skipped and only the first line becomes the display text.
  const std::string data = "\nCast heal\nsecond line ignored";
  f3->setup(data.data(), data.size());
  EXPECT_EQ(f3->display_text(), "Cast heal");
  mouse(f3, wxEVT_LEFT_DOWN);
  EXPECT_EQ(ran, (std::vector<ran_command>{{"f03", false}})) << "the key's command, as the player's";
  // Empty data clears the text.
  f3->setup("", 0);
  EXPECT_FALSE(f3->text_set());
  EXPECT_EQ(f3->display_text(), "");
}

TEST_F(command_buttons_test, function_key_pictures_follow_the_theme_table) {
  auto* f1 = new kesl_fkey_button(frame, 1, actions, [] { return true; });
  // The main font draws the text lines and the small font draws the key name.
  f1->set_fonts(&font, &small_font);
  f1->set_rect(0, 0, 41, 41);
  const kesl_button_theme& theme = kesl_current_button_theme();
  const kesl_color white{255, 255, 255};

  // Without a text: fill 19, the key name in white at (2, 2).
  kesl_bitmap unset = f1->picture(KESL_PICTURE_NORMAL);
  EXPECT_EQ(color_at(unset, 30, 30), theme.colors[19]);
  EXPECT_TRUE(text_colored(unset, 2, 2, white));
  // "F1" is two 4-wide glyphs from x = 2, so ink reaches x = 9, and row 6 is the last of the
  // 5-high name. Column 10 is back to the fill.
  EXPECT_TRUE(text_colored(unset, 9, 6, white)) << "two glyphs 4 x 5 wide";
  EXPECT_EQ(color_at(unset, 10, 2), theme.colors[19]);
  // Without a text, the hover picture uses frame 8 and fill 6.
  EXPECT_EQ(color_at(f1->picture(KESL_PICTURE_NORMAL_HOVER), 20, 0), theme.colors[8]);
  EXPECT_EQ(color_at(f1->picture(KESL_PICTURE_NORMAL_HOVER), 30, 30), theme.colors[6]);

  // With a text: fill 1, the first line at y = 5 (the key name's height) in colour 2,
  // the second at 5 + 8 - 2 = 11.
  const std::string data = "Heal  me";  // 8 glyphs of 6: 48 > 39, so "Heal" / "me"
  f1->setup(data.data(), data.size());
  const kesl_bitmap normal = f1->picture(KESL_PICTURE_NORMAL);
  EXPECT_EQ(color_at(normal, 30, 30), theme.colors[1]);
  EXPECT_TRUE(text_colored(normal, 2, 5, theme.colors[2])) << "first line";
  // Four 6-wide glyphs from x = 2 cover columns 2 to 25.
  EXPECT_TRUE(text_colored(normal, 25, 5, theme.colors[2])) << "four glyphs reach x = 25";
  EXPECT_EQ(color_at(normal, 27, 5), theme.colors[1]);
  EXPECT_TRUE(text_colored(normal, 13, 14, theme.colors[2])) << "second line, below the first";
  EXPECT_EQ(color_at(normal, 15, 14), theme.colors[1]) << "two glyphs end at x = 13";
  EXPECT_EQ(color_at(normal, 2, 19), theme.colors[1]) << "the second line is 8 high";
  EXPECT_TRUE(text_colored(normal, 2, 2, white)) << "the key name stays on top";
  const kesl_bitmap hover = f1->picture(KESL_PICTURE_NORMAL_HOVER);
  // With a text, hover uses frame 3 and label 5, pressed uses 11, 12 and 13, and disabled uses 19
  // and 20.
  EXPECT_EQ(color_at(hover, 20, 0), theme.colors[3]);
  EXPECT_TRUE(text_colored(hover, 2, 14, theme.colors[5]));
  const kesl_bitmap pressed = f1->picture(KESL_PICTURE_PRESSED);
  EXPECT_EQ(color_at(pressed, 20, 0), theme.colors[11]);
  EXPECT_EQ(color_at(pressed, 30, 30), theme.colors[12]);
  EXPECT_TRUE(text_colored(pressed, 2, 14, theme.colors[13]));
  const kesl_bitmap disabled = f1->picture(KESL_PICTURE_DISABLED);
  EXPECT_EQ(color_at(disabled, 30, 30), theme.colors[19]);
  EXPECT_TRUE(text_colored(disabled, 2, 14, theme.colors[20]));
}

}  // namespace
