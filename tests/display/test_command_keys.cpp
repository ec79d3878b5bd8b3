/*
 * Checks how the command line logic routes keys and wheel input. A key press goes first to
 * walking, when keypad walking is on and neither Ctrl nor Shift is held. Otherwise the logic
 * handles it itself, swallows it at an edge where it has no effect, or passes it to the fixture's
 * on-key hook, whose answer decides whether the native control still sees it. key_down and key_up
 * together track held keys, so repeats can be flagged or suppressed.
 */
#include <gtest/gtest.h>

#include "command_line_fixture.h"

namespace {

TEST(command_keys, keypad_walking_asks_the_walk_hook_first) {
  command_line line;
  line.logic.set_keypad_walking(true);
  EXPECT_TRUE(line.tap(press(kesl_key_code::keypad_up)));
  ASSERT_EQ(line.hooks.walks.size(), 1u);
  // The pair is the walk code and the repeat flag. A walked key never reaches the on-key hook.
  EXPECT_EQ(line.hooks.walks[0], std::make_pair(2, false));
  EXPECT_TRUE(line.hooks.keys.empty());
}

TEST(command_keys, walk_codes_follow_the_keypad) {
  const std::pair<kesl_key_code, int> table[] = {
      {kesl_key_code::keypad_home, 1},      {kesl_key_code::keypad_up, 2},       {kesl_key_code::keypad_page_up, 3},
      {kesl_key_code::keypad_left, 4},      {kesl_key_code::keypad_right, 5},    {kesl_key_code::keypad_end, 6},
      {kesl_key_code::keypad_down, 7},      {kesl_key_code::keypad_page_down, 8}, {kesl_key_code::keypad_begin, 9},
      {kesl_key_code::keypad_minus, 10},    {kesl_key_code::keypad_plus, 11},    {kesl_key_code::up, 0},
      {kesl_key_code::character, 0},
  };
  // Keys outside the keypad, such as the plain arrow or a character, give walk code 0.
  for (const auto& [code, walk] : table) EXPECT_EQ(kesl_keypad_walk_code(code), walk) << static_cast<int>(code);
}

TEST(command_keys, a_held_keypad_key_is_reported_as_repeated) {
  command_line line;
  line.logic.set_keypad_walking(true);
  const kesl_key_press eight = press(kesl_key_code::keypad_up);
  // A second key_down with no key_up in between is reported as a repeat, and key_up makes the next
  // press a fresh one again.
  line.logic.key_down(eight, line.editor, line.hooks);
  line.logic.key_down(eight, line.editor, line.hooks);
  line.logic.key_up();
  line.logic.key_down(eight, line.editor, line.hooks);
  ASSERT_EQ(line.hooks.walks.size(), 3u);
  EXPECT_FALSE(line.hooks.walks[0].second);
  EXPECT_TRUE(line.hooks.walks[1].second);
  EXPECT_FALSE(line.hooks.walks[2].second);
}

TEST(command_keys, shift_or_ctrl_keypad_keys_skip_walking_and_reach_on_key) {
  command_line line;
  line.logic.set_keypad_walking(true);
  // Shift or Ctrl with a keypad key bypasses walking, so both presses reach the on-key hook.
  line.tap(press(kesl_key_code::keypad_up, false, true));
  line.tap(press(kesl_key_code::keypad_plus, true, false));
  EXPECT_TRUE(line.hooks.walks.empty());
  EXPECT_EQ(line.hooks.keys.size(), 2u);
}

TEST(command_keys, walking_off_offers_nothing_to_walk) {
  command_line line;
  line.tap(press(kesl_key_code::keypad_minus));
  EXPECT_TRUE(line.hooks.walks.empty());
  EXPECT_EQ(line.hooks.keys.size(), 1u);
}

TEST(command_keys, an_auto_repeating_ctrl_combination_reaches_on_key_once) {
  command_line line;
  const kesl_key_press plus = press(kesl_key_code::character, true, false, '=');
  // Three downs of Ctrl with '=' and no up reach the hook once. After key_up, the next down
  // reaches it again.
  line.logic.key_down(plus, line.editor, line.hooks);
  line.logic.key_down(plus, line.editor, line.hooks);
  line.logic.key_down(plus, line.editor, line.hooks);
  EXPECT_EQ(line.hooks.keys.size(), 1u);
  line.logic.key_up();
  line.logic.key_down(plus, line.editor, line.hooks);
  EXPECT_EQ(line.hooks.keys.size(), 2u);
}

TEST(command_keys, paging_ctrl_combinations_may_repeat) {
  for (kesl_key_code code : {kesl_key_code::up, kesl_key_code::down, kesl_key_code::page_up, kesl_key_code::page_down}) {
    command_line line;
    const kesl_key_press key = press(code, true);
    // Ctrl with up, down, page up or page down reaches the hook on every repeated down, 3 times
    // here.
    for (int i = 0; i < 3; ++i) line.logic.key_down(key, line.editor, line.hooks);
    EXPECT_EQ(line.hooks.keys.size(), 3u) << static_cast<int>(code);
  }
}

TEST(command_keys, keys_without_effect_at_the_edges_are_swallowed) {
  command_line line;
  // On an empty line with the caret at 0, backspace, left and keypad home would change nothing, so
  // tap returns true and the hook never sees them. End and right are swallowed the same way at the
  // end of "ab".
  EXPECT_TRUE(line.tap(press(kesl_key_code::backspace)));
  EXPECT_TRUE(line.tap(press(kesl_key_code::left)));
  EXPECT_TRUE(line.tap(press(kesl_key_code::keypad_home)));
  line.type("ab");
  EXPECT_TRUE(line.tap(press(kesl_key_code::end)));
  EXPECT_TRUE(line.tap(press(kesl_key_code::right)));
  EXPECT_TRUE(line.hooks.keys.empty());
  // In the middle they go on to the hook, and then to the native control.
  line.editor.set_caret(1);
  EXPECT_FALSE(line.tap(press(kesl_key_code::left)));
  EXPECT_FALSE(line.tap(press(kesl_key_code::backspace)));
  EXPECT_EQ(line.hooks.keys.size(), 2u);
}

TEST(command_keys, backspace_with_a_selection_at_the_start_is_not_swallowed) {
  // The caret sits at 0 but a selection exists, so backspace has something to delete and is not
  // swallowed.
  command_line line;
  line.editor.set_text(L"abc");
  line.editor.select(0, 2);
  line.editor.set_caret(0);
  line.editor.select(0, 2);
  EXPECT_FALSE(line.tap(press(kesl_key_code::backspace)));
}

TEST(command_keys, ctrl_enter_is_left_to_the_native_control) {
  command_line line;
  line.type("one");
  // Ctrl with Enter is not handled by the logic and submits nothing. Keypad Enter submits the line
  // like Enter.
  EXPECT_FALSE(line.tap(press(kesl_key_code::enter, true)));
  EXPECT_TRUE(line.hooks.entered.empty());
  EXPECT_TRUE(line.tap(press(kesl_key_code::keypad_enter)));
  EXPECT_EQ(line.hooks.entered, std::vector<std::string>{"one"});
}

TEST(command_keys, left_on_a_selected_command_goes_to_the_start) {
  command_line line;
  line.logic.set_select_last_command(true);
  line.send("kill rat");
  // Home on a command left selected after a submit moves the caret to 0 and drops the selection,
  // keeping the text.
  EXPECT_TRUE(line.tap(press(kesl_key_code::home)));
  EXPECT_EQ(line.editor.caret(), 0);
  EXPECT_FALSE(line.editor.has_selection());
  EXPECT_EQ(line.text(), "kill rat");
}

TEST(command_keys, the_hook_decides_other_keys) {
  command_line line;
  // A hook result of 1 makes tap report the key as handled, and 0 leaves it to the native control.
  // Both keys reach the hook.
  line.hooks.key_result = 1;
  EXPECT_TRUE(line.tap(press(kesl_key_code::escape)));
  line.hooks.key_result = 0;
  EXPECT_FALSE(line.tap(press(kesl_key_code::character, false, false, 'A')));
  EXPECT_EQ(line.hooks.keys.size(), 2u);
}

TEST(command_keys, wheel_notches_are_counted_from_the_running_total) {
  command_line line;
  line.logic.wheel(120, 120, line.hooks);   // one notch away from the user
  line.logic.wheel(-240, 120, line.hooks);  // two towards
  line.logic.wheel(120, 120, line.hooks);   // back to a total of 0
  line.logic.wheel(60, 120, line.hooks);    // half a notch
  line.logic.wheel(60, 120, line.hooks);    // and the other half
  line.logic.wheel(5, 0, line.hooks);       // a rotation per notch of 0 counts as 1
  // The reported values are the negated change in whole notches of the running total. Totals of
  // 120, -120, 0, 60 and 120 at 120 per notch hold 1, -1, 0, 0 and 1 whole notches, giving -1, 2,
  // -1, 0 and -1. The final rotation of 5 at 0 per notch is reported as -5.
  EXPECT_EQ(line.hooks.wheels, (std::vector<int>{-1, 2, -1, 0, -1, -5}));
}

}  // namespace
