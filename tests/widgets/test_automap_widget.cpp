// The map windows in a real frame: sizes, walking by clicking the compass,
// hover repaints, the animation and flash timers and their end with the
// display, the terrain table reaching every map, and the floating frame.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

#include "automap_fixture.h"
#include "core/tick_timer.h"
#include "pixel_picture.h"
#include "widgets/themes.h"
#include "widgets/wx/automap_display.h"
#include "widgets/wx/automap_frame.h"
#include "wx_environment.h"

namespace {

class automap_widget_test : public ::testing::Test {
 protected:
  // A 400 by 400 frame with a display of cell size 9 is built fresh for each test, and the test
  // starts only once both the display and its map have painted.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "automap test", wxDefaultPosition, wxSize(400, 400));
    frame->Show();
    // The display gets this test's own timer service, so animation and flash steps advance only
    // when a test calls timers.run, never on wall-clock time.
    display = new kesl_automap_display(frame, &port, 9, wxPoint(0, 0), timers);
    renderer = display->renderer();
    // Sizes and back-buffer reads mean nothing before a first paint; ASSERT ends the test at once
    // if the event loop never produces one.
    ASSERT_TRUE(run_events_until([&] { return display->painted_once() && renderer->painted_once(); }));
  }
  void TearDown() override {
    // The frame goes later, at idle time; the display must not outlive the
    // timer service of this test.
    if (display != nullptr) display->Destroy();
    frame->Destroy();
    // Draining runs the deferred destruction of the frame now, so no window from this test is
    // still alive when the next test starts.
    drain_events();
    // The terrain table is shared by every map (set_terrain_table is static), so it is emptied
    // here or colours from one test would reach the next.
    kesl_automap_terrain().clear();
  }
  // Builds a mouse event aimed at the map and sends it straight through the map's handler, so no
  // real pointer or screen position is involved.
  void mouse(wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.SetEventObject(renderer);
    event.SetPosition(wxPoint(x, y));
    renderer->GetEventHandler()->ProcessEvent(event);
  }
  // Hands the text to the map as if it had arrived from the socket.
  void show(const std::string& text) { renderer->queue_socket_data(text.data(), text.size()); }

  recording_automap_port port;
  kesl_tick_timer_service timers;
  wxFrame* frame = nullptr;
  kesl_automap_display* display = nullptr;
  kesl_automap_renderer* renderer = nullptr;
  // m is 165 / 2 rounded down, so (m, m - a) = (82, 15) sits on the north arrow and (m - a, m) =
  // (15, 82) on the west one.
  static constexpr int m = 82, a = 67;  // centre and arrow distance at 165 pixels
};

// The map sits one pixel in and 22 down, so the display is the map plus 2 wide and plus 23 high:
// 165 gives 167 by 188, and 201 gives 203 by 224.
TEST_F(automap_widget_test, at_cell_size_9_the_map_is_165_square_and_the_display_167_by_188) {
  EXPECT_EQ(renderer->GetClientSize(), wxSize(165, 165));
  EXPECT_EQ(renderer->GetPosition(), wxPoint(1, 22));
  EXPECT_EQ(display->GetClientSize(), wxSize(167, 188));
  display->zoom_in();
  EXPECT_EQ(renderer->GetClientSize(), wxSize(201, 201));
  EXPECT_EQ(display->GetClientSize(), wxSize(203, 224));
  display->set_cell_size(2);
  EXPECT_EQ(renderer->GetClientSize(), wxSize(93, 93));
  EXPECT_EQ(display->display_size(), wxSize(95, 116));
  // Two size changes reach the port as two values; building the display at 9 reports none.
  EXPECT_EQ(port.sizes, (std::vector<int>{11, 5}));
}

TEST_F(automap_widget_test, a_click_on_the_north_arrow_walks_north_only_while_logged_in) {
  // State 0 is logged out, so the north click is dropped; state 2 lets clicks walk.
  port.state = 0;
  mouse(wxEVT_LEFT_DOWN, m, m - a);
  EXPECT_TRUE(port.walks.empty());
  port.state = 2;
  mouse(wxEVT_LEFT_DOWN, m, m - a);
  mouse(wxEVT_LEFT_DOWN, m, m);  // the dead zone around the player
  // The top-right corner of the 165-pixel map gives the second walk, "up".
  mouse(wxEVT_LEFT_DOWN, 160, 4);
  EXPECT_EQ(port.walks, (std::vector<std::string>{"north (echo)", "up (echo)"}));
}

TEST_F(automap_widget_test, hovering_shows_the_compass_and_lights_the_arrow_under_the_pointer) {
  // A one-colour terrain table and a single room give the arrows something plain to be drawn over.
  scoped_terrain terrain{{0x202020}};
  automap_text_builder map;
  map.room(11, 11, 0, 1);
  show(map.text());
  // Exit bit 0x1 marks north as an exit, which is why the north arrow is drawn white further down.
  renderer->set_exits(0x1);
  const kesl_color dark_arrow{96, 96, 96};
  renderer->paint_now();
  // (m - a + 8, m + 5) = (23, 87) lies on the west arrow; before any hover it must not already
  // have the dark arrow colour.
  EXPECT_NE(color_at(renderer->back_buffer(), m - a + 8, m + 5), dark_arrow);  // no compass yet
  mouse(wxEVT_ENTER_WINDOW, m - a, m);
  renderer->paint_now();
  EXPECT_EQ(color_at(renderer->back_buffer(), m - a + 8, m + 5), (kesl_color{128, 128, 128}));  // west, hovered
  EXPECT_EQ(color_at(renderer->back_buffer(), m - 5, m - a + 8), (kesl_color{255, 255, 255}));  // north, an exit
  // Moving onto the south arrow moves the highlight, so west drops back to the plain dark grey.
  mouse(wxEVT_MOTION, m, m + a);
  renderer->paint_now();
  EXPECT_EQ(color_at(renderer->back_buffer(), m - a + 8, m + 5), dark_arrow);
  EXPECT_EQ(renderer->view().hovered(), KESL_HEADING_SOUTH);
  // Leaving the window hides the compass again, so the west arrow point loses its arrow colour.
  mouse(wxEVT_LEAVE_WINDOW, 500, 500);
  renderer->paint_now();
  EXPECT_NE(color_at(renderer->back_buffer(), m - a + 8, m + 5), dark_arrow);
}

TEST_F(automap_widget_test, the_display_timer_slides_the_map_and_new_terrain_reaches_the_picture) {
  automap_text_builder map;
  map.letter('A').room(11, 11, 0, 1);
  show(map.text());
  // The terrain table is set only after the map data arrived, yet the paint at the end must still
  // use it.
  kesl_automap_renderer::set_terrain_table({0x112233}, {0}, {0x112233}, {0x112233});
  // The new room starts 18 pixels off centre and slides in on the display timer.
  ASSERT_EQ(renderer->view().offset().y, 18);
  int ticks = 0;
  while (renderer->view().animating() && ticks < 50) {
    timers.run(20);
    ++ticks;
  }
  // 18 pixels in steps of 2 to 3 pixels takes 6 to 9 ticks of 20 ms; the loop stops at 50 ticks so
  // a stuck animation cannot hang the test.
  EXPECT_GE(ticks, 6);  // steps of 2 to 3 pixels
  EXPECT_LE(ticks, 10);
  renderer->paint_now();
  EXPECT_EQ(color_at(renderer->back_buffer(), m - 6, m - 6), (kesl_color{0x11, 0x22, 0x33}));
}

TEST_F(automap_widget_test, the_map_is_black_while_logged_out_and_drawn_from_the_last_data_after_login) {
  scoped_terrain terrain{{0x40A040}, {0x40A040}, {0x40A040}};
  automap_text_builder map;
  map.room(11, 11, 0, 1);
  // The data arrives while logged out, so this test also checks that it is kept for the login
  // later on.
  port.state = 0;
  show(map.text());
  display->session_changed();
  renderer->paint_now();
  EXPECT_EQ(color_at(renderer->back_buffer(), m - 6, m - 6), (kesl_color{0, 0, 0}));
  port.state = 2;
  // After the login no new text is shown; the green comes from the data received while logged out.
  display->session_changed();
  renderer->paint_now();
  EXPECT_EQ(color_at(renderer->back_buffer(), m - 6, m - 6), (kesl_color{0x40, 0xA0, 0x40}));
}

TEST_F(automap_widget_test, the_frame_flashes_white_and_black_in_200_ms_fires_and_the_title_follows_the_state) {
  set_button_theme_color(KESL_THEME_GREY);
  const kesl_color theme = kesl_current_button_theme().colors[0];
  // Each 200 ms tick moves the flash state: 1 (white) on the first tick, 2 on the second, and back
  // to 0 by the twentieth.
  display->start_flash();
  std::vector<int> states;
  for (int i = 0; i < 20; ++i) {
    timers.run(200);
    states.push_back(display->flash_state());
    if (i == 0) {
      display->paint_now();
      // Column 0 is the display's left border, since the map starts at x = 1, so the flash colour
      // shows there.
      EXPECT_EQ(color_at(display->back_buffer(), 0, 90), (kesl_color{255, 255, 255}));
    }
  }
  EXPECT_EQ(states.front(), 1);
  EXPECT_EQ(states[1], 2);
  EXPECT_EQ(states.back(), 0);
  display->paint_now();
  // Once the flash is over the border takes the grey button theme colour again.
  EXPECT_EQ(color_at(display->back_buffer(), 0, 90), theme);
  display->set_area_name("Old Town");
  display->set_combat();
  EXPECT_TRUE(display->combat());
  // clear empties the area name and drops the combat mark in one call.
  display->clear();
  EXPECT_EQ(display->area_name(), "");
  EXPECT_FALSE(display->combat());
}

TEST_F(automap_widget_test, the_timers_end_with_the_display) {
  // The display owns two timers from the start; the flash needs no extra one.
  EXPECT_EQ(timers.timer_count(), 2);
  display->start_flash();
  display->Destroy();
  // The pointer is cleared so TearDown does not destroy the display a second time.
  display = nullptr;
  timers.run(20);  // a running timer is freed at the next tick, without calling back
  EXPECT_EQ(timers.timer_count(), 0);
}

TEST_F(automap_widget_test, closing_the_floating_frame_hides_it_switches_the_map_off_and_keeps_the_display) {
  // The floating frame takes the same port, which counts its closes in port.closed.
  auto* floating = new kesl_automap_frame(frame, &port);
  EXPECT_EQ(floating->GetTitle(), "Vellmoor Map");
  // hold reparents the display into the floating frame, and the frame's client area takes the
  // display's 167 by 188.
  floating->hold(display);
  floating->Show();
  drain_events();  // the player closes a window that is on screen
  EXPECT_EQ(display->GetParent(), floating);
  EXPECT_EQ(floating->GetClientSize(), wxSize(167, 188));
  EXPECT_TRUE(floating->IsShown());
  // Close hides the frame and tells the port once; it does not destroy the frame or the display,
  // and draining events afterwards changes neither.
  floating->Close();
  EXPECT_EQ(port.closed, 1);
  EXPECT_FALSE(floating->IsShown());
  drain_events();
  EXPECT_FALSE(floating->IsShown());
  EXPECT_EQ(port.closed, 1);
  const auto live = kesl_embedded_window::registry_snapshot();
  // The display is still in the live window registry after the close.
  EXPECT_NE(std::find(live.begin(), live.end(), display), live.end());
  display->zoom_in();  // still a working display
  // After a zoom the frame is only refitted on request, growing to the new 203 by 224 display.
  floating->fit_to_display();
  EXPECT_EQ(floating->GetClientSize(), wxSize(203, 224));
}

}  // namespace
