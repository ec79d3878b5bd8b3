/*
 * Checks kesl_speech_text, which turns one line of game or channel text into what is spoken. ANSI
 * codes are stripped from game text and tilde codes from channel text. Tabs and bytes above 127
 * become blanks; runs of blanks collapse and the ends are trimmed. Reader mode drops lines made
 * only of signs, shortens runs of a sign and joins spaced letters. Hidden input always gives an
 * empty result, and the demo world's welcome screen is checked as a whole.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "speech/speech_text.h"
#include "tools/demo/demo_world.h"

namespace {

using source = kesl_speech_source;

// One line, its source, whether reader mode is on, and the exact text expected.
struct text_case {
  const char* what;
  std::string line;
  source from;
  bool reader_mode;
  std::string spoken;
};

// Some traced results: "caf\xc3\xa9 au lait" loses both UTF-8 bytes to blanks, and the run
// collapses to "caf au lait". In channel text only ESC is removed, leaving "[31m" as text. In
// reader mode "=====[ Inn ]=====" keeps one "=" of each run, while pairs of a sign, letters and
// digits stay unchanged.
TEST(speech_text, colour_codes_blanks_and_reader_mode) {
  const std::vector<text_case> cases = {
      {"plain text as it stands", "You see a lamp.", source::ansi, false, "You see a lamp."},
      {"ANSI colour inside a word", "Wel\x1b[1m\x1b[33mcome\x1b[0m home", source::ansi, false, "Welcome home"},
      {"ANSI code without parameter", "\x1b[mred", source::ansi, false, "red"},
      {"the byte after an unknown code is consumed", "a\x1b[1;33mb", source::ansi, false, "a33mb"},
      {"escape without bracket eats one byte", "x\x1b" "cY", source::ansi, false, "xY"},
      {"escape cut at the end of the line", "done\x1b[3", source::ansi, false, "done"},
      {"tilde codes vanish", "~Rred~O plain ~~ tilde ~x", source::tilde, false, "red plain ~ tilde ~x"},
      {"tilde at the end", "end~", source::tilde, false, "end"},
      {"a tilde in game text is text", "~~~~", source::ansi, false, "~~~~"},
      {"ESC in channel text is a control byte", "a\x1b[31mb", source::tilde, false, "a[31mb"},
      {"tabs, control bytes and blank runs", "\t  two\t\tblanks \r\x07", source::plain, false, "two blanks"},
      {"bytes above 127 are blanks", "caf\xc3\xa9 au lait", source::plain, false, "caf au lait"},
      {"a rule is spoken without reader mode", "-----", source::plain, false, "-----"},
      {"reader mode: a rule is not spoken", "~~~~~~~~~~~~", source::ansi, true, ""},
      {"reader mode: box drawing is not spoken", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90", source::plain, true, ""},
      {"reader mode: signs only", "+--=--+ * !", source::plain, true, ""},
      {"reader mode: coloured rule", "\x1b[36m=====\x1b[0m", source::ansi, true, ""},
      {"reader mode: runs of a sign shortened", "=====[ Inn ]=====", source::plain, true, "=[ Inn ]="},
      {"reader mode: two of a sign stay", "Hi -- there..", source::plain, true, "Hi -- there.."},
      {"reader mode: letters and digits never shortened", "Nooooo! 1000000 gold", source::plain, true,
       "Nooooo! 1000000 gold"},
      {"reader mode: spaced letters joined", "  V E L L M O O R", source::plain, true, "VELLMOOR"},
      {"reader mode: two single letters stay apart", "a b cat", source::plain, true, "a b cat"},
      {"reader mode: spaced letters amid words", "go N E W now", source::plain, true, "go NEW now"},
      {"empty line", "", source::ansi, false, ""},
      {"blank line", "   \t", source::ansi, true, ""},
  };
  for (const text_case& c : cases) {
    // The braced options are {reader_mode, hidden}; hidden is false throughout this table.
    EXPECT_EQ(c.spoken, kesl_speech_text(c.line, c.from, {c.reader_mode, false})) << c.what;
  }
}

// With hidden set, the result is empty for every source and both reader-mode settings.
TEST(speech_text, hidden_input_is_never_spoken_in_any_mode) {
  for (source from : {source::ansi, source::tilde, source::plain})
    for (bool reader_mode : {false, true})
      EXPECT_EQ("", kesl_speech_text("secret123", from, {reader_mode, true}));
}

TEST(speech_text, the_demo_worlds_welcome_screen_reads_well_in_reader_mode) {
  std::istringstream screen(kesl_demo_welcome_screen());
  std::vector<std::string> spoken;
  // Each screen line is converted in reader mode and empty results are skipped, so only the five
  // lines of words remain, with the spaced title joined into "VELLMOOR".
  for (std::string line; std::getline(screen, line);) {
    const std::string text = kesl_speech_text(line, source::ansi, {true, false});
    if (!text.empty()) spoken.push_back(text);
  }
  EXPECT_EQ((std::vector<std::string>{
                "VELLMOOR",
                "the demo world",
                "A small town, a temple, an inn and a path into the fields: enough to",
                "try the client's coloured text, status bars, direction buttons and hints.",
                "New here? Answer new to create a character.",
            }),
            spoken);
}

}  // namespace
