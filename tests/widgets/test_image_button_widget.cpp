// Image buttons and label buttons as windows: a push button clicks once when
// pressed, whatever happens after; a toggle button flips on any button; a
// disabled one ignores the mouse; the picture follows state and pointer, and
// the pictures follow label, size, light and theme.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <vector>

#include "pixel_picture.h"
#include "synthetic_font.h"
#include "widgets/themes.h"
#include "widgets/wx/image_button.h"
#include "wx_environment.h"

namespace {

// Builds a mouse event at (x, y) and hands it straight to the window's handlers, with no real
// pointer involved.
void mouse(wxWindow* window, wxEventType type, int x = 5, int y = 5) {
  wxMouseEvent event(type);
  event.SetEventObject(window);
  event.m_x = x;
  event.m_y = y;
  window->ProcessWindowEvent(event);
}

class image_button_test : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "image button test", wxDefaultPosition, wxSize(300, 200));
    // Button events travel up to the frame, so every click is recorded here by its window id.
    frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
    frame->Show();
    // The id 4711 lets the checks tell this button's clicks from any other event.
    button = new kesl_button(frame, 4711);
    button->set_font(&font);
    button->set_rect(10, 10, 60, 20);
    button->set_label("Go");
  }
  void TearDown() override {
    set_button_theme_color(KESL_THEME_GREY);
    frame->Destroy();
    drain_events();
  }
  // The picture the button shows now, as its back buffer holds it.
  kesl_bitmap shown() {
    kesl_bitmap b(60, 20);
    button->render(b);
    return b;
  }
  static const kesl_button_theme& theme() { return kesl_current_button_theme(); }

  wxFrame* frame = nullptr;
  kesl_button* button = nullptr;
  std::vector<int> clicks;
  // Windows may outlive a test by a moment; the font lives for the run.
  static inline const kesl_glyph_table font = synthetic_font();
};

TEST_F(image_button_test, a_push_button_clicks_once_at_the_press_and_lets_go_on_leaving) {
  mouse(button, wxEVT_ENTER_WINDOW);
  EXPECT_TRUE(button->hover());
  EXPECT_EQ(color_at(shown(), 5, 5), theme().colors[4]) << "hover fill";
  // A push button sends its click on the press itself, not on the release.
  mouse(button, wxEVT_LEFT_DOWN);
  EXPECT_EQ(clicks, std::vector<int>{4711}) << "sent at the press, up through the parents";
  EXPECT_EQ(button->state(), KESL_BUTTON_PRESSED);
  EXPECT_EQ(color_at(shown(), 5, 5), theme().colors[12]);
  // While pressed and hovered, the fill is colour 12 and the frame line at the top is colour 11.
  EXPECT_EQ(color_at(shown(), 10, 0), theme().colors[11]) << "pressed-hover frame";
  // Leaving the window cancels both the press and the hover, so the release outside has nothing to
  // complete.
  mouse(button, wxEVT_LEAVE_WINDOW, 100, 5);
  EXPECT_EQ(button->state(), KESL_BUTTON_NORMAL);
  EXPECT_FALSE(button->hover());
  EXPECT_EQ(color_at(shown(), 5, 5), theme().colors[1]) << "normal again on leaving";
  mouse(button, wxEVT_LEFT_UP, 100, 5);
  EXPECT_EQ(clicks.size(), 1u) << "the release outside sends nothing";
  EXPECT_EQ(button->state(), KESL_BUTTON_NORMAL);
  mouse(button, wxEVT_RIGHT_DOWN);
  EXPECT_EQ(clicks.size(), 1u) << "a push button answers the left button only";
}

TEST_F(image_button_test, a_toggle_button_flips_on_any_press) {
  button->set_toggle(true);
  // The pictures are rebuilt after switching to toggle, so the toggled-on fill, colour 14, is
  // there to show.
  button->rebuild_images();
  mouse(button, wxEVT_RIGHT_DOWN);
  EXPECT_EQ(button->state(), KESL_BUTTON_PRESSED);
  EXPECT_EQ(color_at(shown(), 5, 5), theme().colors[14]) << "toggled-on fill";
  mouse(button, wxEVT_RIGHT_UP);
  EXPECT_EQ(button->state(), KESL_BUTTON_PRESSED) << "stays on after the release";
  mouse(button, wxEVT_MIDDLE_DOWN);
  // The middle press flips it off again and the left press below flips it on; every one of the
  // three presses sent a click.
  EXPECT_EQ(button->state(), KESL_BUTTON_NORMAL);
  mouse(button, wxEVT_LEFT_DOWN);
  EXPECT_EQ(clicks.size(), 3u);
  mouse(button, wxEVT_LEAVE_WINDOW);
  EXPECT_EQ(button->state(), KESL_BUTTON_PRESSED) << "leaving does not release a toggle";
}

TEST_F(image_button_test, a_disabled_button_ignores_the_mouse_and_shows_no_hover) {
  mouse(button, wxEVT_ENTER_WINDOW);
  // Disabling a button that is under the pointer clears its hover at once.
  button->set_enabled(false);
  EXPECT_FALSE(button->hover());
  // No enter, press or release reaches a disabled button: no click, no hover, and the disabled
  // fill, colour 19, stays.
  for (wxEventType type : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_LEFT_UP}) mouse(button, type);
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(button->hover());
  EXPECT_EQ(button->state(), KESL_BUTTON_DISABLED);
  EXPECT_EQ(color_at(shown(), 5, 5), theme().colors[19]);
  button->set_enabled(true);
  // Once enabled again, the button answers the very next press.
  mouse(button, wxEVT_LEFT_DOWN);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(image_button_test, showing_forgets_the_pointer_and_given_pictures_are_shown) {
  mouse(button, wxEVT_ENTER_WINDOW);
  // Hiding a button forgets the pointer, so it does not come back hovered when shown.
  button->Hide();
  EXPECT_FALSE(button->hover());
  button->Show();

  kesl_image_button plain(frame);
  kesl_bitmap red(20, 20), blue(20, 20);
  red.Clear({255, 0, 0});
  blue.Clear({0, 0, 255});
  plain.set_normal_picture(red);
  // A pressed-hover picture alone does not count as hover pictures; only a normal-hover picture
  // switches hover on.
  plain.set_pressed_hover_picture(blue);
  mouse(&plain, wxEVT_ENTER_WINDOW);
  kesl_bitmap b(20, 20);
  plain.render(b);
  EXPECT_EQ(color_at(b, 3, 3), (kesl_color{255, 0, 0})) << "no hover pictures: normal even under the pointer";
  EXPECT_FALSE(plain.has_hover_pictures());
  plain.set_normal_hover_picture(blue);
  EXPECT_TRUE(plain.has_hover_pictures());
  plain.render(b);
  EXPECT_EQ(color_at(b, 3, 3), (kesl_color{0, 0, 255}));
}

TEST_F(image_button_test, pictures_follow_size_light_label_and_theme) {
  EXPECT_EQ(button->picture(KESL_PICTURE_NORMAL).GetSize(), (kesl_size{60, 20}));
  // Changing the size rebuilds the pictures at the new size.
  button->set_size(30, 12);
  EXPECT_EQ(button->picture(KESL_PICTURE_NORMAL).GetSize(), (kesl_size{30, 12}));
  button->set_size(60, 20);
  button->set_lit(false);
  // An unlit button uses fill colour 6.
  EXPECT_EQ(color_at(shown(), 5, 5), theme().colors[6]);
  button->set_lit(true);

  button->set_label("WWWWWWWWWW");  // 80 pixels in 60: seven characters fit in 58
  const std::vector<std::string> rows = picture(shown(), {{{254, 254, 254}, '#'}});
  EXPECT_EQ(rows[10].find_first_of('#'), 2u);
  // Seven 8-pixel W's are 56 pixels; centred in 60 they run from (60 - 56) / 2 = 2 to 2 + 56 - 1 =
  // 57.
  EXPECT_EQ(rows[10].find_last_of('#'), 57u) << "cut to the prefix that fits, centred";
  button->set_label(std::string(500, 'x').c_str());
  EXPECT_EQ(button->label().size(), kesl_button::max_label);
  // A null label counts as an empty one.
  button->set_label(nullptr);
  EXPECT_EQ(button->label(), "");

  set_button_theme_color(KESL_THEME_RED);  // the broadcast rebuilds every button
  const kesl_color red_fill = kesl_find_button_theme(KESL_THEME_RED)->colors[1];
  ASSERT_NE(red_fill, kesl_find_button_theme(KESL_THEME_GREY)->colors[1]);
  // The first paint_now may come before the window has painted; after the wait, the second one
  // brings the back buffer up to date with the red theme.
  button->paint_now();
  ASSERT_TRUE(run_events_until([&] { return button->painted_once(); }));
  button->paint_now();
  EXPECT_EQ(color_at(button->back_buffer(), 5, 5), red_fill) << "repainted in the new fill";
}

}  // namespace
