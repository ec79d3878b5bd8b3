/*
 * Drives the key hooks and the command processor against recording screen, configuration and
 * connection ports, checking what each key sends to the server, what it does to the display's
 * scroll lock and selections, and which settings it toggles. The session state and connection flag
 * are set directly on the fixture before each press. The return value of each hook says whether
 * the key was consumed; false leaves it to the input control.
 */
#include <gtest/gtest.h>

#include "app/key_hooks.h"
#include "app/process_command.h"
#include "display/line_editor.h"
#include "recording_command_ports.h"

namespace {

// Builds a press from its parts; raw combines the code and character (code times 1000 plus
// character) so every distinct press in these tests gets a distinct raw value.
kesl_key_press key(kesl_key_code code, bool ctrl = false, bool shift = false, int character = 0, bool alt = false) {
  kesl_key_press k;
  k.code = code;
  k.ctrl = ctrl;
  k.shift = shift;
  k.alt = alt;
  k.character = character;
  k.raw = static_cast<int>(code) * 1000 + character;
  return k;
}
kesl_key_press ctrl(int character, bool shift = false) {
  return key(kesl_key_code::character, true, shift, character);
}
// Function keys carry their number in the character field.
kesl_key_press fkey(int number, bool ctrl = false, bool shift = false, bool alt = false) {
  return key(kesl_key_code::function, ctrl, shift, number, alt);
}

// The processor and hooks share the fixture's ports and configuration, so what a hook runs lands
// in the same recorded connection and screen the test inspects.
struct key_commands_test : ::testing::Test, command_fixture {
  kesl_command_processor processor{screen.ports(), config, &connection};
  kesl_key_hooks hooks{screen.ports(), processor, config};
};

TEST_F(key_commands_test, function_keys_send_aliases_without_echo_once_logged_in) {
  connection.is_connected = true;
  screen.window.state = kesl_session_state::logged_in;
  screen.display.scroll_locked = true;
  // Shift-F5, Control-F1, plain F12 and Control-Shift-F3 become the aliases sf05, cf01, f12 and
  // cf03; with both modifiers Control decides the prefix.
  EXPECT_TRUE(hooks.on_key(fkey(5, false, true)));
  EXPECT_TRUE(hooks.on_key(fkey(1, true)));
  EXPECT_TRUE(hooks.on_key(fkey(12)));
  EXPECT_TRUE(hooks.on_key(fkey(3, true, true)));
  EXPECT_FALSE(hooks.on_key(fkey(2, false, false, true)));  // Alt alone
  EXPECT_EQ(connection.sent, (std::vector<std::string>{"sf05", "cf01", "f12", "cf03"}));
  // Aliases are sent without echo, so the transcript stays empty, yet the scroll lock is still
  // released.
  EXPECT_EQ(screen.display.transcript, "");
  EXPECT_FALSE(screen.display.scroll_locked);

  screen.window.state = kesl_session_state::not_logged_in;
  // Before login a function key is not consumed and nothing more is sent.
  EXPECT_FALSE(hooks.on_key(fkey(1)));
  EXPECT_EQ(connection.sent.size(), 4u);
}

TEST_F(key_commands_test, keypad_walking_sends_one_movement_per_press) {
  connection.is_connected = true;
  screen.display.scroll_locked = true;
  // Keypad code 2 walks north and unlocks the display; a held repeat is consumed but sends
  // nothing.
  EXPECT_TRUE(hooks.walk(2, false));
  EXPECT_FALSE(screen.display.scroll_locked);
  EXPECT_TRUE(hooks.walk(2, true));  // held: swallowed
  EXPECT_TRUE(hooks.walk(9, false));
  // Code 0 has no movement and is not consumed.
  EXPECT_FALSE(hooks.walk(0, false));
  EXPECT_EQ(connection.sent, (std::vector<std::string>{"north", "scan -dc"}));
  // Unlike function-key aliases, a walk is echoed into the transcript with its colour markup.
  EXPECT_NE(screen.display.transcript.find(">{W}north{Y}<"), std::string::npos);  // walking echoes
  const char* expected[] = {"northwest", "north", "northeast", "west", "east", "southwest",
                            "south",     "southeast", "scan -dc", "down", "up"};
  // Codes 1 to 11 map to the eight compass directions, the scan, down and up; anything past 11 has
  // no command.
  for (int code = 1; code <= 11; ++code) EXPECT_STREQ(kesl_key_hooks::walk_command(code), expected[code - 1]);
  EXPECT_EQ(kesl_key_hooks::walk_command(12), nullptr);
}

TEST_F(key_commands_test, holding_keypad_eight_in_the_input_line_sends_north_once) {
  connection.is_connected = true;
  kesl_command_line_logic line(100);
  kesl_plain_line_editor editor;
  line.set_keypad_walking(true);
  const kesl_key_press eight = key(kesl_key_code::keypad_up);
  // Each repeat of the held key is consumed, but only the first press before key_up walks.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(line.key_down(eight, editor, hooks));
  line.key_up();
  EXPECT_EQ(connection.sent, std::vector<std::string>{"north"});
  // With Shift the key is not walked and is left to the native control.
  EXPECT_FALSE(line.key_down(key(kesl_key_code::keypad_up, false, true), editor, hooks));
  EXPECT_EQ(connection.sent.size(), 1u);
}

// Typing a line and entering it both unlocks the display and sends and echoes the line.
TEST_F(key_commands_test, entered_lines_return_the_display_to_its_end_and_run) {
  connection.is_connected = true;
  screen.display.scroll_locked = true;
  hooks.command_entered("look");
  EXPECT_FALSE(screen.display.scroll_locked);
  EXPECT_EQ(connection.sent, std::vector<std::string>{"look"});
  EXPECT_NE(screen.display.transcript.find("look"), std::string::npos);
}

TEST_F(key_commands_test, control_shift_digits_toggle_features) {
  const struct {
    int digit;
    kesl_config_key key;
    int before;
    int after;
  } table[] = {
      {1, kesl_config_key::automap_display, 1, 0},     {2, kesl_config_key::group_status_display, 2, 0},
      {2, kesl_config_key::group_status_display, 1, 0}, {2, kesl_config_key::group_status_display, 0, 1},
      {3, kesl_config_key::hpbar_enable, 1, 0},        {4, kesl_config_key::enemy_hpbar_enable, 0, 1},
      {5, kesl_config_key::exp_display, 1, 0},         {7, kesl_config_key::fkey_button_display, 1, 0},
      {8, kesl_config_key::popup_display, 0, 1},       {9, kesl_config_key::mw_scrollbar_enable, 1, 0},
  };
  for (const auto& row : table) {
    config.active().set(row.key, row.before);
    EXPECT_TRUE(hooks.on_key(ctrl('0' + row.digit, true)));
    // Digit 6 has no row, so the table does not check it.
    EXPECT_EQ(config.active().get(row.key), row.after) << "Control-Shift-" << row.digit;
  }
  // The toolkit may report the shifted symbol instead of the digit.
  config.active().set(kesl_config_key::automap_display, 1);
  // Control-Shift-1 may arrive as '!' and must toggle the same setting.
  EXPECT_TRUE(hooks.on_key(ctrl('!', true)));
  EXPECT_EQ(config.get_automap_display(), 0);
  // Control-M and Control-P are Control-Shift-1 and -3.
  EXPECT_TRUE(hooks.on_key(ctrl('M')));
  EXPECT_EQ(config.get_automap_display(), 1);
  config.active().set(kesl_config_key::hpbar_enable, 1);
  // The lower-case letter works as well as the upper-case one.
  EXPECT_TRUE(hooks.on_key(ctrl('p')));
  EXPECT_EQ(config.get_hpbar_enable(), 0);
}

TEST_F(key_commands_test, control_digits_toggle_popup_buttons) {
  EXPECT_TRUE(hooks.on_key(ctrl('1')));
  EXPECT_TRUE(hooks.on_key(ctrl('9')));
  EXPECT_TRUE(hooks.on_key(ctrl('0')));
  EXPECT_TRUE(hooks.on_key(ctrl('0', true)));  // handled, does nothing
  // Control-0 opens popup 10, and Control-Shift-0 is consumed without a call.
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"popup 1", "popup 9", "popup 10"}));
}

TEST_F(key_commands_test, size_keys) {
  const int font = config.active().font_size();
  // Control-= raises the font by one; Control-keypad-minus and Control-minus each lower it by one,
  // so the net change is minus one.
  EXPECT_TRUE(hooks.on_key(ctrl('=')));
  EXPECT_EQ(config.active().font_size(), font + 1);
  EXPECT_TRUE(hooks.on_key(key(kesl_key_code::keypad_minus, true)));
  EXPECT_TRUE(hooks.on_key(ctrl('-')));
  EXPECT_EQ(config.active().font_size(), font - 1);

  config.active().set(kesl_config_key::channel_window_height, 25);
  // Control-Shift-+ raises the channel window height by 5 (25 to 30); Control-Shift-underscore and
  // Control-Shift-keypad-minus each lower it by 5, back to 20.
  EXPECT_TRUE(hooks.on_key(ctrl('+', true)));
  EXPECT_EQ(config.get_channel_window_height(), 30);
  EXPECT_TRUE(hooks.on_key(ctrl('_', true)));
  EXPECT_TRUE(hooks.on_key(key(kesl_key_code::keypad_minus, true, true)));
  EXPECT_EQ(config.get_channel_window_height(), 20);

  config.active().set(kesl_config_key::input_height, 48);
  // The input height moves in steps of 12: Control-Shift-{ takes 48 to 36, and two Control-Shift-]
  // presses take it to 60.
  EXPECT_TRUE(hooks.on_key(ctrl('{', true)));
  EXPECT_EQ(config.get_input_height(), 36);
  EXPECT_TRUE(hooks.on_key(ctrl(']', true)));
  EXPECT_TRUE(hooks.on_key(ctrl(']', true)));
  EXPECT_EQ(config.get_input_height(), 60);

  // Without Shift, the bracket keys resize the map through the screen port instead.
  EXPECT_TRUE(hooks.on_key(ctrl('[')));
  EXPECT_TRUE(hooks.on_key(ctrl(']')));
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"automap smaller", "automap larger"}));
}

TEST_F(key_commands_test, control_c_copies_a_selection_or_breaks) {
  connection.is_connected = true;
  screen.input.selection = true;
  // An input selection makes Control-C a copy only, with nothing sent.
  EXPECT_TRUE(hooks.on_key(ctrl('C')));
  EXPECT_EQ(screen.calls, std::vector<std::string>{"copy input selection"});
  EXPECT_TRUE(connection.sent.empty());

  screen.calls.clear();
  screen.input.selection = false;
  screen.display.selection = true;
  // A display selection is cleared along with the input, still sending nothing.
  EXPECT_TRUE(hooks.on_key(ctrl('C')));
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"erase input", "clear display selection"}));
  EXPECT_TRUE(connection.sent.empty());

  screen.calls.clear();
  screen.display.scroll_locked = true;
  // With the display scroll-locked, the press erases the input, returns the display to its end and
  // sends the Control-C character.
  EXPECT_TRUE(hooks.on_key(ctrl('C')));
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"erase input", "follow end"}));
  EXPECT_EQ(connection.sent, std::vector<std::string>{"\x03"});
}

TEST_F(key_commands_test, break_abort_and_kill) {
  connection.is_connected = true;
  EXPECT_TRUE(hooks.on_key(ctrl('D')));
  EXPECT_TRUE(hooks.on_key(ctrl('\\')));
  EXPECT_TRUE(hooks.on_key(ctrl('K', true)));
  EXPECT_EQ(connection.sent, (std::vector<std::string>{"\x03", "\x1a"}));
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"erase input", "follow end", "erase input", "follow end",
                                                  "erase input"}));
  screen.calls.clear();
  // Control-V pastes through the screen port.
  EXPECT_TRUE(hooks.on_key(ctrl('V')));
  EXPECT_EQ(screen.calls, std::vector<std::string>{"paste"});
}

TEST_F(key_commands_test, freezing_and_unfreezing) {
  // Control-S and Control-Z lock the display, and Control-Q unlocks it.
  EXPECT_TRUE(hooks.on_key(ctrl('S')));
  EXPECT_TRUE(screen.display.scroll_locked);
  EXPECT_TRUE(hooks.on_key(ctrl('Q')));
  EXPECT_FALSE(screen.display.scroll_locked);
  EXPECT_TRUE(hooks.on_key(ctrl('Z')));
  EXPECT_TRUE(screen.display.scroll_locked);

  screen.display.scroll_locked = false;
  screen.channels.is_following = false;
  screen.calls.clear();
  // With the main display already following, Control-Q makes the channel display follow its end
  // instead.
  EXPECT_TRUE(hooks.on_key(ctrl('Q')));
  EXPECT_EQ(screen.calls, std::vector<std::string>{"channel follow end"});
}

TEST_F(key_commands_test, paging) {
  screen.display.rows = 21;
  const struct {
    kesl_key_press press;
    bool locked_before;
    std::vector<std::string> calls;
  } table[] = {
      {key(kesl_key_code::page_up), false, {"lock", "up 10"}},
      {key(kesl_key_code::page_up, true, true), false, {"lock", "up 2"}},
      {key(kesl_key_code::page_down), false, {}},  // at the end it keeps following
      {key(kesl_key_code::page_down), true, {"down 10"}},
      {key(kesl_key_code::page_down, true, true), false, {"lock", "down 2"}},
      {key(kesl_key_code::up, true), false, {"lock", "up 10"}},
      {key(kesl_key_code::up, true, true), false, {"lock", "up 2"}},
      {key(kesl_key_code::down, true), false, {"lock", "down 10"}},
  };
  for (const auto& row : table) {
    screen.calls.clear();
    screen.display.scroll_locked = row.locked_before;
    EXPECT_TRUE(hooks.on_key(row.press));
    EXPECT_EQ(screen.calls, row.calls) << static_cast<int>(row.press.code) << row.press.ctrl << row.press.shift;
  }
  screen.display.rows = 1;
  screen.calls.clear();
  hooks.on_key(key(kesl_key_code::page_up));
  // With a single row the page step is kept at one line instead of zero.
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"lock", "up 1"}));  // at least one line
}

TEST_F(key_commands_test, escape) {
  screen.display.scroll_locked = true;
  // Escape first returns a locked display to its end.
  EXPECT_TRUE(hooks.on_key(key(kesl_key_code::escape)));
  EXPECT_EQ(screen.calls, std::vector<std::string>{"follow end"});

  screen.calls.clear();
  EXPECT_TRUE(hooks.on_key(key(kesl_key_code::escape)));
  // Once the display is unlocked, Escape erases the input and clears both selections.
  EXPECT_EQ(screen.calls,
            (std::vector<std::string>{"erase input", "clear display selection", "clear channel selection"}));

  screen.calls.clear();
  screen.channels.is_following = false;
  EXPECT_TRUE(hooks.on_key(key(kesl_key_code::escape)));
  // While the channel display is not following, Escape brings it back to its end before anything
  // else.
  EXPECT_EQ(screen.calls, std::vector<std::string>{"channel follow end"});
}

TEST_F(key_commands_test, other_keys_unlock_unless_locking_scrollback_is_on) {
  screen.display.scroll_locked = true;
  // A modifier alone leaves the lock in place; a character unlocks but is still left to the input
  // control.
  EXPECT_FALSE(hooks.on_key(key(kesl_key_code::modifier)));
  EXPECT_TRUE(screen.display.scroll_locked);
  EXPECT_FALSE(hooks.on_key(key(kesl_key_code::character, false, false, 'A')));
  EXPECT_FALSE(screen.display.scroll_locked);

  // With locking scrollback on, neither plain nor Control characters release the lock.
  config.set_locking_scrollback_enable(1);
  screen.display.scroll_locked = true;
  EXPECT_FALSE(hooks.on_key(key(kesl_key_code::character, false, false, 'A')));
  EXPECT_FALSE(hooks.on_key(ctrl('A')));
  EXPECT_TRUE(screen.display.scroll_locked);
}

TEST_F(key_commands_test, wheel_locks_and_scrolls_three_lines_a_notch) {
  EXPECT_TRUE(hooks.wheel_scrolled(-1));
  EXPECT_TRUE(hooks.wheel_scrolled(2));
  // A negative notch scrolls up, and each notch is three lines, so two notches down scroll 6.
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"lock", "up 3", "lock", "down 6"}));
}

}  // namespace
