// The player's ways into speech, the review cursor and the find line:
// "//speech", "//reader", "//find", Control-F, the Alt keys, and a command
// typed while speech is queued.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/key_hooks.h"
#include "app/process_command.h"
#include "recording_command_ports.h"

namespace {

// Builds a character key press with the given modifiers, whose raw value equals the character;
// shift defaults to off.
kesl_key_press letter(int character, bool ctrl, bool alt, bool shift = false) {
  kesl_key_press k;
  k.code = kesl_key_code::character;
  k.character = character;
  k.raw = character;
  k.ctrl = ctrl;
  k.alt = alt;
  k.shift = shift;
  return k;
}

// hooks is declared after processor because it takes the processor at construction. Both use the
// fixture's screen and config.
struct reading_commands : ::testing::Test, command_fixture {
  kesl_command_processor processor{screen.ports(), config, &connection};
  kesl_key_hooks hooks{screen.ports(), processor, config};
};

}  // namespace

// The steps run in order, each starting from the settings the previous one left. A bare word
// toggles, case and a trailing space are accepted, and an unknown word prints the usage and leaves
// the setting alone.
TEST_F(reading_commands, speech_and_reader_switches_set_the_settings_and_say_so) {
  struct step {
    const char* typed;
    int speech;  // the settings afterwards
    int reader;
    const char* shown;
  };
  const step steps[] = {
      {"//speech on", 1, 0, "Speech output on."},
      {"//speech", 0, 0, "Speech output off."},  // no word: toggles
      {"//SPEECH On ", 1, 0, "Speech output on."},
      {"//speech loud", 1, 0, "Usage: //speech on|off"},
      {"//reader on", 1, 1, "Reader mode on."},
      {"//reader off", 1, 0, "Reader mode off."},
      {"//reader", 1, 1, "Reader mode on."},
      {"//reader maybe", 1, 1, "Usage: //reader on|off"},
      {"//speech off", 0, 1, "Speech output off."},
  };
  for (const step& s : steps) {
    screen.display.transcript.clear();
    processor.process_command(s.typed, false);
    EXPECT_EQ(config.get_speech_output(), s.speech) << s.typed;
    EXPECT_EQ(config.get_reader_mode(), s.reader) << s.typed;
    EXPECT_NE(screen.display.transcript.find(s.shown), std::string::npos) << s.typed << ": " << screen.display.transcript;
    EXPECT_TRUE(screen.display.plain_white()) << s.typed;
  }
  EXPECT_TRUE(connection.sent.empty());  // none of it went to the server
  // The speech port hears every switch of speech, also to a state it had.
  call_log switched;
  for (const std::string& c : screen.calls)
    if (c.rfind("speech switched", 0) == 0) switched.push_back(c);
  EXPECT_EQ(switched, (call_log{"speech switched on", "speech switched off", "speech switched on",
                                      "speech switched off"}));
}

// "//find" with text, "//find" without, and Control-F each open the find line; the last two open
// it with empty text.
TEST_F(reading_commands, find_opens_the_find_line_with_its_text) {
  processor.process_command("//find a golden key", false);
  processor.process_command("//find", false);
  EXPECT_TRUE(hooks.on_key(letter('F', true, false)));
  EXPECT_EQ(screen.calls, (call_log{"find 'a golden key'", "find ''", "find ''"}));
  // A server cannot open it: its text goes to the server.
  connection.is_connected = true;
  processor.process_command("//find x", false, kesl_command_origin::server);
  EXPECT_EQ(connection.sent, std::vector<std::string>{"//find x"});
}

TEST_F(reading_commands, alt_keys_move_the_review_cursor_and_switch_speech) {
  struct key_case {
    int character;
    const char* call;
  };
  // Alt with J, L, U, O, Y, N and K maps, in that order, to review moves 0 to 6, and each press is
  // reported as handled.
  const key_case cases[] = {
      {'J', "review 0"}, {'L', "review 1"}, {'U', "review 2"}, {'O', "review 3"},
      {'Y', "review 4"}, {'N', "review 5"}, {'K', "review 6"},
  };
  for (const key_case& c : cases) {
    screen.calls.clear();
    EXPECT_TRUE(hooks.on_key(letter(c.character, false, true))) << static_cast<char>(c.character);
    EXPECT_EQ(screen.calls, call_log{c.call}) << static_cast<char>(c.character);
  }
  // The same letters with Control or Shift as well are not review keys.
  screen.calls.clear();
  // Alt-Shift-J, Control-Alt-J and Alt-B are not handled, and none of them makes a review call.
  EXPECT_FALSE(hooks.on_key(letter('J', false, true, true)));
  EXPECT_FALSE(hooks.on_key(letter('J', true, true)));
  EXPECT_FALSE(hooks.on_key(letter('B', false, true)));
  for (const std::string& c : screen.calls) EXPECT_EQ(c.rfind("review", 0), std::string::npos) << c;

  // Each Alt-S press toggles the speech setting.
  EXPECT_TRUE(hooks.on_key(letter('S', false, true)));
  EXPECT_EQ(config.get_speech_output(), 1);
  EXPECT_TRUE(hooks.on_key(letter('S', false, true)));
  EXPECT_EQ(config.get_speech_output(), 0);
}

// The speech port is told of the typed command before anything else is recorded, and the command
// is still sent.
TEST_F(reading_commands, a_typed_command_tells_speech_before_it_is_sent) {
  connection.is_connected = true;
  hooks.command_entered("look");
  ASSERT_FALSE(screen.calls.empty());
  EXPECT_EQ(screen.calls.front(), "command typed");
  EXPECT_EQ(connection.sent, std::vector<std::string>{"look"});
}

// Each reading key starts its own line in the //help list.
TEST_F(reading_commands, the_keyboard_list_names_the_reading_keys) {
  processor.process_command("//help", false);
  for (const char* line : {"Control F", "Alt J / Alt L", "Alt U / Alt O", "Alt Y / Alt N", "Alt K", "Alt S"})
    EXPECT_NE(screen.display.transcript.find(std::string("\n") + line), std::string::npos) << line;
}
