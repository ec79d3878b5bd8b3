// The status display, status bar and sky bar as windows: they keep their
// values, lay out on resize and font changes, paint into their back buffers,
// flash, follow the pointer with tooltips and unlock the scrollback on a
// click on the lock icon.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>

#include "core/random.h"
#include "core/tick_timer.h"
#include "pixel_picture.h"
#include "synthetic_font.h"
#include "widgets/status_painter.h"
#include "widgets/wx/font.h"
#include "widgets/wx/image_bitmap.h"
#include "widgets/wx/sky_bar.h"
#include "widgets/wx/status_bar.h"
#include "widgets/wx/status_display.h"
#include "wx_environment.h"

namespace {

// Sends a synthetic mouse event through the window's own handlers at once: a left-button press
// when left_down is set, otherwise a plain move.
void move_to(wxWindow* window, int x, int y, bool left_down = false) {
  wxMouseEvent event(left_down ? wxEVT_LEFT_DOWN : wxEVT_MOTION);
  event.SetEventObject(window);
  event.m_x = x;
  event.m_y = y;
  event.m_leftDown = left_down;
  window->ProcessWindowEvent(event);
}

class status_widgets_test : public ::testing::Test {
 protected:
  // Each test gets a fresh, shown 700 × 200 frame to parent its widgets. The frame owns them, so
  // most tests create widgets with new and never delete them.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "status widgets test", wxDefaultPosition, wxSize(700, 200));
    frame->Show();
  }
  void TearDown() override {
    // Destroy defers the frame's deletion to the event loop, so pending events are drained before
    // the next test starts.
    frame->Destroy();
    drain_events();
  }
  // Shows the window and waits for its first paint, then paints it once more
  // so the back buffer holds the current picture.
  static void painted(kesl_embedded_window* window) {
    ASSERT_TRUE(run_events_until([&] { return window->painted_once(); }));
    window->paint_now();
  }
  wxFrame* frame = nullptr;
  // The toolkit may destroy a test's windows only after the next test has
  // begun, so the font they point at lives for the whole run.
  static inline const kesl_glyph_table font = synthetic_font();
};

TEST_F(status_widgets_test, status_display_paints_its_points_and_repaints_only_on_change) {
  auto* display = new kesl_status_display(frame);
  display->set_font(&font);
  display->set_parts({true, true, true});
  display->set_rect(0, 0, 1000, 42);
  // set_points reports whether anything changed, so the identical second call returns false.
  EXPECT_TRUE(display->set_points(150, 300, 10, 10, 0, 10));
  EXPECT_FALSE(display->set_points(150, 300, 10, 10, 0, 10));
  painted(display);
  const kesl_status_layout& l = display->layout();
  const kesl_bitmap& b = display->back_buffer();
  const int g = l.bar_width;
  // Health 150 of 300 fills half the bar, and mana 10 of 10 fills it to the last column.
  EXPECT_EQ(color_at(b, l.hp_x + g / 2 - 1, l.points_bar_y + 2), kesl_hp_bar_colors.dark);
  EXPECT_EQ(color_at(b, l.hp_x + g / 2 + 1, l.points_bar_y + 2), (kesl_color{0, 0, 0}));
  EXPECT_EQ(color_at(b, l.mana_x + g - 1, l.points_bar_y + 2), kesl_mana_bar_colors.dark);

  // An empty name falls back to the no-enemy text, and the percent becomes -1 whatever was passed.
  display->set_enemy("", 50);
  EXPECT_EQ(display->values().enemy_name, "(no enemy)");
  EXPECT_EQ(display->values().enemy_hp_percent, -1);
  display->set_enemy("a training dummy", 40);
  EXPECT_EQ(display->values().enemy_name, "a training dummy");
  EXPECT_TRUE(display->set_experience("1000 250 0 40"));
  // The same experience values in another order sort to the same slots, so nothing changes.
  EXPECT_FALSE(display->set_experience("40 0 250 1000"));

  // reset hides the display and restores the default values, including the -1 of 1 health that
  // fills nothing.
  display->reset();
  EXPECT_FALSE(display->IsShown());
  EXPECT_EQ(display->values(), kesl_status_display_values{});
  EXPECT_EQ(display->values().hp, -1);
  EXPECT_EQ(display->values().max_hp, 1);
}

// The tooltip follows motion events alone, and a point outside every bar clears it to an empty
// string.
TEST_F(status_widgets_test, status_display_tooltip_follows_the_pointer) {
  auto* display = new kesl_status_display(frame);
  display->set_font(&font);
  display->set_parts({true, true, true});
  display->set_rect(0, 0, 1000, 42);
  const kesl_status_layout& l = display->layout();
  move_to(display, l.mana_x + 2, l.points_bar_y + 1);
  EXPECT_EQ(display->tooltip(), "Your current mana.");
  move_to(display, l.hp_x + 2, l.second_bar_y + 1);
  EXPECT_EQ(display->tooltip(), "Your current enemy's health.");
  move_to(display, 2, 2);
  EXPECT_EQ(display->tooltip(), "");
}

TEST_F(status_widgets_test, a_change_of_the_interface_font_lays_the_display_out_again) {
  auto* display = new kesl_status_display(frame);  // the shared interface font
  display->set_parts({true, true, false});
  display->set_rect(0, 0, 600, 21);
  const int before = display->layout().text_mode;
  // With no font of its own, the display must lay itself out again as soon as the interface font
  // size changes. At 30 only mode 3 fits in 600 pixels, and going back to 9 restores the earlier
  // mode.
  kesl_set_interface_font_size(30);
  const int after = display->layout().text_mode;
  kesl_set_interface_font_size(9);
  EXPECT_LT(before, 3);
  EXPECT_EQ(after, 3) << "large text leaves room for bars only";
  EXPECT_EQ(display->layout().text_mode, before);
}

TEST_F(status_widgets_test, a_flash_alternates_white_and_black_and_ends_plain) {
  auto* display = new kesl_status_display(frame);
  display->set_font(&font);
  display->set_edge_flags(KESL_EDGE_LEFT);
  display->set_rect(0, 0, 300, 21);
  painted(display);
  // Each timer period advances the flash one step. The 20 steps alternate states 1 and 2 and end
  // at 0, and a further period leaves it at 0. In state 1 the painted top row is white.
  display->start_flash();
  std::string states;
  for (int i = 0; i < kesl_status_display_base::flash_ticks; ++i) {
    kesl_tick_timers().run(kesl_status_display_base::flash_period_ms);
    states += std::to_string(display->flash_state());
    if (i == 0) {
      display->paint_now();
      EXPECT_EQ(color_at(display->back_buffer(), 150, 0), (kesl_color{255, 255, 255}));
    }
  }
  EXPECT_EQ(states, "12121212121212121210");
  kesl_tick_timers().run(kesl_status_display_base::flash_period_ms);
  EXPECT_EQ(display->flash_state(), 0);
}

TEST_F(status_widgets_test, a_flash_running_when_the_widget_goes_never_reaches_it) {
  // Each widget adds one tick timer when built and removes it when destroyed, even with a flash
  // running. The 25 further periods outlast the flash's 20 steps.
  const int timers = kesl_tick_timers().timer_count();
  auto* display = new kesl_status_display(frame);
  auto* bar = new kesl_status_bar(frame);
  EXPECT_EQ(kesl_tick_timers().timer_count(), timers + 2);
  display->start_flash();
  bar->start_flash();
  kesl_tick_timers().run(kesl_status_display_base::flash_period_ms);
  delete display;
  delete bar;
  for (int i = 0; i < 25; ++i) kesl_tick_timers().run(kesl_status_display_base::flash_period_ms);
  EXPECT_EQ(kesl_tick_timers().timer_count(), timers);
}

// An image without an alpha channel converts to opaque pixels. With one, each pixel's alpha is
// kept, also through a wxBitmap, and an empty image gives a bitmap that is not ok.
TEST(image_bitmap, toolkit_images_keep_their_colours_and_alpha) {
  wxImage image(2, 1);
  image.SetRGB(0, 0, 10, 20, 30);
  image.SetRGB(1, 0, 200, 100, 50);
  const kesl_bitmap opaque = kesl_bitmap_from_image(image);
  ASSERT_EQ(opaque.GetSize(), (kesl_size{2, 1}));
  EXPECT_EQ(opaque.GetPixel(0, 0), (kesl_pixel{10, 20, 30, 255}));
  image.SetAlpha();
  image.SetAlpha(1, 0, 128);
  image.SetAlpha(0, 0, 0);
  const kesl_bitmap icon = kesl_bitmap_from_image(wxBitmap(image));
  EXPECT_EQ(icon.GetPixel(1, 0), (kesl_pixel{200, 100, 50, 128}));
  EXPECT_EQ(icon.GetPixel(0, 0).a, 0);
  EXPECT_FALSE(kesl_bitmap_from_image(wxImage()).IsOk());
}

// After painting, the green 200 reads back as 199 and the blue 255 as 254, the 255 / 256 scaling
// of a fully opaque pixel.
kesl_status_bar_images solid_images() {
  kesl_status_bar_images images;
  images.scroll_lock.Create(21, 21);
  images.scroll_lock.Clear({0, 0, 255});
  for (kesl_bitmap& icon : images.icons) {
    icon.Create(17, 17);
    icon.Clear({0, 200, 0});
  }
  return images;
}

TEST_F(status_widgets_test, status_bar_shows_icons_ping_time_and_places_the_sky_bar) {
  auto* bar = new kesl_status_bar(frame, wxID_ANY, "status bar", wxDefaultPosition, wxDefaultSize, 7u);
  bar->set_font(&font);
  bar->set_images(solid_images());
  bar->set_rect(0, 0, 600, 21);
  // Only index 2 is on, so its slot at 2 + 36 shows the icon and the first slot stays black.
  const int icons[5] = {0, 0, 1, 0, 0};
  bar->set_icons(icons);
  bar->set_ping(123);
  // The flags and minute 700 describe a clear, visible noon sky, which the sky bar's tooltip and
  // its painted colour both reflect.
  bar->set_sky_and_time("12:00 pm", true, true, false, 700);
  painted(bar);
  const kesl_bitmap& b = bar->back_buffer();
  EXPECT_EQ(color_at(b, 2 + 36 + 8, 10), (kesl_color{0, 199, 0}));
  EXPECT_EQ(color_at(b, 2 + 8, 10), (kesl_color{0, 0, 0}));
  EXPECT_EQ(color_at(b, bar->layout().ping_left + 16 + 1, 6), (kesl_color{0, 254, 0}));
  EXPECT_EQ(bar->state().time_text, "12:00 pm");

  kesl_sky_bar* sky = bar->sky_bar();
  // The status bar places its sky bar over the layout's sky area.
  EXPECT_EQ(sky->GetRect(), wxRect(100, 1, bar->layout().sky_width, 19));
  EXPECT_EQ(sky->tooltip(), "The sky is clear.");
  painted(sky);
  EXPECT_EQ(color_at(sky->back_buffer(), 60, 2), (kesl_color{85, 170, 255}));

  move_to(bar, bar->layout().time_left + 1, 5);
  EXPECT_EQ(bar->tooltip(), "This is the in-game time of day.");
  move_to(bar, 40, 5);
  EXPECT_EQ(bar->tooltip(), "Spell 'burning hands'");

  // reset(false) hides the bar and its sky bar and clears the state; reset(true) shows the sky bar
  // again.
  bar->reset(false);
  EXPECT_FALSE(bar->IsShown());
  EXPECT_FALSE(sky->IsShown());
  EXPECT_EQ(bar->state().ping_ms, 0);
  EXPECT_EQ(bar->state().time_text, "");
  EXPECT_EQ(bar->state().icons, (std::array<bool, 5>{}));
  bar->reset(true);
  EXPECT_TRUE(sky->IsShown());
}

// A press releases the scrollback only while scrolling is locked, with the button down and the
// pointer on the lock. The handler then runs once and the flag is cleared, so the repainted lock
// area turns black.
TEST_F(status_widgets_test, a_click_on_the_lock_icon_releases_the_scrollback) {
  auto* bar = new kesl_status_bar(frame);
  bar->set_font(&font);
  bar->set_images(solid_images());
  bar->set_rect(0, 0, 600, 21);
  int unlocks = 0;
  bar->set_unlock_handler([&] { ++unlocks; });
  const int lock = bar->layout().lock_x + 5;

  move_to(bar, lock, 5, true);
  EXPECT_EQ(unlocks, 0) << "nothing to release";
  bar->set_scroll_locked(true);
  painted(bar);
  EXPECT_EQ(color_at(bar->back_buffer(), lock, 10), (kesl_color{0, 0, 254}));
  move_to(bar, lock, 5);
  EXPECT_EQ(bar->tooltip(), "Scrolling is locked (click to unlock).");
  EXPECT_EQ(unlocks, 0) << "moving without the button does not release";
  move_to(bar, lock - 30, 5, true);
  EXPECT_EQ(unlocks, 0);
  move_to(bar, lock, 5, true);
  EXPECT_EQ(unlocks, 1);
  EXPECT_FALSE(bar->state().scroll_locked);
  bar->paint_now();
  EXPECT_EQ(color_at(bar->back_buffer(), lock, 10), (kesl_color{0, 0, 0}));
}

TEST_F(status_widgets_test, sky_bar_stars_come_from_the_seed_and_painting_leaves_the_shared_generator) {
  auto* a = new kesl_sky_bar(frame, wxID_ANY, "sky a", wxPoint(0, 0), wxSize(240, 20), 42u);
  auto* b = new kesl_sky_bar(frame, wxID_ANY, "sky b", wxPoint(0, 30), wxSize(240, 20), 42u);
  auto* c = new kesl_sky_bar(frame, wxID_ANY, "sky c", wxPoint(0, 60), wxSize(240, 20), 43u);
  EXPECT_EQ(a->tooltip(), "The current view of the sky is displayed here.");
  // Bars built with the same seed get the same stars, and a different seed changes them.
  EXPECT_EQ(a->stars()[5].color, b->stars()[5].color);
  EXPECT_EQ(a->stars()[5].x_fraction, b->stars()[5].x_fraction);
  EXPECT_NE(a->stars()[5].x_fraction, c->stars()[5].x_fraction);
  a->set_sky(false, true, true, 100);
  EXPECT_EQ(a->tooltip(), "You can see the overcast sky from here.");
  painted(a);
  // Repeated paints must not draw on the shared generator.
  const kesl_random_generator before = Random::snapshot();
  for (int i = 0; i < 3; ++i) a->paint_now();
  EXPECT_TRUE(Random::snapshot() == before);

  const kesl_random_generator unseeded_before = Random::snapshot();
  // A bar built without a seed takes exactly one step of the shared generator; the frame owns it,
  // so it is not deleted here.
  new kesl_sky_bar(frame);
  kesl_random_generator expected = unseeded_before;
  expected.step();
  EXPECT_TRUE(Random::snapshot() == expected) << "one step seeds the private generator";
}

}  // namespace
