// The main window's map under a real toolkit (run under xvfb-run): where the
// display goes for each layout and docking setting (the top right corner of
// the main display in layout 0, the left column in layouts 1 and 2, its own
// frame when floating), what the player's clicks, keys and settings do to
// it, what the session's calls do, and that closing the floating frame only
// hides it.

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <memory>
#include <string>
#include <vector>

#include "app/window_layout.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/menu_bar.h"
#include "app/wx/mw_automap.h"
#include "app/wx/startup_sequence.h"
#include "config/tessel_config.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"
#include "widgets/automap_terrain.h"
#include "widgets/wx/automap_display.h"
#include "widgets/wx/automap_frame.h"
#include "widgets/wx/automap_renderer.h"

#include "main_window_fixture.h"
#include "support/wx_test_environment.h"

namespace {

// Starts the toolkit application once for the whole test binary and registers the PNG decoder the
// map needs.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new wx_test_environment([] { return new kesl_wx; }, false, startup_register_png_decoder));

TesselConfig& config() { return TesselConfig::instance(); }

// Turns a pure-layout tile into a toolkit rectangle so positions can be compared directly.
wxRect rect_of(const kesl_layout::tile& tile) { return {tile.r.x, tile.r.y, tile.r.width, tile.r.height}; }

// The map in a plain frame with a main display, laid out by the pure layout
// as the main window lays itself out; the session state and what the map
// asks of its window are the test's.
class main_window_automap_test : public ::testing::Test {
 protected:
  void SetUp() override {
    config().setup_default_config(nullptr);
    config().reset_to_defaults();
    window = new wxFrame(nullptr, wxID_ANY, "map test", wxDefaultPosition, wxSize(984, 728));
    window->Show(true);
    // A weak reference, so TearDown destroys the frame only if a test has not already done so.
    watched = window;
    main_display = new kesl_main_ansi_display(window, wxID_ANY);
    kesl_mw_automap::hooks hooks;
    // The hooks read and record through the fixture, so tests change the session state and count
    // commands, relayouts and bumps directly.
    hooks.session_state = [this] { return state; };
    hooks.run_command = [this](const char* text, bool echo) {
      // Commands are recorded with an " (echo)" suffix when the map asks for echo.
      commands.push_back(std::string(text) + (echo ? " (echo)" : ""));
    };
    hooks.relayout = [this] { ++relayouts; };
    hooks.wall_bump_sound = [this] { ++bumps; };
    map = std::make_unique<kesl_mw_automap>(*window, *main_display, config(), hooks);
    lay_out();
  }
  void TearDown() override {
    // The map goes first, while the frame and main display it uses still exist; the idle passes
    // let delayed window destruction finish before the configuration is reset.
    map.reset();
    if (watched) watched->Destroy();
    for (int i = 0; i < 5; i++) wxTheApp->ProcessIdle();
    config().setup_default_config(nullptr);
    config().reset_to_defaults();
  }

  // Mirrors the main window's own layout: the input comes from the frame's client size, the
  // configuration and the session state, the map adds its part, and the main display is placed
  // before the map applies the tiles.
  kesl_layout::result lay_out() {
    kesl_layout::input in;
    window->GetClientSize(&in.client_width, &in.client_height);
    in.config.current_layout = config().get_current_layout();
    in.config.automap_docked = config().get_automap_docked() != 0;
    in.config.automap_display = config().get_automap_display() != 0;
    in.config.input_height = config().get_input_height();
    in.session_state = kesl_state_number(state);
    map->fill_layout_input(in);
    const kesl_layout::result tiles = kesl_layout::layout(in);
    const kesl_layout::rect& r = tiles.main_display.r;
    main_display->set_rect(r.x, r.y, r.width, r.height);
    map->apply_layout(tiles);
    return tiles;
  }
  void log_in() {
    state = kesl_session_state::logged_in;
    // The menu and tooltip update is what shows the map at login.
    map->update_map_menu_and_tooltips();  // as the session does at login
    lay_out();
  }
  kesl_automap_display& display() { return *map->display(); }
  kesl_automap_renderer& renderer() { return *map->renderer(); }
  // Sends a left-button press at a point straight to the renderer, as a click would.
  void press(int x, int y) {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(&renderer());
    down.SetPosition(wxPoint(x, y));
    down.m_leftDown = true;
    renderer().ProcessWindowEvent(down);
  }

  wxFrame* window = nullptr;
  wxWeakRef<wxFrame> watched;
  kesl_main_ansi_display* main_display = nullptr;
  std::unique_ptr<kesl_mw_automap> map;
  kesl_session_state state = kesl_session_state::not_logged_in;
  std::vector<std::string> commands;
  int relayouts = 0;
  int bumps = 0;
};

TEST_F(main_window_automap_test, builds_the_named_display_and_a_hidden_frame_titled_vellmoor_map) {
  EXPECT_EQ(display().GetName(), "main automap");
  EXPECT_EQ(renderer().GetName(), "main automap renderer");
  ASSERT_NE(map->frame(), nullptr);
  EXPECT_EQ(map->frame()->GetTitle(), "Vellmoor Map");
  EXPECT_FALSE(map->frame()->IsShown());
  EXPECT_EQ(renderer().view().cell_size(), 9);
  // At the default cell size of 9 the display is 18 * 9 + 5 = 167 wide and 18 * 9 + 26 = 188 high.
  EXPECT_EQ(display().GetSize(), wxSize(167, 188));
}

TEST_F(main_window_automap_test, in_layout_zero_it_sits_in_the_main_displays_top_right_corner_while_logged_in) {
  config().set_current_layout(kesl_layout::embedded);
  lay_out();
  EXPECT_EQ(display().GetParent(), main_display);
  // In layout 0 the display sits in the main display but stays hidden until login.
  EXPECT_FALSE(display().IsShown()) << "no map before a character plays";

  log_in();
  ASSERT_TRUE(display().IsShown());
  const int client_width = main_display->GetClientSize().GetWidth();
  // The margin is two cells, 18 pixels at size 9, from the top and the right edge.
  EXPECT_EQ(display().GetRect(), wxRect(client_width - 167 - 18, 18, 167, 188));
  // The pure layout gives the same corner (it puts the group display below it).
  const kesl_layout::result tiles = lay_out();
  EXPECT_EQ(display().GetRect(), rect_of(tiles.embedded_automap));

  // A bigger map keeps its margin of two cells, and a narrower main display
  // takes the map along with its right edge.
  map->larger();
  // Size 11 gives 203 by 224, and the margin grows to 22.
  EXPECT_EQ(display().GetRect(), wxRect(client_width - (18 * 11 + 5) - 22, 22, 18 * 11 + 5, 18 * 11 + 26));
  main_display->set_rect(0, 0, 700, 400);
  // The toolkit's GetRight is the last pixel column, hence the extra minus one.
  EXPECT_EQ(display().GetRect().GetRight(), main_display->GetClientSize().GetWidth() - 22 - 1);

  config().set_automap_display(0);
  EXPECT_FALSE(display().IsShown());
  config().set_automap_display(1);
  EXPECT_TRUE(display().IsShown());
  state = kesl_session_state::not_logged_in;  // disconnected
  // On disconnect the map is cleared and the menu update hides it again.
  map->clear();
  map->update_map_menu_and_tooltips();
  EXPECT_FALSE(display().IsShown());
}

TEST_F(main_window_automap_test, in_layouts_one_and_two_it_takes_the_left_column_tile) {
  for (int layout : {kesl_layout::left_top, kesl_layout::left_bottom}) {
    SCOPED_TRACE(layout);
    config().set_current_layout(layout);
    const kesl_layout::result tiles = lay_out();
    EXPECT_EQ(display().GetParent(), window);
    ASSERT_TRUE(tiles.automap.shown);
    EXPECT_TRUE(display().IsShown()) << "the left column shows the map, black until login";
    EXPECT_EQ(display().GetRect(), rect_of(tiles.automap));
    const wxSize client = window->GetClientSize();
    // Layout 1 puts the map at the top of the left column and layout 2 at the bottom, 2 pixels in
    // from the edges.
    EXPECT_EQ(display().GetPosition(), layout == kesl_layout::left_top ? wxPoint(2, 2)
                                                                      : wxPoint(2, client.y - 188 - 2));
    // The main display starts after the map's width plus 4 pixels.
    EXPECT_EQ(tiles.main_display.r.x, 167 + 4);
  }
  config().set_automap_display(0);
  const kesl_layout::result tiles = lay_out();
  // With the map switched off the column is not shown, and the main display starts at the left
  // edge.
  EXPECT_FALSE(tiles.automap.shown);
  EXPECT_FALSE(display().IsShown());
  EXPECT_EQ(tiles.main_display.r.x, 0);
}

TEST_F(main_window_automap_test, floating_it_lives_in_its_frame_and_closing_the_frame_only_hides_it) {
  config().set_automap_docked(0);
  lay_out();
  kesl_automap_frame* frame = map->frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(display().GetParent(), frame);
  EXPECT_EQ(display().GetPosition(), wxPoint(0, 0));
  // The floating frame's client area is sized to the display, and grows when the map does.
  EXPECT_EQ(frame->GetClientSize(), wxSize(167, 188));
  EXPECT_TRUE(frame->IsShown());
  map->larger();
  EXPECT_EQ(frame->GetClientSize(), display().display_size());

  wxWeakRef<kesl_automap_display> kept(map->display());
  // Closing the frame only hides it and switches the map off; the idle passes would let any
  // delayed destruction happen first.
  frame->Close();
  for (int i = 0; i < 3; i++) wxTheApp->ProcessIdle();
  EXPECT_FALSE(frame->IsShown());
  EXPECT_EQ(config().get_automap_display(), 0) << "closing the frame switches the map off";
  ASSERT_TRUE(kept) << "the display the window points at lives on";
  EXPECT_EQ(map->frame(), frame);

  // Switched on again it shows in the same frame; docked again it leaves it.
  config().set_automap_display(1);
  EXPECT_TRUE(frame->IsShown());
  config().set_current_layout(kesl_layout::embedded);
  // While the map floats, changing the layout leaves it in its frame.
  EXPECT_EQ(display().GetParent(), frame) << "the layout does not dock it";
  config().set_automap_docked(1);
  EXPECT_FALSE(frame->IsShown());
  // Docking again hides the frame and puts the display back by the layout: in the main display for
  // layout 0, in the window for layout 1.
  EXPECT_EQ(display().GetParent(), main_display);
  config().set_current_layout(kesl_layout::left_top);
  EXPECT_EQ(display().GetParent(), window);
}

TEST_F(main_window_automap_test, a_click_on_the_compass_walks_only_while_logged_in) {
  const int m = renderer().widget_size() / 2;
  // The centre of the compass and an offset of 41% of the widget size give points straight north
  // and west of it.
  const int a = renderer().widget_size() * 41 / 100;
  press(m, m - a);
  // Before login a click walks nowhere.
  EXPECT_TRUE(commands.empty());
  log_in();
  press(m, m - a);
  press(m - a, m);
  press(m, m);  // the dead zone around the player walks nowhere
  EXPECT_EQ(commands, (std::vector<std::string>{"north (echo)", "west (echo)"}));
  // A walk the widget asks for after a logout goes nowhere either.
  state = kesl_session_state::logged_off;
  // After logout a walk the map asks for is dropped as well.
  map->walk("north", true);
  EXPECT_EQ(commands.size(), 2u);
}

TEST_F(main_window_automap_test, the_size_follows_keys_and_settings_and_stays_odd_between_five_and_399) {
  map->smaller();
  // Each step moves the size by 2 and stores it in the character's settings.
  EXPECT_EQ(renderer().view().cell_size(), 7);
  EXPECT_EQ(config().get_automap_size(), 7) << "a zoom is kept in the character's settings";
  map->larger();
  map->larger();
  EXPECT_EQ(config().get_automap_size(), 11);
  EXPECT_EQ(display().GetSize(), display().display_size());

  struct size_case {
    int setting;
    int cell_size;
  };
  // The menus' three sizes, then sizes the setting accepts but the map
  // cannot draw as they are.
  for (const size_case& c : {size_case{13, 13}, size_case{9, 9}, size_case{7, 7}, size_case{4, 5},
                             size_case{1, 5}, size_case{400, 399}, size_case{398, 399}}) {
    SCOPED_TRACE(c.setting);
    config().set_automap_size(c.setting);
    EXPECT_EQ(renderer().view().cell_size(), c.cell_size);
    EXPECT_EQ(config().get_automap_size(), c.cell_size);
  }
  // At 399 a larger step stays at 399, and from 7 two smaller steps stop at 5.
  map->larger();
  EXPECT_EQ(renderer().view().cell_size(), 399);
  config().set_automap_size(7);
  map->smaller();
  map->smaller();
  EXPECT_EQ(renderer().view().cell_size(), 5);
  EXPECT_EQ(config().get_automap_size(), 5);
}

TEST_F(main_window_automap_test, the_configurations_automap_port_sets_the_scale) {
  const kesl_config_ports& ports = config().ports();
  ASSERT_EQ(ports.automap, map.get());
  // The configuration's automap port is the map itself, so setting the scale there resizes the
  // cells.
  ports.automap->set_scale(13);
  EXPECT_EQ(renderer().view().cell_size(), 13);
  map.reset();
  // Once the map is gone the port is a default one that does nothing, so later calls through it or
  // relayouts must not reach the destroyed map.
  EXPECT_NE(config().ports().automap, nullptr);
  config().ports().automap->set_scale(9);  // the default port again: nothing happens
  main_display->set_rect(0, 0, 500, 300);  // no map to place any more
}

TEST_F(main_window_automap_test, a_failed_walk_jolts_the_map_and_asks_for_the_bump_once) {
  log_in();
  map->walk_fail(1);
  EXPECT_EQ(bumps, 1);
  // Direction 1 jolts the view by a third of two cells, 2 * 9 / 3 = 6 pixels.
  EXPECT_EQ(renderer().view().offset(), (kesl_automap_offset{2 * 9 / 3, 0}));
  map->walk_fail(3);  // the map is still moving: ignored
  EXPECT_EQ(bumps, 1);
  // Ticks the animation until it settles, at most 20 times, so the next failed walk is not
  // ignored.
  for (int i = 0; i < 20 && renderer().view().animating(); ++i) renderer().animation_tick();
  // A direction outside those the map knows makes neither a jolt nor a bump.
  map->walk_fail(8);  // no such direction
  EXPECT_EQ(bumps, 1);
  map->walk_fail(0);
  EXPECT_EQ(bumps, 2);
}

TEST_F(main_window_automap_test, the_session_feeds_title_exits_terrain_and_map_and_a_disconnect_clears_them) {
  log_in();
  tessel_rpc::room_terrain_metadata terrain;
  // Two terrain entries, each with one colour and three zero fields, give a terrain table of size
  // 2.
  for (uint32_t colour : {0x8C8A80u, 0x4C8F3Au}) {
    terrain.add_terrain_list_1(colour);
    terrain.add_terrain_list_2(0);
    terrain.add_terrain_list_3(0);
    terrain.add_terrain_list_4(0);
  }
  map->set_terrain(terrain);
  ASSERT_EQ(kesl_automap_terrain().size(), 2);

  map->set_area_name("Vellmoor Town");
  EXPECT_EQ(display().area_name(), "Vellmoor Town");
  map->set_combat(true);
  EXPECT_TRUE(display().combat());
  map->set_combat(false);
  EXPECT_FALSE(display().combat());
  map->set_exits(0x45);
  EXPECT_EQ(renderer().view().exits(), 0x45);

  // One room in the middle, no slide: every line at its full width.
  std::string text = "-";
  // Appends count lines of width '@' characters, building the map text row by row.
  auto lines = [&text](int count, int width) {
    for (int i = 0; i < count; ++i) text += std::string(width, '@') + "\n";
  };
  lines(12, 11);
  lines(11, 12);
  lines(24, 12);
  lines(5, 44);
  text += std::string(20, '@') + "@@A@" + std::string(20, '@') + "\n";  // the sixth room of the sixth row: seed 1
  lines(5, 44);
  map->parse_map(text.data(), text.size());
  // The parsed text puts a room at the centre of the grid.
  EXPECT_TRUE(renderer().view().grid().room(11, 11));

  map->set_area_name("Vellmoor Town");
  state = kesl_session_state::not_logged_in;
  // Clearing removes the rooms and the area name.
  map->clear();
  EXPECT_FALSE(renderer().view().grid().room(11, 11));
  EXPECT_EQ(display().area_name(), "");
  renderer().render(renderer().back_buffer());
  const kesl_bitmap& picture = renderer().back_buffer();
  int lit = 0;
  // Counts every back-buffer pixel that has any colour; after clearing there must be none.
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const kesl_pixel p = picture.GetPixel(x, y);
      lit += (p.r | p.g | p.b) != 0 ? 1 : 0;
    }
  EXPECT_EQ(lit, 0) << "the map is black after a disconnect";
}

TEST_F(main_window_automap_test, the_map_items_of_the_menu_bar_follow_the_automap_switch) {
  wxMenuBar* bar = kesl_build_menu_bar([](const kesl_menu_item&) { return 0; }, true);
  window->SetMenuBar(bar);
  config().set_automap_display(0);
  // These menu items are disabled while the map is switched off and enabled when it is switched
  // on.
  for (int id : {73, 74, 75, 76, 77}) EXPECT_FALSE(bar->IsEnabled(id)) << id;
  config().set_automap_display(1);
  for (int id : {73, 74, 75, 76, 77}) EXPECT_TRUE(bar->IsEnabled(id)) << id;
}

TEST_F(main_window_automap_test, leaving_destroys_the_display_and_the_frame_with_the_map) {
  wxWeakRef<kesl_automap_display> shown(map->display());
  wxWeakRef<kesl_automap_frame> frame(map->frame());
  map.reset();
  for (int i = 0; i < 3; i++) wxTheApp->ProcessIdle();
  // Destroying the map takes both its display and its frame with it once idle processing has run.
  EXPECT_FALSE(shown);
  EXPECT_FALSE(frame);
}

// ---- in the real main window ----

class main_window_with_map_test : public main_window_test {};

TEST_F(main_window_with_map_test, the_window_lays_the_map_out_and_its_keys_size_it) {
  ASSERT_NE(window->automap(), nullptr);
  kesl_automap_display* display = window->automap()->display();
  config().set_current_layout(kesl_layout::embedded);
  tick();
  // The real window lays the map out by the same rules on each tick: docked in the main display
  // for layout 0, hidden before login.
  EXPECT_EQ(display->GetParent(), window->main_display()) << "layout 0 docks it in the main display";
  EXPECT_FALSE(display->IsShown());

  config().set_current_layout(kesl_layout::left_top);
  tick();
  EXPECT_EQ(display->GetParent(), window);
  EXPECT_EQ(display->GetRect(), wxRect(2, 2, 167, 188));
  // In layout 1 the main display starts at 167 + 4 = 171.
  EXPECT_EQ(window->main_display()->GetPosition().x, 167 + 4);

  control_key(']');
  EXPECT_EQ(config().get_automap_size(), 11);
  tick();
  // At size 11 the column widens to 18 * 11 + 5 = 203, so the main display starts at 207.
  EXPECT_EQ(window->main_display()->GetPosition().x, 18 * 11 + 5 + 4) << "the left column grows with the map";
  control_key('[');
  EXPECT_EQ(config().get_automap_size(), 9);

  config().set_automap_docked(0);
  tick();
  EXPECT_EQ(display->GetParent(), window->automap()->frame());
  EXPECT_TRUE(window->automap()->frame()->IsShown());
  const kesl_layout::result tiles = kesl_layout::layout(window->layout_input());
  // Floating, the map takes no column tile, and the main display starts where the pure layout
  // says.
  EXPECT_FALSE(tiles.automap.shown);
  EXPECT_EQ(window->main_display()->GetPosition().x, tiles.main_display.r.x);
  EXPECT_LT(tiles.main_display.r.x, 167 + 4) << "the column is the group display's, no wider";
}

}  // namespace
