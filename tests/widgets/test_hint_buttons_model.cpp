// The hint buttons as the server defines them: label and command lines,
// tooltips, bogus numbers, clearing, the disconnected pair, and the column
// with its group gaps.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "widgets/hint_buttons_model.h"

namespace {

// Sets button n from the given bytes; tooltip selects whether the data is a tooltip instead of
// label and command.
bool setup(kesl_hint_buttons_model& model, int n, const std::string& data, bool tooltip = false) {
  return model.setup(n, tooltip, data.data(), data.size());
}

struct hint_case {
  const char* what;
  std::string data;
  const char* label;
  const char* command;
};

TEST(hint_buttons_model, label_and_command_come_from_the_first_two_lines) {
  const std::vector<hint_case> cases = {
      {"one line is label and command", "North gate", "North gate", "North gate"},
      {"a second line is the command", "Buy bread\nbuy bread 2", "Buy bread", "buy bread 2"},
      {"an empty second line leaves the label as command", "Rest\n", "Rest", "Rest"},
      {"carriage returns are not part of either", "Look\r\nlook here\r\nthird", "Look", "look here"},
      {"text after a NUL is not part of the data", std::string("Sit\0stand", 9), "Sit", "Sit"},
  };
  for (const hint_case& c : cases) {
    kesl_hint_buttons_model model;
    // Button 5 is simply one number inside the valid range.
    ASSERT_TRUE(setup(model, 5, c.data)) << c.what;
    const kesl_hint_button_data& b = model.button(5);
    EXPECT_EQ(b.label, c.label) << c.what;
    EXPECT_EQ(b.command, c.command) << c.what;
    // A button the server defines is lit, enabled and marked as coming from the server.
    EXPECT_TRUE(b.lit && b.enabled && b.from_server) << c.what;
  }
}

TEST(hint_buttons_model, a_tooltip_tag_changes_only_the_tooltip) {
  kesl_hint_buttons_model model;
  ASSERT_TRUE(setup(model, 2, "Pray\npray"));
  // A tooltip update keeps the label and command set earlier, and the tooltip text keeps its line
  // break.
  ASSERT_TRUE(setup(model, 2, "Kneel at the altar\nand pray.", true));
  EXPECT_EQ(model.button(2).tooltip, "Kneel at the altar\nand pray.");
  EXPECT_EQ(model.button(2).label, "Pray");
  EXPECT_EQ(model.button(2).command, "pray");

  ASSERT_TRUE(setup(model, 7, "Only a tip", true));
  EXPECT_FALSE(model.button(7).enabled) << "a tooltip alone does not show a button";
}

TEST(hint_buttons_model, bogus_numbers_change_nothing) {
  kesl_hint_buttons_model model;
  // The copy lets the loop at the end prove that no rejected call changed any button.
  const kesl_hint_buttons_model before = model;
  // Valid numbers start at 1, and 13 already lies past the end, in both the label and the tooltip
  // form.
  for (int n : {0, -1, 13, 9999}) {
    EXPECT_FALSE(setup(model, n, "X")) << n;
    EXPECT_FALSE(setup(model, n, "X", true)) << n;
  }
  for (int n = 1; n <= kesl_hint_buttons_model::count; ++n) EXPECT_EQ(model.button(n), before.button(n));
}

TEST(hint_buttons_model, long_lines_are_cut_to_the_button_limit) {
  kesl_hint_buttons_model model;
  // The 500-character label and command are each cut to max_text.
  ASSERT_TRUE(setup(model, 1, std::string(500, 'l') + "\n" + std::string(500, 'c')));
  EXPECT_EQ(model.button(1).label.size(), kesl_hint_buttons_model::max_text);
  EXPECT_EQ(model.button(1).command.size(), kesl_hint_buttons_model::max_text);
}

TEST(hint_buttons_model, clearing_and_the_disconnected_pair) {
  kesl_hint_buttons_model model;
  for (int n = 1; n <= 12; ++n) ASSERT_TRUE(setup(model, n, "Hint"));
  // clear_all() resets each of the twelve buttons to default data.
  model.clear_all();
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(model.button(n), kesl_hint_button_data{}) << n;

  // The stale server button 6 is gone after set_disconnected(), as the check on buttons 2 to 11
  // shows.
  setup(model, 6, "Stale");
  model.set_disconnected();
  const kesl_hint_button_data& connect = model.button(1);
  EXPECT_EQ(connect.label, "Connect");
  EXPECT_EQ(connect.command, "connect");
  EXPECT_EQ(connect.tooltip,
            "You are currently not connected to the game\nserver.  To connect, press this button or\ntype 'connect' "
            "into the command window.");
  const kesl_hint_button_data& quit = model.button(12);
  EXPECT_EQ(quit.label, "Quit");
  EXPECT_EQ(quit.command, "quit");
  EXPECT_EQ(quit.tooltip,
            "You are currently not connected to the game\nserver.  To exit this program, you can press this\nbutton "
            "or type 'quit' into the command window.");
  for (const kesl_hint_button_data* b : {&connect, &quit}) {
    EXPECT_TRUE(b->lit && b->enabled);
    // Connect and Quit are lit and enabled but not marked as coming from the server.
    EXPECT_FALSE(b->from_server) << "the player's own Connect and Quit";
  }
  for (int n = 2; n <= 11; ++n) EXPECT_FALSE(model.button(n).enabled) << n;
}

TEST(hint_buttons_model, the_column_sets_groups_apart) {
  kesl_hint_buttons_model model;
  for (int n : {2, 3, 5, 6, 7}) setup(model, n, "H");
  // Buttons are 97 by 26 at the given x; the first shown one starts 16 below the given top: 134 +
  // 16 = 150.
  const auto places = kesl_layout_hint_buttons(model, 900, 134);
  EXPECT_FALSE(places[0].shown);
  EXPECT_EQ(places[1], (kesl_hint_place{true, 900, 150, 97, 26})) << "a group starts 16 pixels down";
  EXPECT_EQ(places[2], (kesl_hint_place{true, 900, 183, 97, 26})) << "33 pixels below the one before";
  EXPECT_FALSE(places[3].shown);
  // One or more hidden buttons open a single gap: 183 + 33 + 16 = 232, not one gap per hidden
  // button.
  EXPECT_EQ(places[4].y, 232) << "after a hidden one: 33 + 16";
  EXPECT_EQ(places[5].y, 265);
  EXPECT_EQ(places[6].y, 298);
  for (int i = 7; i < 12; ++i) EXPECT_FALSE(places[i].shown) << i;

  model.set_disconnected();
  const auto disconnected = kesl_layout_hint_buttons(model, 0, 2);
  // Connect, the first shown button, again starts 16 below the top: 2 + 16 = 18.
  EXPECT_EQ(disconnected[0].y, 18);
  // The ten hidden buttons between Connect and Quit add only one gap of 16.
  EXPECT_EQ(disconnected[11].y, 18 + 33 + 16) << "Quit is set apart from Connect";
}

}  // namespace
