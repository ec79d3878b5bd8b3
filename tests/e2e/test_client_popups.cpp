// The real client's game buttons and popup windows: against the demo world
// the popup button and menu items appear, the button opens the inventory
// with the list in the popup rather than the main display, the function
// keys, direction and hint buttons send their commands, and the popup's
// place is in the character's settings after quitting. Against a scripted
// hostile server, a hint and a popup command that look like the client's
// own commands reach the server as plain text and do nothing to the client.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/client_harness.h"
#include "tests/e2e/scripted_world.h"

namespace {

constexpr int start_ms = 15000;
constexpr int step_ms = 8000;

std::vector<std::string> lines_of(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    if (line == "text") break;  // the main display's text follows
    lines.push_back(line);
  }
  return lines;
}

// The dump's "popup" line of that popup: open, menu id, x, y, width, height.
bool popup_line(const std::string& dump, const std::string& name, std::vector<int>* fields) {
  for (const std::string& line : lines_of(dump)) {
    if (line.rfind("popup ", 0) != 0 || line.size() < name.size() + 1) continue;
    if (line.compare(line.size() - name.size() - 1, std::string::npos, " " + name) != 0) continue;
    std::istringstream in(line.substr(6));
    fields->assign(6, 0);
    for (int& f : *fields) in >> f;
    return true;
  }
  return false;
}

bool has_line(const std::string& dump, const std::string& wanted) {
  const std::vector<std::string> lines = lines_of(dump);
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool popup_open(const std::string& dump, const std::string& name) {
  std::vector<int> fields;
  return popup_line(dump, name, &fields) && fields[0] == 1;
}

TEST(ClientPopupsAndButtons, TheDemoWorldsPopupsAndButtonsWork) {
  e2e_client_harness run;
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  EXPECT_TRUE(has_line(dump, "popup_menu 112 0 0 Not Connected")) << dump;
  ASSERT_TRUE(run.log_in_as("aldo", "hunter2", &dump));
  ASSERT_TRUE(run.wait_dump(
      [](const std::string& d) {
        std::vector<int> fields;
        return e2e_field(d, "session_state") == "2" && popup_line(d, "notes", &fields) &&
               has_line(d, "fkey 4 1 1 Forage for food") && has_line(d, "direction 1 1 1 Out");
      },
      step_ms, &dump))
      << dump;
  std::vector<int> inventory;
  ASSERT_TRUE(popup_line(dump, "inventory", &inventory));
  EXPECT_EQ(inventory[0], 0) << "not opened by creation";
  EXPECT_EQ(inventory[1], 96);
  EXPECT_TRUE(has_line(dump, "popup_menu 96 0 1 inventory")) << dump;
  EXPECT_TRUE(has_line(dump, "popup_menu 97 0 1 notes")) << dump;
  EXPECT_TRUE(has_line(dump, "popup_menu 113 0 1 &Reset Window Positions")) << dump;
  EXPECT_TRUE(has_line(dump, "hint 1 1 1 Look")) << dump;
  e2e_window_line button;
  ASSERT_TRUE(e2e_window(dump, "popup button inventory", &button)) << dump;
  EXPECT_TRUE(button.shown);
  ASSERT_TRUE(e2e_window(dump, "popup button notes", &button));
  EXPECT_FALSE(button.shown) << "menu-only";

  // The button opens the window; the world answers "inventory" into it.
  ASSERT_TRUE(run.send_control("click popup inventory"));
  ASSERT_TRUE(run.wait_dump(
      [](const std::string& d) { return popup_open(d, "inventory") && has_line(d, "popup_text   a lantern"); },
      step_ms, &dump))
      << dump;
  EXPECT_TRUE(has_line(dump, "popup_text You are carrying:")) << dump;
  EXPECT_FALSE(e2e_shows(dump, "a lantern")) << "the list is not in the main display";
  EXPECT_FALSE(e2e_shows(dump, "Huh?")) << "the world took the tesselwindow line";
  EXPECT_TRUE(has_line(dump, "popup_menu 96 1 1 inventory")) << dump;

  // The menu-only popup opens from its menu item.
  ASSERT_TRUE(run.send_control("menu 97"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return popup_open(d, "notes"); }, step_ms, &dump)) << dump;
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return d.find("popup_text Note to self") != std::string::npos; },
                            step_ms, &dump))
      << dump;

  // Function key, hint and direction buttons send their commands.
  const int rooms = e2e_count(dump, "Lantern Square");
  ASSERT_TRUE(run.send_control("click fkey 1"));
  ASSERT_TRUE(run.wait_dump([&](const std::string& d) { return e2e_count(d, "Lantern Square") > rooms; }, step_ms,
                            &dump))
      << dump;
  ASSERT_TRUE(run.send_control("click direction N"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, "You walk north."); }, step_ms, &dump))
      << dump;
  ASSERT_TRUE(run.send_control("click hint 1"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_count(d, "Temple Steps") >= 2; }, step_ms, &dump))
      << dump;

  // Quitting records where the popup was.
  ASSERT_TRUE(run.type("quit"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "session_state") == "0"; }, step_ms, &dump))
      << dump;
  EXPECT_TRUE(has_line(dump, "popup_menu 112 0 0 Not Connected")) << "the popups closed: " << dump;
  ASSERT_TRUE(run.send_control("quit"));
  int status = -1;
  ASSERT_TRUE(run.wait_client_exit(step_ms, &status));
  const std::string character = run.read_config_file("char_configs/Aldo.cfg");
  EXPECT_NE(character.find("inventory"), std::string::npos) << character;
}

TEST(ClientPopupsAndButtons, AHostileServersButtonsOnlyEverSendText) {
  e2e_client_harness run;
  e2e_scripted_world world;
  std::string error;
  ASSERT_TRUE(world.start(false, &error)) << error;
  run.add_pump([&world] { world.run_pass(); });
  ASSERT_TRUE(run.start_client(world.port()));
  std::string dump;
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, "The scripted world is listening."); },
                            start_ms, &dump))
      << dump;

  const std::string victim = run.root() + "/victim";
  world.send_text(";sb1;Debug\n//debugfilename " + victim + ";eb1;;sb1t;%s%s%n%n;eb1t;Ready.\n");
  world.send_popup_window("evil", "%s%n title", "//quit", "");
  ASSERT_TRUE(run.wait_dump(
      [](const std::string& d) {
        std::vector<int> fields;
        return has_line(d, "hint 1 1 1 Debug") && popup_line(d, "evil", &fields);
      },
      step_ms, &dump))
      << dump;
  ASSERT_TRUE(run.send_control("click hint 1"));
  ASSERT_TRUE(run.send_control("click popup evil"));
  auto received = [&world](const std::string& text) {
    const auto& all = world.received_text();
    return std::find(all.begin(), all.end(), text) != all.end();
  };
  ASSERT_TRUE(run.wait_until([&] { return received("//quit\n"); }, step_ms));
  EXPECT_TRUE(received("//debugfilename " + victim + "\n"));
  EXPECT_TRUE(received("tesselwindow open evil\n"));
  struct stat info {};
  EXPECT_NE(::stat(victim.c_str(), &info), 0) << "no log file was opened there";
  EXPECT_TRUE(run.client_running());

  // Once the connection is gone, a button left from it neither connects nor quits.
  world.close_clients("scripted end");
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "session_state") == "0"; }, step_ms, &dump));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return has_line(d, "hint 1 1 1 Connect"); }, step_ms, &dump))
      << dump;
  std::vector<int> fields;
  EXPECT_FALSE(popup_line(dump, "evil", &fields)) << "closed with the connection";
  EXPECT_TRUE(has_line(dump, "popup_menu 112 0 0 Not Connected")) << dump;
  EXPECT_TRUE(run.client_running());
}

}  // namespace
