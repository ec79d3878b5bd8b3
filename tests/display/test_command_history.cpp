/*
 * Checks the command line logic's history through a scripted fixture. run() turns a '|'-separated
 * script into sends, typing, key taps, input-mode switches and history changes on a command_line,
 * and a parameterised suite compares the resulting line text for each script. Further tests cover
 * the slot layout and size limit, the per-history browse index, caret moves between lines, which
 * commands are recorded, hidden input, the numbered listing and the reduction of text to seven
 * bits.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_line_fixture.h"
#include "display/command_history.h"

namespace {

// Runs a script of steps separated by "|": "send:X" sends X, "type:X" types X
// at the caret, "up", "down", "shift-up", "left", "home", "start" (caret to
// 0), "hidden", "normal", "history:NAME".
void run(command_line& line, const std::string& script) {
  // Steps are matched by exact name or by prefix. An unrecognised step fails the test instead of
  // being ignored, so a mistyped script cannot pass quietly.
  std::stringstream steps(script);
  std::string step;
  while (std::getline(steps, step, '|')) {
    // rfind with a start position of 0 only matches at the beginning, so it tests for the prefix;
    // substr(5) drops "send:".
    if (step.rfind("send:", 0) == 0) line.send(step.substr(5));
    else if (step.rfind("type:", 0) == 0) line.type(step.substr(5));
    else if (step == "enter") line.tap(press(kesl_key_code::enter));
    else if (step == "up") line.tap(press(kesl_key_code::up));
    else if (step == "down") line.tap(press(kesl_key_code::down));
    else if (step == "shift-up") line.tap(press(kesl_key_code::up, false, true));
    else if (step == "left") line.tap(press(kesl_key_code::left));
    else if (step == "start") line.editor.set_caret(0);
    else if (step == "hidden") line.logic.set_hidden_input(line.editor);
    else if (step == "normal") line.logic.set_normal_input(line.editor);
    else if (step.rfind("history:", 0) == 0) line.logic.set_history(step.substr(8).c_str());
    else ADD_FAILURE() << "unknown step " << step;
  }
}

// One browsing case: the label shown on failure, whether the last command stays selected after a
// submit, the script to run, and the line text expected at the end.
struct browse_case {
  const char* description;
  bool select_last;
  const char* script;
  const char* shown;
};

class history_browsing : public ::testing::TestWithParam<browse_case> {};

TEST_P(history_browsing, shows_the_expected_line) {
  const browse_case& c = GetParam();
  command_line line;
  line.logic.set_select_last_command(c.select_last);
  run(line, c.script);
  EXPECT_EQ(line.text(), c.shown) << c.description;
}

// The generated names use the case index, because the descriptions contain spaces and symbols that
// are not allowed in test names.
INSTANTIATE_TEST_SUITE_P(
    key_sequences, history_browsing,
    ::testing::Values(
        browse_case{"nothing sent: up does nothing", false, "type:abc|up", "abc"},
        browse_case{"up shows the newest command", false, "send:look|up", "look"},
        browse_case{"a repeated command is kept once", false, "send:look|send:look|up|up", "look"},
        browse_case{"up twice walks back", false, "send:a|send:b|up|up", "a"},
        browse_case{"up stops at the oldest", false, "send:a|send:b|up|up|up|up", "a"},
        browse_case{"half-typed line comes back", false, "send:a|type:hal|up|down", "hal"},
        browse_case{"second down shows the empty slot", false, "send:a|type:hal|up|down|down", ""},
        browse_case{"third down clears", false, "send:a|type:hal|up|down|down|type:x|down", ""},
        browse_case{"a submit starts browsing afresh", false, "send:a|send:b|up|up|send:c|up", "c"},
        browse_case{"select-last keeps the command selected", true, "send:kill rat", "kill rat"},
        browse_case{"typing replaces the selected command", true, "send:kill rat|type:x", "x"},
        browse_case{"up from a selected command shows the one before", true, "send:look|send:kill rat|up",
                    "look"},
        browse_case{"shift-up from a selected command shows it again", true, "send:look|send:kill rat|shift-up",
                    "kill rat"},
        browse_case{"without select-last a submit clears the line", false, "send:look", ""},
        browse_case{"histories are separate", false, "history:one|send:a|history:two|up", ""},
        browse_case{"a history keeps its commands", false, "history:one|send:a|history:two|send:b|history:one|up",
                    "a"},
        browse_case{"hidden input is not recorded", false, "send:a|hidden|send:secret|normal|up", "a"},
        browse_case{"up does not browse while hidden", false, "send:a|hidden|type:pw|up", "pw"}),
    [](const ::testing::TestParamInfo<browse_case>& info) { return "case_" + std::to_string(info.index); });

TEST(command_history, keeps_at_most_its_size_and_drops_the_oldest) {
  // With a history size of 3, sending "1" to "4" drops "1". Up stops at the oldest kept command,
  // "2". Slot 2 holds the newest command, "4", and slot 4 holds "2", the oldest.
  command_line line(3);
  run(line, "send:1|send:2|send:3|send:4|up|up|up|up|up");
  EXPECT_EQ(line.text(), "2");
  const kesl_command_history& history = line.logic.histories().current();
  ASSERT_NE(history.slot(4), nullptr);
  EXPECT_EQ(*history.slot(2), L"4");
  EXPECT_EQ(*history.slot(4), L"2");
}

TEST(command_history, index_is_remembered_per_history) {
  command_line line;
  // After two sends and two presses of up, the index is 3, pointing at "a". A history that has
  // never been browsed starts at index 1, and switching back to "one" restores its 3.
  run(line, "history:one|send:a|send:b|up|up");
  EXPECT_EQ(line.logic.histories().current().index, 3);
  run(line, "history:two");
  EXPECT_EQ(line.logic.histories().current().index, 1);
  run(line, "history:one");
  EXPECT_EQ(line.logic.histories().current().index, 3);
  // A null name selects the history called "default".
  line.logic.set_history(nullptr);
  EXPECT_EQ(line.logic.histories().current().name(), "default");
}

TEST(command_history, up_and_down_move_between_lines_when_the_caret_is_not_at_the_end) {
  command_line line;
  run(line, "send:old");
  line.editor.set_text(L"first\nsecond");
  // Caret 9 lies inside "second", so up does not browse and moves to 5, the end of the line above.
  // Down from caret 2 on the first line goes to 6, the start of "second". Down on the last line
  // goes to 12, the end of the text.
  line.editor.set_caret(9);  // inside "second"
  line.tap(press(kesl_key_code::up));
  EXPECT_EQ(line.editor.caret(), 5);  // on the line feed ending "first"
  EXPECT_EQ(line.text(), "first\nsecond");
  line.editor.set_caret(2);
  line.tap(press(kesl_key_code::down));
  EXPECT_EQ(line.editor.caret(), 6);  // start of "second"
  line.editor.set_caret(8);
  line.tap(press(kesl_key_code::down));
  EXPECT_EQ(line.editor.caret(), 12);
  EXPECT_EQ(line.text(), "first\nsecond");
}

TEST(command_history, long_commands_are_sent_but_not_recorded) {
  command_line line;
  // The longest recorded command is 9999 characters. Both commands reach the entered hook, but up
  // recalls only the 9999-character one.
  const std::string longest(9999, 'x');
  const std::string too_long(10000, 'y');
  line.send(longest);
  line.send(too_long);
  ASSERT_EQ(line.hooks.entered.size(), 2u);
  EXPECT_EQ(line.hooks.entered[1], too_long);
  run(line, "up");
  EXPECT_EQ(line.text(), longest);
}

TEST(command_history, empty_lines_are_entered_but_not_recorded) {
  command_line line;
  // Enter on an empty line is still handed to the entered hook as "", yet up skips over it to
  // "look".
  run(line, "send:look|enter|up");
  EXPECT_EQ(line.hooks.entered, (std::vector<std::string>{"look", ""}));
  EXPECT_EQ(line.text(), "look");
}

TEST(command_history, hidden_input_is_sent_cleared_and_never_listed) {
  command_line line;
  line.logic.set_select_last_command(true);
  // With select-last on, "name" would normally stay selected. The hidden step must still leave the
  // line empty after the next send.
  run(line, "send:name|hidden");
  EXPECT_TRUE(line.editor.hidden_style);
  run(line, "send:hunter2");
  EXPECT_EQ(line.hooks.entered.back(), "hunter2");
  EXPECT_EQ(line.text(), "");  // not left selected either
  EXPECT_FALSE(line.logic.is_recording_history());
  EXPECT_EQ(line.logic.histories().list_text().find("hunter2"), std::string::npos);
  // Every slot up to the last is checked, skipping empty ones, so the secret is absent from
  // storage as well as from the listing.
  for (int n = 0; n <= line.logic.histories().current().last_slot(); ++n) {
    const std::wstring* slot = line.logic.histories().current().slot(n);
    if (slot) {
      EXPECT_EQ(slot->find(L"hunter2"), std::wstring::npos) << "slot " << n;
    }
  }
  // A server that answers a wrong password with a new prompt need not hide
  // the input again: the second attempt is typed just as invisibly.
  EXPECT_TRUE(line.logic.hidden_input());
  EXPECT_TRUE(line.editor.hidden_style);
  line.type("hunter3");
  EXPECT_TRUE(line.editor.hidden_style);
  run(line, "send:hunter3");
  EXPECT_TRUE(line.editor.hidden_style);
  // Only echo coming back shows typed text again.
  run(line, "normal");
  EXPECT_FALSE(line.editor.hidden_style);
  run(line, "send:look");
  EXPECT_FALSE(line.editor.hidden_style);
}

TEST(command_history, list_numbers_the_oldest_first) {
  command_line line;
  // From 25 commands the list shows the newest 19. "cmd7" is numbered 19 and "cmd25" is numbered
  // 1, with numbers padded to two columns. "cmd1" to "cmd6" are left out, and the text ends with a
  // newline.
  for (int i = 1; i <= 25; ++i) line.send("cmd" + std::to_string(i));
  const std::string list = line.logic.histories().list_text();
  EXPECT_EQ(list.rfind("\nRecent Command History:\n19 - cmd7\n18 - cmd8", 0), 0u) << list;
  EXPECT_NE(list.find("\n 1 - cmd25\n"), std::string::npos);
  EXPECT_EQ(list.find("cmd6\n"), std::string::npos);
  EXPECT_EQ(list.back(), '\n');

  command_line empty;
  EXPECT_EQ(empty.logic.histories().list_text(), "\nRecent Command History:\n");
}

TEST(command_history, text_is_reduced_to_seven_bits) {
  // Accented letters lose their accents, curly quotes become straight ones, a character without a
  // seven-bit form becomes '.', tab is kept and other control characters are dropped.
  EXPECT_EQ(kesl_input_text_to_ascii(L"caf\u00e9 \u201cquoted\u201d"), "cafe \"quoted\"");
  EXPECT_EQ(kesl_input_text_to_ascii(L"\u4e00"), ".");
  EXPECT_EQ(kesl_input_text_to_ascii(L"a\tb\x01"), "a\tb");
  command_line line;
  line.editor.set_text(L"\x01\x02");
  // Text made only of dropped control characters counts as empty.
  EXPECT_TRUE(kesl_command_line_logic::is_empty(line.editor));
}

TEST(command_history, paste_replaces_the_selection_with_ascii) {
  command_line line;
  line.editor.set_text(L"say XX now");
  // Selecting 4 to 6 covers "XX". The cleaned paste of 9 characters replaces it, leaving the caret
  // at 4 + 9 = 13.
  line.editor.select(4, 6);
  line.logic.paste(line.editor, "\xe2\x80\x9cna\xc3\xafve\xe2\x80\x9d \xe4\xb8\x80");
  EXPECT_EQ(line.text(), "say \"naive\" . now");
  EXPECT_EQ(line.editor.caret(), 13);  // after the pasted text
}

}  // namespace
