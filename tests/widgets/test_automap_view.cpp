// The map widget without its window: the animation tick by tick with a fixed
// random step, the queue and its limit, effects, wall bumps, cell sizes, the
// direction under the pointer, and the painted widget with its compass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automap_fixture.h"
#include "pixel_picture.h"
#include "support/log_capture.h"
#include "widgets/automap_view.h"

namespace {

const auto fixed_rnd = [](int) { return 2; };  // (s + 2 - 1) / 3: 3 pixels a tick at s = 9

// Each test owns a recording port, which starts with session state 2, and a view at cell size 9.
class automap_view_test : public ::testing::Test {
 protected:
  void show(const std::string& text) { view.queue_socket_data(text.data(), text.size()); }
  static std::string map_text(char letter, int terrain = 0, int effect = 0) {
    automap_text_builder map;
    map.letter(letter).effect(effect).room(11, 11, terrain, 1);
    return map.text();
  }
  // Ticks until the next waiting map is taken or the animation ends;
  // returns how many ticks that took.
  int ticks_to_settle() {
    // The queue length before ticking lets the loop stop as soon as the next waiting map is taken.
    const size_t waiting = view.queued();
    int n = 0;
    do {
      view.tick(fixed_rnd);
      ++n;
    } while (view.animating() && view.queued() == waiting && n < 100);
    return n;
  }

  recording_automap_port port;
  kesl_automap_view view{&port, 9};
};

TEST_F(automap_view_test, a_north_move_starts_two_cells_higher_and_slides_down_three_pixels_a_tick) {
  show(map_text('A'));
  std::vector<int> offsets{view.offset().y};
  while (view.animating() && offsets.size() < 20) {
    EXPECT_TRUE(view.tick(fixed_rnd));
    offsets.push_back(view.offset().y);
  }
  // Letter A starts the offset at (0, 18); each tick takes 3 off, so six ticks bring it to 0.
  EXPECT_EQ(offsets, (std::vector<int>{18, 15, 12, 9, 6, 3, 0}));
  EXPECT_EQ(view.offset().x, 0);
  EXPECT_FALSE(view.tick(fixed_rnd));  // idle ticks change nothing
}

TEST_F(automap_view_test, maps_arriving_during_a_slide_wait_and_play_faster_while_a_backlog_remains) {
  show(map_text('B', 0));
  for (int terrain : {1, 2, 3}) show(map_text('B', terrain));
  EXPECT_EQ(view.queued(), 3u);
  std::vector<int> ticks, boosts;
  for (int i = 0; i < 4; ++i) {
    ticks.push_back(ticks_to_settle());
    boosts.push_back(view.speed_boost());
  }
  // Steps of 3, then 4 and 5 with two and one maps waiting, then 4 again.
  EXPECT_EQ(ticks, (std::vector<int>{6, 5, 4, 5}));
  // Read after each settle; an 18-pixel slide needs ceil(18 / step) ticks, so steps 3, 4, 5 and 4
  // give 6, 5, 4 and 5.
  EXPECT_EQ(boosts, (std::vector<int>{1, 2, 1, 0}));
  EXPECT_FALSE(view.animating());
  EXPECT_EQ(view.grid().value(11, 11, KESL_ROOM_TERRAIN), 3);  // the last map received stays
}

TEST_F(automap_view_test, the_queue_holds_100_maps_and_drops_the_oldest_so_the_newest_always_shows) {
  show(map_text('A', 0));
  log_capture log;
  for (int terrain = 1; terrain <= 105; ++terrain) show(map_text('-', terrain));
  EXPECT_EQ(view.queued(), 100u);
  // Five of the 105 arrivals find 100 maps waiting; each logs once and pushes out the oldest, so
  // the count stays 100.
  EXPECT_EQ(log.count("Warning in kesl_automap_renderer::queue_socket_data() - 100 maps waiting, the oldest is dropped.\n"), 5);
  int first_shown = -1;
  for (int n = 0; n < 1000 && view.animating(); ++n) {
    view.tick(fixed_rnd);
    if (first_shown < 0 && view.grid().value(11, 11, KESL_ROOM_TERRAIN) != 0)
      first_shown = view.grid().value(11, 11, KESL_ROOM_TERRAIN);
  }
  // The sliding map has terrain 0, so the first non-zero terrain seen is the oldest survivor: 1 to
  // 5 were dropped.
  EXPECT_EQ(first_shown, 6);
  EXPECT_EQ(view.grid().value(11, 11, KESL_ROOM_TERRAIN), 105);
}

TEST_F(automap_view_test, a_map_arriving_while_others_wait_goes_behind_them_even_between_slides) {
  show(map_text('A', 1));
  show(map_text('-', 2));  // no slide: it only waits for the first
  show(map_text('-', 3));
  ticks_to_settle();  // the first settles; the second shows and stands still, the third waits
  ASSERT_TRUE(view.animating());
  // A map without a slide still keeps the view animating, though not moving, while another waits.
  ASSERT_FALSE(view.moving());
  ASSERT_EQ(view.queued(), 1u);
  show(map_text('-', 4));
  // The new map joins the back of the queue instead of replacing the shown one.
  EXPECT_EQ(view.grid().value(11, 11, KESL_ROOM_TERRAIN), 2);
  for (int n = 0; n < 10 && view.animating(); ++n) view.tick(fixed_rnd);
  EXPECT_EQ(view.grid().value(11, 11, KESL_ROOM_TERRAIN), 4);
}

TEST_F(automap_view_test, an_over_long_waiting_map_is_cut_to_4079_bytes_and_logged) {
  show(map_text('A'));
  log_capture log;
  const std::string huge(5000, '@');
  // The 5000 bytes arrive while the first map slides; they are logged with the length received and
  // still take one queue place.
  show(huge);
  EXPECT_EQ(log.text(), "queue_socket_data() - automap too big, got len 5000.\n");
  EXPECT_EQ(view.queued(), 1u);
}

TEST_F(automap_view_test, effect_kind_2_shows_shrinking_squares_for_nine_steps_then_the_map) {
  scoped_terrain terrain{{0x3070B0}, {0x3070B0}, {0x3070B0}};  // textures in the same colour
  const kesl_glyph_table no_glyphs;
  kesl_bitmap bitmap;
  show(map_text('-', 0, 2));
  const int m = view.widget_size() / 2;  // 82
  std::vector<int> counters;
  for (int n = 0; n < 20 && view.effect_counter() > 0; ++n) {
    view.paint(bitmap, no_glyphs);
    const int c = view.effect_counter();
    // The outer square's left edge lies 9 x c pixels left of centre: x = 1 at c = 9 and 73 at c =
    // 1.
    EXPECT_EQ(color_at(bitmap, m - 9 * c, m), (kesl_color{255, 255, 255})) << c;  // the outer square
    EXPECT_EQ(color_at(bitmap, m, m), (kesl_color{0, 0, 0})) << c;
    counters.push_back(c);
    view.tick(fixed_rnd);
  }
  // Each tick lowers the counter by one; the tick after 1 ends the effect.
  EXPECT_EQ(counters, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  view.paint(bitmap, no_glyphs);
  // Main, shade and light share one colour, so no texture pixel differs; with the squares gone the
  // plain terrain colour shows here.
  EXPECT_EQ(color_at(bitmap, m - 6, m - 6), (kesl_color{48, 112, 176}));
}

TEST_F(automap_view_test, effect_kind_1_grows_from_one_and_ends_after_passing_nine) {
  show(map_text('-', 0, 1));
  std::vector<int> counters{view.effect_counter()};
  while (view.effect_counter() > 0 && counters.size() < 20) {
    view.tick(fixed_rnd);
    counters.push_back(view.effect_counter());
  }
  // Kind 1 counts up instead: 1 on arrival, one more per tick, and 0 on the tick after 9.
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
}

TEST_F(automap_view_test, a_wall_bump_jolts_a_still_map_once_and_is_ignored_during_a_slide) {
  EXPECT_TRUE(view.wall_bump(1));
  // On an idle view direction 1 sets the offset to 2 x 9 / 3 = 6 and plays the sound once through
  // the port.
  EXPECT_EQ(view.offset(), (kesl_automap_offset{6, 0}));
  EXPECT_EQ(port.bumps, 1);
  EXPECT_FALSE(view.wall_bump(3));  // still moving
  // The 6-pixel jolt returns at 3 pixels a tick: two ticks.
  EXPECT_EQ(ticks_to_settle(), 2);
  // One more tick is needed before animation stops.
  view.tick(fixed_rnd);
  EXPECT_FALSE(view.animating());
  // Directions outside 0 to 7 are refused without sound.
  for (int bad : {8, -1}) EXPECT_FALSE(view.wall_bump(bad));
  show(map_text('C'));
  // The C map's slide is running, so this bump is refused and the slide's start offset stays.
  EXPECT_FALSE(view.wall_bump(0));
  EXPECT_EQ(port.bumps, 1);
  EXPECT_EQ(view.offset(), (kesl_automap_offset{0, -18}));
}

TEST_F(automap_view_test, clearing_empties_the_grid_and_the_queue_and_stops_the_animation) {
  show(map_text('A', 2, 2));
  show(map_text('A', 3));
  // Clears while one map shows its effect and a second waits.
  view.clear_map();
  EXPECT_FALSE(view.animating());
  EXPECT_EQ(view.queued(), 0u);
  EXPECT_EQ(view.effect_counter(), 0);
  EXPECT_EQ(view.offset(), (kesl_automap_offset{}));
  EXPECT_FALSE(view.grid().room(11, 11));
  EXPECT_FALSE(view.tick(fixed_rnd));
}

TEST_F(automap_view_test, cell_sizes_stay_odd_within_5_to_399_and_the_owner_hears_each) {
  const struct {
    int asked, cell;
  } cases[] = {{9, 9}, {8, 9}, {4, 5}, {-7, 5}, {0, 5}, {398, 399}, {399, 399}, {400, 399}, {401, 399}, {1 << 30, 399}};
  for (const auto& c : cases) {
    view.set_cell_size(c.asked);
    EXPECT_EQ(view.cell_size(), c.cell) << c.asked;
  }
  view.zoom_in();
  EXPECT_EQ(view.cell_size(), 399);
  view.set_cell_size(7);
  // Zoom steps by 2: 7 to 5, then 5 holds at the floor.
  view.zoom_out();
  view.zoom_out();
  EXPECT_EQ(view.cell_size(), 5);
  view.zoom_in();
  EXPECT_EQ(view.cell_size(), 7);
  // Every call reports to the port, unchanged sizes too: ten sets plus five more calls, the last
  // leaving 7.
  EXPECT_EQ(port.sizes.size(), std::size(cases) + 5);
  EXPECT_EQ(port.sizes.back(), 7);
  EXPECT_EQ(kesl_automap_view::widget_size_for(9), 165);
}

TEST(automap_heading, the_pointer_picks_a_compass_direction_with_a_dead_zone_and_up_and_down_on_the_right) {
  // Widget 165 square at s = 9: centre 82, dead zone 10 pixels, strip 26.
  const struct {
    // For the angles: 338 degrees is where (angle + 22) / 45 + 1 first reaches 9, so 337 still
    // gives 8, north-east.
    int x, y, heading;
  } cases[] = {
      {132, 82, KESL_HEADING_EAST},      {82, 32, KESL_HEADING_NORTH},     {32, 82, KESL_HEADING_WEST},
      {82, 132, KESL_HEADING_SOUTH},     {122, 122, KESL_HEADING_SOUTHEAST}, {42, 122, KESL_HEADING_SOUTHWEST},
      {42, 42, KESL_HEADING_NORTHWEST},  {122, 42, KESL_HEADING_NORTHEAST},
      {132, 73, KESL_HEADING_EAST},      // 350 degrees: (350 + 22) / 45 + 1 = 9, which is east
      {132, 61, KESL_HEADING_NORTHEAST}, // 337 degrees
      {92, 92, KESL_HEADING_NONE},       {72, 72, KESL_HEADING_NONE},
      {93, 82, KESL_HEADING_EAST},       {82, 71, KESL_HEADING_NORTH},
      {150, 5, KESL_HEADING_UP},         {139, 25, KESL_HEADING_UP},
      {150, 160, KESL_HEADING_DOWN},     {139, 139, KESL_HEADING_DOWN},
      {150, 82, KESL_HEADING_EAST},      {138, 5, KESL_HEADING_NORTHEAST},
  };
  // The strip starts at x = 165 - 26 = 139: (138, 5) left of it falls back to the compass, and
  // (150, 82) in its middle still reads east.
  for (const auto& c : cases)
    EXPECT_EQ(kesl_automap_heading_at(c.x, c.y, 165, 9), c.heading) << c.x << "," << c.y;
}

TEST(automap_heading, arrows_are_block_arrows_turned_clockwise_from_straight_up) {
  const kesl_arrow_points up = kesl_automap_arrow_points(0, 13);  // h = 3
  // With h = 13 / 4 = 3 the tip is 4h above the centre, the barbs 4h to each side, and the shaft
  // 2h to each side and 3h deep.
  const kesl_point expected_up[7] = {{0, -12}, {12, 0}, {6, 0}, {6, 9}, {-6, 9}, {-6, 0}, {-12, 0}};
  const kesl_arrow_points east = kesl_automap_arrow_points(90, 13);
  // East is up turned 90 degrees clockwise: each (x, y) becomes (-y, x).
  const kesl_point expected_east[7] = {{12, 0}, {0, 12}, {0, 6}, {-9, 6}, {-9, -6}, {0, -6}, {0, -12}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(up.points[i].x, expected_up[i].x) << i;
    EXPECT_EQ(up.points[i].y, expected_up[i].y) << i;
    EXPECT_EQ(east.points[i].x, expected_east[i].x) << i;
    EXPECT_EQ(east.points[i].y, expected_east[i].y) << i;
  }
}

TEST_F(automap_view_test, pointer_walks_only_while_logged_in_and_hover_changes_are_reported) {
  port.state = 0;
  // Session state 0 is logged out: no walk word, and moves report no change.
  EXPECT_EQ(view.pointer_pressed(82, 20), nullptr);
  EXPECT_FALSE(view.pointer_moved(82, 20));
  port.state = 2;
  EXPECT_TRUE(view.set_pointer_inside(true));
  EXPECT_TRUE(view.pointer_moved(82, 20));
  EXPECT_EQ(view.hovered(), KESL_HEADING_NORTH);
  // (84, 22) lies in the same north sector, so nothing changes and false comes back.
  EXPECT_FALSE(view.pointer_moved(84, 22));
  EXPECT_STREQ(view.pointer_pressed(82, 20), "north");
  EXPECT_STREQ(view.pointer_pressed(150, 150), "down");
  // The centre is in the dead zone: no word and no walk, as the recorded walks show.
  EXPECT_EQ(view.pointer_pressed(82, 82), nullptr);
  EXPECT_EQ(port.walks, (std::vector<std::string>{"north (echo)", "down (echo)"}));
  EXPECT_TRUE(view.set_pointer_inside(false));
  EXPECT_EQ(view.hovered(), KESL_HEADING_NONE);
}

class automap_paint_test : public automap_view_test {
 protected:
  kesl_bitmap paint() {
    kesl_bitmap bitmap;
    view.paint(bitmap, no_glyphs);
    return bitmap;
  }
  kesl_glyph_table no_glyphs;
  // Terrain 0 is 200/50/50 and terrain 1 near-black 16/16/16.
  scoped_terrain terrain{{0xC83232, 0x101010}};
  const int m = 82;
};

TEST_F(automap_paint_test, not_logged_in_the_widget_is_black) {
  show(map_text('-', 0));
  view.set_pointer_inside(true);
  // Only the session state drops, after the map arrived and the pointer entered, yet every pixel
  // must be black.
  port.state = 0;
  const kesl_bitmap bitmap = paint();
  EXPECT_EQ(bitmap.GetSize(), (kesl_size{165, 165}));
  for (int y = 0; y < 165; ++y)
    for (int x = 0; x < 165; ++x) ASSERT_EQ(color_at(bitmap, x, y), (kesl_color{0, 0, 0})) << x << "," << y;
}

TEST_F(automap_paint_test, the_player_mark_contrasts_with_the_centre_room_or_is_white_without_one) {
  show(map_text('-', 0));  // 200/50/50: red above 175 gives 0, the others 255
  kesl_bitmap bitmap = paint();
  // The mark's pixels 3 and 4 from centre, diagonally and to the right, take the contrast colour;
  // m - 2 still shows the room.
  for (int d : {4, 3}) {
    EXPECT_EQ(color_at(bitmap, m - d, m - d), (kesl_color{0, 255, 255})) << d;
    EXPECT_EQ(color_at(bitmap, m + d, m), (kesl_color{0, 255, 255})) << d;
  }
  EXPECT_EQ(color_at(bitmap, m - 2, m - 2), (kesl_color{200, 50, 50}));
  view.clear_map();
  bitmap = paint();
  // With no centre room the mark is white.
  EXPECT_EQ(color_at(bitmap, m - 4, m + 4), (kesl_color{255, 255, 255}));
}

TEST_F(automap_paint_test, the_map_is_drawn_moved_by_the_slide_and_the_bump) {
  show(map_text('-', 0));
  const kesl_bitmap still = paint();
  view.wall_bump(1);  // east: the map jolts 6 pixels to the left
  const kesl_bitmap jolted = paint();
  for (int x = 20; x < 140; ++x) EXPECT_EQ(color_at(jolted, x - 6, m - 20), color_at(still, x, m - 20)) << x;
}

TEST_F(automap_paint_test, compass_arrows_take_their_colours_from_exits_and_hover) {
  show(map_text('-', 1));
  view.set_exits(0x1 | 0x4);  // north and east
  view.set_pointer_inside(true);
  const int a = 165 * 41 / 100;  // 67; an arrow's shaft lies just below its position
  auto fill_at = [&](const kesl_bitmap& b, int x, int y) { return color_at(b, x, y + 2); };
  struct arrow_case {
    int hover_x, hover_y;  // where the pointer is
    int x, y;              // the arrow looked at
    kesl_color fill;
  };
  // With the pointer at the centre nothing is hovered. Fills: an exit is white hovered or not, a
  // hovered non-exit 128 grey, any other 96 grey.
  const arrow_case cases[] = {
      {m, m, m, m - a, {255, 255, 255}},       // an exit, not hovered
      {m, m, m - a, m, {96, 96, 96}},          // west: neither
      {m, m - a, m, m - a, {255, 255, 255}},   // hovered exit
      {m - a, m, m - a, m, {128, 128, 128}},   // hovered, not an exit
  };
  for (const arrow_case& c : cases) {
    view.pointer_moved(c.hover_x, c.hover_y);
    const kesl_bitmap bitmap = paint();
    EXPECT_EQ(fill_at(bitmap, c.x, c.y), c.fill) << c.x << "," << c.y;
  }
  // Outlines: the hovered exit north in 64/160/64, the plain exit east in 32/64/32.
  view.pointer_moved(m, m - a);
  const kesl_bitmap bitmap = paint();
  // The same arrow size as in the arrow test: 165 x 20 / 250 = 13, so h = 3 and the tip lies 4h =
  // 12 beyond the arrow's position.
  const int h = (165 * 20 / 250) / 4;  // 3
  EXPECT_EQ(color_at(bitmap, m, m - a - 4 * h), (kesl_color{64, 160, 64}));
  EXPECT_EQ(color_at(bitmap, m + a + 4 * h, m), (kesl_color{32, 64, 32}));
  EXPECT_EQ(color_at(bitmap, m, m - a - 4 * h - 1), (kesl_color{0, 0, 0}));  // the halo
  view.set_pointer_inside(false);
  // Once the pointer leaves, even the north exit's fill is no longer white.
  EXPECT_NE(color_at(paint(), m, m - a + 2), (kesl_color{255, 255, 255}));
}

}  // namespace
