// The real client's status widgets against the demo world with its game
// clock stopped: after login the status display shows the hit-point bar, the
// sky bar the daylight of that minute and the group panel its rows; sparring
// brings up the opponent bar with the dummy's name; dismissing the companion
// shrinks the group panel; and when the world goes away the status display
// and the group panel hide and the status icons clear.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/client_harness.h"
#include "tools/demo/demo_player.h"
#include "tools/demo/demo_world.h"
#include "widgets/sky.h"

namespace {

constexpr int step_ms = 8000;
constexpr int clock_minute = 700;  // late morning: full daylight, no dawn or dusk glow

bool window_shown(const std::string& dump, const std::string& name) {
  e2e_window_line line;
  return e2e_window(dump, name, &line) && line.shown;
}

TEST(ClientStatusWidgets, ShowTheGameStateAndFollowSparDismissAndDisconnect) {
  e2e_client_harness run;
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump, clock_minute));
  // Nothing of the game shows before a character plays.
  EXPECT_FALSE(window_shown(dump, "main status display")) << dump;
  EXPECT_FALSE(window_shown(dump, "main group display")) << dump;

  ASSERT_TRUE(run.log_in_as("aldo", "hunter2", &dump));
  ASSERT_TRUE(run.wait_dump(
      [](const std::string& d) {
        return e2e_field(d, "session_state") == "2" && e2e_field(d, "group_members") == "3" &&
               window_shown(d, "main group display") && window_shown(d, "main status display");
      },
      step_ms, &dump))
      << dump;
  EXPECT_TRUE(window_shown(dump, "main status bar")) << dump;
  EXPECT_TRUE(window_shown(dump, "main sky bar")) << dump;
  EXPECT_EQ(e2e_field(dump, "status_icons"), "10100");  // the icons the world sends at login

  // The hit-point bar in its dark red.
  e2e_picture status;
  ASSERT_TRUE(run.shot("main status display", &status));
  EXPECT_GT(status.count(128, 0, 0), 0);
  EXPECT_EQ(status.count(128, 64, 32), 0);  // no opponent yet

  // The sky of the stopped minute, in the start room's light.
  kesl_sky sky;
  sky.outdoors = kesl_demo_room_at(kesl_demo_start_room).outdoors;
  sky.sky_visible = true;
  sky.minute = clock_minute;
  sky.known = true;
  const kesl_color daylight = kesl_sky_color(kesl_daylight(clock_minute, kesl_sky_top_brightness(sky)));
  e2e_picture sky_shot;
  ASSERT_TRUE(run.shot("main sky bar", &sky_shot));
  EXPECT_GT(sky_shot.count(daylight.r, daylight.g, daylight.b), sky_shot.width * sky_shot.height / 2)
      << "sky colour " << int(daylight.r) << "/" << int(daylight.g) << "/" << int(daylight.b);

  // The group rows: Aldo's mana (80 of 100) fills part of his second bar in
  // its colour, inverted or not; the panel is as tall as its three rows.
  e2e_picture group;
  ASSERT_TRUE(run.shot("main group display", &group));
  EXPECT_GT(group.count(0, 64, 160), 0) << dump;
  e2e_window_line full_group;
  ASSERT_TRUE(e2e_window(dump, "main group display", &full_group));

  // Sparring: the opponent bar with the dummy's name, then none again.
  ASSERT_TRUE(run.type("spar"));
  ASSERT_TRUE(run.wait_dump(
      [](const std::string& d) {
        const std::string enemy = e2e_field(d, "status_enemy");
        return enemy.find(kesl_demo_player::dummy_name) != std::string::npos && enemy.rfind("100 ", 0) != 0;
      },
      step_ms, &dump))
      << dump;
  ASSERT_TRUE(run.shot("main status display", &status));
  EXPECT_GT(status.count(128, 64, 32), 0);
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "status_enemy") == "-1 (no enemy)"; },
                            step_ms, &dump))
      << dump;

  // Dismissing the companion leaves one member and a shorter panel.
  ASSERT_TRUE(run.type("dismiss"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "group_members") == "1"; }, step_ms,
                            &dump))
      << dump;
  ASSERT_TRUE(run.wait_dump(
      [&](const std::string& d) {
        e2e_window_line line;
        return e2e_window(d, "main group display", &line) && line.height < full_group.height;
      },
      step_ms, &dump))
      << dump;
  EXPECT_TRUE(window_shown(dump, "main group display"));

  // The world goes away: the game widgets hide and the icons clear.
  run.stop_world();
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "session_state") == "0"; }, step_ms,
                            &dump))
      << dump;
  EXPECT_FALSE(window_shown(dump, "main status display")) << dump;
  EXPECT_FALSE(window_shown(dump, "main group display")) << dump;
  EXPECT_FALSE(window_shown(dump, "main status bar")) << dump;
  EXPECT_EQ(e2e_field(dump, "group_members"), "0");
  EXPECT_EQ(e2e_field(dump, "status_icons"), "00000");
}

}  // namespace
