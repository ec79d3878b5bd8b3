// The real client's map against the demo world: black before login; after
// login its centre shows the start room's terrain colour, docked in the left
// column of the default layout; "east" slides it along until it rests on the
// Kettle's wooden floor; a click on the compass's W arrow walks the player back to the
// square; and when the world goes away the map is black again. A character
// whose settings dock the big map in the main display finds it in the
// display's top right corner, two cells in from its edges.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/client_harness.h"
#include "tools/demo/demo_map.h"
#include "tools/demo/demo_player.h"
#include "tools/demo/demo_world.h"

namespace {

constexpr int step_ms = 8000;
constexpr const char* renderer_name = "main automap renderer";

struct rgb {
  int r;
  int g;
  int b;
};
rgb colour_of(int terrain) {
  const uint32_t main = kesl_demo_terrain_colours_of(terrain).main;
  return {static_cast<int>(main >> 16), static_cast<int>((main >> 8) & 0xFF), static_cast<int>(main & 0xFF)};
}

// The commonest colour of the room square at the picture's centre (two
// cells wide): the room's own colour, beside the roads through it, the
// player's mark and the texture specks.
rgb centre_colour(const e2e_picture& picture) {
  const int m = picture.width / 2;
  std::map<std::tuple<int, int, int>, int> counts;
  for (int y = m - 7; y <= m + 7; ++y) {
    for (int x = m - 7; x <= m + 7; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
      ++counts[{static_cast<unsigned char>(picture.rgb[at]), static_cast<unsigned char>(picture.rgb[at + 1]),
                static_cast<unsigned char>(picture.rgb[at + 2])}];
    }
  }
  std::tuple<int, int, int> best{-1, -1, -1};
  int most = 0;
  for (const auto& [colour, n] : counts) {
    if (n > most) {
      most = n;
      best = colour;
    }
  }
  return {std::get<0>(best), std::get<1>(best), std::get<2>(best)};
}

bool same(rgb a, rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

std::string text_of(rgb c) { return std::to_string(c.r) + "/" + std::to_string(c.g) + "/" + std::to_string(c.b); }

// Shots of the map until its centre room has that colour.
bool wait_centre(e2e_client_harness& run, rgb colour, e2e_picture* picture) {
  return run.wait_until([&] { return run.shot(renderer_name, picture) && same(centre_colour(*picture), colour); },
                        step_ms);
}

// The first pixel of that colour on row y, from the left; the width when none.
int first_x_of(const e2e_picture& picture, rgb colour, int y) {
  for (int x = 0; x < picture.width; ++x) {
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    if (same({static_cast<unsigned char>(picture.rgb[at]), static_cast<unsigned char>(picture.rgb[at + 1]),
              static_cast<unsigned char>(picture.rgb[at + 2])},
             colour))
      return x;
  }
  return picture.width;
}

bool all_black(const e2e_picture& picture) { return picture.count(0, 0, 0) == picture.width * picture.height; }

const kesl_demo_player* player_named(kesl_demo_server& world, const std::string& name) {
  for (const kesl_demo_player* player : world.roster().players())
    if (player->name() == name) return player;
  return nullptr;
}

TEST(ClientAutomap, DrawsTheRoomSlidesEastWalksBackByTheCompassAndGoesBlackOnDisconnect) {
  e2e_client_harness run;
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  e2e_picture picture;
  ASSERT_TRUE(run.shot(renderer_name, &picture));
  EXPECT_EQ(picture.width, 165);  // cell size 9
  EXPECT_TRUE(all_black(picture)) << "no map before login";

  ASSERT_TRUE(run.log_in_as("aldo", "hunter2", &dump));

  // The square's cobbles under the player's mark.
  const rgb cobbles = colour_of(kesl_demo_map_place_of(kesl_demo_start_room).terrain);
  EXPECT_TRUE(wait_centre(run, cobbles, &picture)) << text_of(centre_colour(picture));

  // Docked in the default layout's left column, at its bottom: its lower
  // edge two pixels above the window's, level with the function-key row.
  dump = run.dump();
  e2e_window_line map;
  e2e_window_line status_bar;
  e2e_window_line fkey;
  ASSERT_TRUE(e2e_window(dump, "main automap", &map)) << dump;
  ASSERT_TRUE(e2e_window(dump, "main status bar", &status_bar)) << dump;
  ASSERT_TRUE(e2e_window(dump, "fkey button 1", &fkey)) << dump;
  EXPECT_TRUE(map.shown);
  EXPECT_EQ(map.x, 2);
  EXPECT_EQ(map.width, 167);
  EXPECT_EQ(map.height, 188);
  EXPECT_EQ(map.y + map.height, fkey.y + fkey.height) << dump;
  EXPECT_EQ(status_bar.x, map.x + map.width + 2) << "the central column starts beside the map";

  // East into the Kettle: the map slides in from the right and rests on its
  // wooden floor. The slide lasts six animation steps of 20 ms; shots taken
  // back to back catch the Kettle's left edge on its way past the centre.
  ASSERT_TRUE(run.type("east"));
  const rgb wood = colour_of(kesl_demo_map_place_of(2).terrain);
  std::vector<int> edges;
  EXPECT_TRUE(run.wait_until(
      [&] {
        if (!run.shot(renderer_name, &picture)) return false;
        edges.push_back(first_x_of(picture, wood, picture.height / 2 - 6));
        // At rest: the centre is wood and the edge stood still for a shot.
        const std::size_t n = edges.size();
        return same(centre_colour(picture), wood) && n >= 2 && edges[n - 1] == edges[n - 2];
      },
      step_ms))
      << text_of(centre_colour(picture));
  const int centre = picture.width / 2;
  // At rest before the step the Kettle starts one room to the right of the
  // centre room, and after it at the centre room's left edge; in between it
  // was on its way.
  bool sliding = false;
  for (int edge : edges) sliding = sliding || (edge > centre - 7 && edge < centre + 8);
  EXPECT_TRUE(sliding) << "the Kettle's left edge in each shot: " << testing::PrintToString(edges);
  EXPECT_LE(edges.back(), centre - 7) << "it rests with the Kettle in the centre: " << testing::PrintToString(edges);
  ASSERT_TRUE(run.wait_until(
      [&] {
        const kesl_demo_player* aldo = player_named(*run.world(), "Aldo");
        return aldo && aldo->room() == 2;
      },
      step_ms));

  // The W arrow of the compass, a little inside the left edge, walks west.
  const int m = picture.width / 2;
  const int a = picture.width * 41 / 100;
  ASSERT_TRUE(run.send_control(std::string("move ") + renderer_name + " " + std::to_string(m - a) + " " +
                               std::to_string(m)));
  ASSERT_TRUE(run.send_control(std::string("click ") + renderer_name + " " + std::to_string(m - a) + " " +
                               std::to_string(m)));
  ASSERT_TRUE(run.wait_until(
      [&] {
        const kesl_demo_player* aldo = player_named(*run.world(), "Aldo");
        return aldo && aldo->room() == kesl_demo_start_room;
      },
      step_ms));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, "You walk west."); }, step_ms, &dump))
      << dump;
  EXPECT_TRUE(wait_centre(run, cobbles, &picture)) << text_of(centre_colour(picture));

  // The world goes away: the map is emptied and drawn black.
  run.stop_world();
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "session_state") == "0"; }, step_ms,
                            &dump))
      << dump;
  ASSERT_TRUE(run.shot(renderer_name, &picture));
  EXPECT_TRUE(all_black(picture));
}

TEST(ClientAutomap, ACharacterWithTheEmbeddedLayoutFindsTheBigMapInTheMainDisplaysCorner) {
  e2e_client_harness run;
  // Aldo's own settings: layout 0 ("Embedded"), the map docked at cell size 13.
  std::filesystem::create_directories(run.config_dir() + "/char_configs");
  {
    std::ofstream settings(run.config_dir() + "/char_configs/Aldo.cfg");
    ASSERT_TRUE(settings.good());
    settings << "<single_config>\n  <name>Aldo</name>\n  <current_layout>0</current_layout>\n"
                "  <automap_docked>1</automap_docked>\n  <automap_display>1</automap_display>\n"
                "  <automap_size>13</automap_size>\n</single_config>\n";
  }
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  ASSERT_TRUE(run.log_in_as("aldo", "hunter2", &dump));
  const int width = 18 * 13 + 3 + 2;
  const int height = 18 * 13 + 3 + 23;
  ASSERT_TRUE(run.wait_dump(
      [&](const std::string& d) {
        // Logged in, the character's settings applied and the window laid out for them.
        e2e_window_line map;
        e2e_window_line text;
        e2e_window_line group;
        return e2e_field(d, "session_state") == "2" && e2e_window(d, "main automap", &map) && map.shown &&
               map.width == width && e2e_window(d, "kesl_textctrl", &text) && text.x == 0 &&
               e2e_window(d, "main group display", &group) && group.shown;
      },
      step_ms, &dump))
      << dump;
  e2e_window_line map;
  e2e_window_line main_display;
  e2e_window_line group;
  ASSERT_TRUE(e2e_window(dump, "main automap", &map));
  ASSERT_TRUE(e2e_window(dump, "kesl_textctrl", &main_display)) << dump;
  ASSERT_TRUE(e2e_window(dump, "main group display", &group)) << dump;
  EXPECT_EQ(map.height, height);
  // In the main display's coordinates: two cells from its top and right edges.
  EXPECT_EQ(map.x, main_display.width - width - 2 * 13) << dump;
  EXPECT_EQ(map.y, 2 * 13) << dump;
  // The group panel hangs 10 pixels below it, as wide (in the window's
  // coordinates, which are the main display's here: it starts at 0, 0).
  EXPECT_EQ(main_display.x, 0);
  EXPECT_EQ(main_display.y, 0);
  EXPECT_EQ(group.x, map.x);
  EXPECT_EQ(group.y, map.y + map.height + 10);
  EXPECT_EQ(group.width, width);

  e2e_picture picture;
  ASSERT_TRUE(run.shot(renderer_name, &picture));
  EXPECT_EQ(picture.width, width - 2);
  const rgb cobbles = colour_of(kesl_demo_map_place_of(kesl_demo_start_room).terrain);
  EXPECT_TRUE(wait_centre(run, cobbles, &picture)) << text_of(centre_colour(picture));
}

}  // namespace
