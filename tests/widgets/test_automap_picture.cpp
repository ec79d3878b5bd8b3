// The map picture at cell size 5 (and 9 for textures) on small fixtures
// around the centre room (11, 11): squares, seams, corner blends, textures,
// diagonal bands and doors, wall stubs, roads and paths, markers, link marks.

#include <gtest/gtest.h>

#include <algorithm>

#include "automap_fixture.h"
#include "core/random.h"
#include "pixel_picture.h"
#include "widgets/automap_picture.h"

namespace {

using namespace kesl_automap_colors;

// At s = 5 the room (11, 11) covers 54..63 in both axes, its centre is 58,
// and the corner (12, 12) is at 63.
constexpr int s = 5;

kesl_bitmap draw(const automap_text_builder& map, int cell_size = s, bool logged_in = true) {
  kesl_bitmap bitmap;
  kesl_draw_automap_picture(bitmap, map.grid(), kesl_automap_terrain(), cell_size, logged_in);
  return bitmap;
}

int count(const kesl_bitmap& bitmap, const kesl_color& c, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += color_at(bitmap, x, y) == c;
  return n;
}

class automap_picture_test : public ::testing::Test {
 protected:
  // Terrain 0 grey, 1 red, 2 blue.
  scoped_terrain terrain{{0x646464, 0xFF0000, 0x0000FF}};
  const kesl_color grey{100, 100, 100}, red{255, 0, 0}, blue{0, 0, 255};
};

TEST_F(automap_picture_test, a_room_is_a_square_of_two_cells_in_its_terrain_colour_and_unknown_terrain_is_black) {
  automap_text_builder map;
  map.room(11, 11, 1, 1).room(5, 5, 7, 1).room(7, 5, -3, 1);
  const kesl_bitmap bitmap = draw(map);
  EXPECT_EQ(bitmap.GetSize(), (kesl_size{116, 116}));
  // The square's rim blends into the black around it; the inside 55..61 is
  // the terrain colour but for one light and one shade texture pixel, which
  // for pure red are red and 85 % red.
  EXPECT_EQ(count(bitmap, red, 55, 55, 61, 61) + count(bitmap, {216, 0, 0}, 55, 55, 61, 61), 49);
  EXPECT_GE(count(bitmap, red, 55, 55, 61, 61), 47);
  for (int x = 54; x <= 63; ++x) {
    EXPECT_NE(color_at(bitmap, x, 53), black) << x;  // the rim reaches 2 pixels out
    EXPECT_EQ(color_at(bitmap, x, 51), black) << x;
  }
  // Terrain 7 has no entry and -3 is no index: both draw black.
  EXPECT_EQ(count(bitmap, black, 22, 22, 47, 35), 26 * 14);
}

TEST_F(automap_picture_test, the_picture_stays_black_until_the_player_is_logged_in) {
  automap_text_builder map;
  map.room(11, 11, 1, 1, 2).room(13, 11, 2, 1, 2).link(12, 11, 4);
  const kesl_bitmap bitmap = draw(map, s, false);
  EXPECT_EQ(count(bitmap, black, 0, 0, 115, 115), 116 * 116);
}

TEST_F(automap_picture_test, neighbouring_rooms_meet_in_a_blended_seam) {
  automap_text_builder map;
  map.room(11, 11, 1, 1).room(13, 11, 2, 1).room(11, 13, 2, 1);
  const kesl_bitmap bitmap = draw(map);
  const kesl_color across = color_at(bitmap, 63, 58), down = color_at(bitmap, 58, 63);
  EXPECT_GT(across.r, 0);
  EXPECT_GT(across.b, 0);
  EXPECT_GT(down.r, 0);
  EXPECT_GT(down.b, 0);
}

TEST_F(automap_picture_test, a_corner_blends_its_four_rooms_bilinearly) {
  automap_text_builder map;
  map.room(11, 11, 1, 1);  // only the north-west room: the rest counts black
  const kesl_bitmap bitmap = draw(map);
  const int expected[3][3] = {{144, 96, 48}, {97, 65, 33}, {50, 34, 18}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(color_at(bitmap, 62 + col, 62 + row), (kesl_color{expected[row][col], 0, 0})) << row << "," << col;
}

TEST_F(automap_picture_test, textures_are_stable_per_seed_in_light_and_shade_and_leave_the_process_generator_alone) {
  scoped_terrain textured{{0x646464}, {0x0A141E}, {0xC8D2DC}};
  const kesl_color shade{10, 20, 30}, light{200, 210, 220};
  auto room_with_seed = [](int seed) {
    automap_text_builder map;
    map.room(11, 11, 0, seed);
    return draw(map, 9);
  };
  const kesl_random_generator before = Random::snapshot();
  const kesl_bitmap first = room_with_seed(1234), again = room_with_seed(1234), other = room_with_seed(99);
  EXPECT_TRUE(Random::snapshot() == before);
  // s = 9: textures fall in 97..111; n = 15 * 15 / 32 = 7 draws of each.
  for (const kesl_color& c : {light, shade}) {
    const int n = count(first, c, 97, 97, 111, 111);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 7);
    EXPECT_EQ(count(first, c, 0, 0, 207, 207), n);  // nothing outside the room
  }
  auto same = [](const kesl_bitmap& a, const kesl_bitmap& b) {
    return std::equal(a.pixels(), a.pixels() + a.GetWidth() * a.GetHeight(), b.pixels());
  };
  EXPECT_TRUE(same(first, again));
  EXPECT_FALSE(same(first, other));
}

TEST_F(automap_picture_test, link_marks_show_doors_in_colour_and_walls_in_white) {
  // The vertical link (11, 12) below the room: its mark is on row 63.
  const struct {
    int code;
    kesl_color colour;
  } doors[] = {{2, green_door}, {3, red_door}};
  for (const auto& d : doors) {
    automap_text_builder map;
    map.room(11, 11, 0, 1).link(11, 12, d.code);
    const kesl_bitmap bitmap = draw(map);
    EXPECT_EQ(count(bitmap, d.colour, 56, 63, 60, 63), 5) << d.code;
    EXPECT_NE(color_at(bitmap, 55, 63), d.colour);
    EXPECT_NE(color_at(bitmap, 61, 63), d.colour);
  }
  automap_text_builder walled;
  walled.room(11, 11, 0, 1).link(11, 12, 4).link(12, 11, 4);
  const kesl_bitmap bitmap = draw(walled);
  EXPECT_EQ(count(bitmap, white, 55, 63, 61, 63), 7);  // the centre line, one longer each end
  EXPECT_EQ(count(bitmap, white, 56, 62, 60, 62), 5);
  EXPECT_EQ(count(bitmap, white, 56, 64, 60, 64), 5);
  EXPECT_EQ(count(bitmap, white, 63, 55, 63, 61), 7);  // the wall on the east link runs down
}

TEST_F(automap_picture_test, without_a_diagonal_a_corner_grows_white_stubs_towards_its_links) {
  automap_text_builder map;
  map.room(11, 11, 0, 1).room(13, 11, 0, 1).link(12, 11, 1);  // the link above the corner (12, 12)
  const kesl_bitmap bitmap = draw(map);
  EXPECT_EQ(count(bitmap, white, 63, 60, 63, 64), 5);  // x = cx from cy - hs - 1 to cy + 1
  EXPECT_EQ(count(bitmap, white, 62, 61, 62, 63), 3);
  EXPECT_EQ(count(bitmap, white, 64, 61, 64, 63), 3);
  EXPECT_EQ(count(bitmap, white, 60, 65, 66, 66), 0);  // the link below carries nothing
}

TEST_F(automap_picture_test, a_diagonal_band_takes_the_place_of_stubs_and_carries_its_door) {
  const struct {
    int code;
    kesl_color door;
    bool has_door;
  } cases[] = {{2, green_door, true}, {3, red_door, true}, {1, green_door, false}};
  for (const auto& c : cases) {
    automap_text_builder map;
    map.room(11, 11, 1, 1).room(13, 13, 2, 1).link(12, 11, 1).corner(12, 12, c.code, 4);
    const kesl_bitmap bitmap = draw(map);
    EXPECT_EQ(color_at(bitmap, 63, 61), white) << c.code;  // the band's north-east edge
    EXPECT_EQ(color_at(bitmap, 61, 63), white) << c.code;  // its south-west edge
    EXPECT_EQ(color_at(bitmap, 63, 63) == c.door, c.has_door) << c.code;
    EXPECT_NE(color_at(bitmap, 63, 60), white) << c.code;  // no stub towards the link above
  }
}

TEST_F(automap_picture_test, roads_are_brown_bands_between_road_rooms_and_a_wall_cuts_them) {
  automap_text_builder map;
  map.room(11, 11, 0, 5, 2).room(13, 11, 0, 6, 2);  // centres x 58 and 68 on row 58
  const kesl_bitmap road = draw(map);
  EXPECT_EQ(color_at(road, 57, 58), road_dark);
  EXPECT_EQ(color_at(road, 68, 57), road_light);
  EXPECT_EQ(color_at(road, 68, 59), road_light);
  EXPECT_EQ(color_at(road, 68, 58), road_dark);
  EXPECT_EQ(color_at(road, 69, 58), road_dark);
  for (int x = 58; x < 68; ++x) {
    EXPECT_EQ(count(road, road_dark, x, 56, x, 60), 1) << x;
    EXPECT_EQ(count(road, road_light, x, 56, x, 60), 2) << x;
  }
  map.link(12, 11, 4);
  const kesl_bitmap walled = draw(map);
  EXPECT_EQ(count(walled, road_dark, 0, 0, 115, 115) + count(walled, road_light, 0, 0, 115, 115), 0);
}

TEST_F(automap_picture_test, paths_are_dotted_dark_lines_and_diagonal_roads_get_light_edges) {
  automap_text_builder path;
  path.room(11, 11, 0, 5, 4).room(11, 13, 0, 6, 2);  // one path room makes it a path
  const kesl_bitmap dotted = draw(path);
  EXPECT_EQ(count(dotted, road_light, 0, 0, 115, 115), 0);
  const int dots = count(dotted, road_dark, 56, 58, 60, 67);
  EXPECT_GE(dots, 7);
  EXPECT_LE(dots, 10);

  automap_text_builder diagonal;  // north-east and south-west rooms of the corner (12, 12)
  diagonal.room(13, 11, 0, 5, 2).room(11, 13, 0, 6, 2).corner(12, 12, 1, 4);
  const kesl_bitmap road = draw(diagonal);
  EXPECT_EQ(color_at(road, 58, 68), road_dark);   // the walk starts at the south-west centre
  EXPECT_EQ(color_at(road, 68, 58), road_dark);   // and ends at the north-east one
  EXPECT_EQ(color_at(road, 57, 68), road_light);  // (cx - s - 1, cy + s) starts a light edge
}

TEST_F(automap_picture_test, markers_take_the_first_flag_that_applies_in_its_colour) {
  const struct {
    int room_flags, markers;
    kesl_color shown;
    kesl_color absent;
  } cases[] = {
      {0x20, 1, {255, 255, 0}, {0, 255, 0}}, {0, 1 | 2, {0, 255, 0}, {255, 0, 0}},
      {0, 2, {255, 0, 0}, {0, 255, 0}},      {0, 4, {0, 255, 255}, {255, 0, 0}},
      {0, 0x20, {5, 170, 255}, {0, 255, 255}}, {0, 0x10, {255, 0, 255}, {255, 167, 0}},
      {0, 8, {255, 167, 0}, {255, 0, 255}},
  };
  for (const auto& c : cases) {
    automap_text_builder map;
    map.room(11, 11, 0, 1, c.room_flags, c.markers);
    const kesl_bitmap bitmap = draw(map);
    EXPECT_GT(count(bitmap, c.shown, 54, 54, 63, 63), 0) << c.room_flags << "/" << c.markers;
    EXPECT_EQ(count(bitmap, c.absent, 0, 0, 115, 115), 0) << c.room_flags << "/" << c.markers;
  }
  automap_text_builder player;  // room flag 1: a black star and nothing else
  player.room(11, 11, 0, 1, 1 | 8, 1);
  const kesl_bitmap star = draw(player);
  EXPECT_EQ(color_at(star, 58, 55), black);
  EXPECT_EQ(count(star, {0, 255, 0}, 0, 0, 115, 115), 0);
}

TEST_F(automap_picture_test, up_and_down_marks_are_black_carets_at_the_top_and_bottom) {
  automap_text_builder map;
  map.room(11, 11, 0, 1, 8).room(13, 11, 0, 1, 0x10);
  const kesl_bitmap bitmap = draw(map);
  // r = 3, s / 3 = 1: the up caret's tip at (58, 55), drawn again at 56.
  for (auto [x, y] : {std::pair{58, 55}, {58, 56}, {57, 56}, {59, 56}, {68, 61}, {68, 60}, {67, 60}, {69, 60}})
    EXPECT_EQ(color_at(bitmap, x, y), black) << x << "," << y;
  EXPECT_EQ(color_at(bitmap, 58, 61), grey);
}

}  // namespace
