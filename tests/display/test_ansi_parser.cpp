// ANSI and tilde streams: what reaches the view, in which colours, and which
// runs the render list records; every stream also split across blocks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/ansi_recorder.h"
#include "display/text_model_fixture.h"

namespace {

const std::string esc = "\x1b";

// One stream case: name becomes the test name, tilde chooses tilde parsing over ANSI, view is the
// expected text with colour marks, and each record reads "text|rrggbb|flags|colour code".
struct stream_case {
  const char* name;
  bool tilde;
  std::string input;
  std::string view;
  std::vector<std::string> records;
};

std::string feeds(int n) { return std::string(n, '\n'); }

// In these records bold is flag 4, blink 2, dim 8 and reverse 16, and colour codes 49 to 55 follow
// red, green, yellow, blue, purple, cyan and white; for example ESC[31mA ESC[1mB gives "A" in
// aa0000 with code 49, then bold brightens "B" to ff5555 with flag 4.
const std::vector<stream_case> stream_cases = {
    {"plain_line", false, "hello\n", "<a0a0a0>hello\n", {"hello\n|a0a0a0|0|55"}},
    {"semicolon_ends_after_first_parameter", false, esc + "[1;31mX", "<ffffff>31mX", {"31mX|ffffff|4|55"}},
    {"colour_then_bold_then_reset", false, esc + "[31mA " + esc + "[1mB " + esc + "[0mC",
     "<aa0000>A <ff5555>B <a0a0a0>C",
     {"A |aa0000|0|49", "B |ff5555|4|49", "C|a0a0a0|0|0"}},
    {"code_22_clears_bold", false, esc + "[1mA" + esc + "[22mB", "<ffffff>A<a0a0a0>B",
     {"A|ffffff|4|55", "B|a0a0a0|0|55"}},
    {"unsupported_values_change_nothing", false, esc + "[30mA" + esc + "[40mB" + esc + "[39mC",
     "<a0a0a0>ABC", {"ABC|a0a0a0|0|55"}},
    {"dim_and_blink", false, esc + "[2mA" + esc + "[5mB", "<606060>A<a0a0a0>B",
     {"A|606060|8|55", "B|a0a0a0|2|55"}},
    {"reverse_darkens_the_background", false, esc + "[7mA" + esc + "[0mB",
     "<a0a0a0><bg:404040>A<bg:000000>B", {"A|a0a0a0|16|55", "B|a0a0a0|0|0"}},
    {"empty_parameter_is_zero", false, esc + "[31mA" + esc + "[mB", "<aa0000>A<a0a0a0>B",
     {"A|aa0000|0|49", "B|a0a0a0|0|0"}},
    {"huge_parameter_saturates", false, esc + "[99999999999999999999mA", "<a0a0a0>A", {"A|a0a0a0|0|55"}},
    // 0x1000000031 would wrap to 0x31 (red) in 32 bits; saturated it stays a bad value.
    {"overlong_parameter_does_not_wrap_into_a_colour", false, esc + "[1000000031mA", "<a0a0a0>A",
     {"A|a0a0a0|0|55"}},
    {"unknown_final_byte_is_consumed", false, esc + "[31xyz" + esc + "qrs", "<a0a0a0>yzrs",
     {"yzrs|a0a0a0|0|55"}},
    {"reset_code_scrolls_the_old_text_away", false, esc + "[31mx" + esc + "cy",
     "<aa0000>x<a0a0a0>" + feeds(21) + "y", {"x|aa0000|0|49", feeds(21) + "y|a0a0a0|0|55"}},
    {"carriage_return_dropped", false, "a\r\nb", "<a0a0a0>a\nb", {"a\nb|a0a0a0|0|55"}},
    {"high_bytes_show_as_dots", false, "caf\xe9 \xff", "<a0a0a0>caf. .", {"caf. .|a0a0a0|0|55"}},
    {"control_bytes_dropped", false, std::string("a\x01\x08\x0b\x1a\x7f", 6) + "b" + std::string(1, '\0') + "c",
     "<a0a0a0>abc", {"abc|a0a0a0|0|55"}},
    {"separators_and_tab_kept", false, "a\x1c\x1f\tb~", "<a0a0a0>a\x1c\x1f\tb~", {"a\x1c\x1f\tb~|a0a0a0|0|55"}},
    {"tilde_codes", true, "~Rred~O plain ~~ tilde ~x", "<aa0000>red<a0a0a0> plain ~ tilde ~x",
     {"red|aa0000|0|49", " plain ~ tilde ~x|a0a0a0|0|0"}},
    {"tilde_colours", true, "~Bb~Cc~Gg~Pp~Yy~Ww",
     "<0000cc>b<0080aa>c<00aa00>g<aa00cc>p<aa8800>y<a0a0a0>w",
     {"b|0000cc|0|52", "c|0080aa|0|54", "g|00aa00|0|50", "p|aa00cc|0|53", "y|aa8800|0|51", "w|a0a0a0|0|55"}},
    {"tilde_bold_and_dim", true, "~H~Rb~F~Rd", "<ff5555>b<550000>d", {"b|ff5555|4|49", "d|550000|8|49"}},
    {"tilde_lower_case_is_text", true, "~r~\n~\xe9", "<a0a0a0>~r~\n~.", {"~r~\n~.|a0a0a0|0|55"}},
    {"tilde_stream_drops_escape", true, esc + "[31mb\x7f", "<a0a0a0>[31mb", {"[31mb|a0a0a0|0|55"}},
};

class ansi_stream : public ::testing::TestWithParam<stream_case> {};

// The tilde flag picks which entry point gets the block.
void feed(ansi_recorder& r, const stream_case& c, const std::string& block) {
  if (c.tilde) {
    r.feed_tilde(block);
  } else {
    r.feed_ansi(block);
  }
}

TEST_P(ansi_stream, shows_text_in_its_colours_and_records_its_runs) {
  const stream_case& c = GetParam();
  ansi_recorder r;
  feed(r, c, c.input);
  EXPECT_EQ(r.view, c.view);
  EXPECT_EQ(r.records(), c.records);
}

// Splitting into two blocks at each point, then feeding one byte per block, checks that a
// half-read escape, tilde or number is carried over to the next call.
TEST_P(ansi_stream, gives_the_same_result_when_split_at_any_point) {
  const stream_case& c = GetParam();
  for (size_t at = 1; at < c.input.size(); ++at) {
    ansi_recorder r;
    feed(r, c, c.input.substr(0, at));
    feed(r, c, c.input.substr(at));
    EXPECT_EQ(r.view, c.view) << "split at " << at;
    EXPECT_EQ(r.records(), c.records) << "split at " << at;
  }
  ansi_recorder bytewise;
  for (char ch : c.input) feed(bytewise, c, std::string(1, ch));
  EXPECT_EQ(bytewise.view, c.view) << "one byte at a time";
  EXPECT_EQ(bytewise.records(), c.records) << "one byte at a time";
}

// Each instance is named after its case, so a failure names the stream.
INSTANTIATE_TEST_SUITE_P(streams, ansi_stream, ::testing::ValuesIn(stream_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An escape left pending by the ANSI entry point is finished by the tilde entry point and the
// other way round, so both read one parse state.
TEST(ansi_parser, ansi_and_tilde_text_share_the_parse_state) {
  ansi_recorder r;
  r.feed_ansi(esc);
  r.feed_tilde("Gx");  // the byte after the escape is read as a tilde code
  r.feed_tilde("~");
  r.feed_ansi("[31my");  // and the byte after a tilde as part of an escape code
  EXPECT_EQ(r.view, "<00aa00>x<aa0000>y");
}

// The 3000 bytes leave as 1024, 1024 and then 952 plus the line feed, which ends that block, so
// "b" arrives in a block of its own.
TEST(ansi_parser, plain_text_reaches_the_view_in_blocks_of_at_most_1024_bytes) {
  struct block_recorder : ansi_recorder {
    std::vector<size_t> blocks;
    void output_text(const char* text) override {
      blocks.push_back(std::strlen(text));
      ansi_recorder::output_text(text);
    }
  } r;
  const std::string text(3000, 'a');
  r.feed_ansi(text + "\nb");
  EXPECT_EQ(r.blocks, (std::vector<size_t>{1024, 1024, 952 + 1, 1}));
  EXPECT_EQ(r.view, "<a0a0a0>" + text + "\nb");
}

TEST(ansi_parser, logs_what_it_skips) {
  log_capture log;
  ansi_recorder r;
  // Parameters are gathered as hexadecimal, so "30" is logged as the bad value 48 and "40" as 64;
  // the lone ESC x reports byte 120, and the unfinished ESC[3; reports the semicolon, 59.
  r.feed_ansi(esc + "[30m" + esc + "[40m" + esc + "x" + esc + "[3;");
  const std::string text = log.text();
  EXPECT_NE(text.find("error in kesl_ansi_display::process_ansi_m_code() - bad value '48'.\n"), std::string::npos);
  EXPECT_NE(text.find("error in kesl_ansi_display::process_ansi_m_code() - bad value '64'.\n"), std::string::npos);
  EXPECT_NE(text.find("process_nonbracket_ansi_code() - got unhandled code 120.\n"), std::string::npos);
  EXPECT_NE(text.find("xdisplay_ansi_text() - ignoring unhandled ansi code 59.\n"), std::string::npos);
}

TEST(ansi_parser, completed_lines_go_to_the_hook_without_their_line_feed) {
  ansi_recorder r;
  // The colour code between "cd" and its line feed stays out of the line, and "ef" remains open
  // until the tilde text ends it as "efg".
  r.feed_ansi("ab\ncd" + esc + "[31m\nef");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"ab", "cd"}));
  r.feed_tilde("~Gg\n");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"ab", "cd", "efg"}));
  // A 7000-byte line reaches the hook cut to line_capacity bytes.
  r.feed_ansi(std::string(7000, 'x') + "\n");
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[3], std::string(kesl_ansi_text::line_capacity, 'x'));
}

TEST(ansi_parser, text_after_the_last_line_feed_is_an_unfinished_line_until_a_clear) {
  const struct {
    const char* label;
    std::string ansi;
    bool unfinished;
  } cases[] = {
      {"nothing shown", "", false},
      {"a finished line", "done\n", false},
      {"a prompt", "What is your name? ", true},
      {"a prompt after lines", "one\ntwo\nName: ", true},
      {"only a colour code after the line feed", "done\n" + esc + "[33m", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ansi_recorder r;
    r.feed_ansi(c.ansi);
    EXPECT_EQ(r.has_unfinished_line(), c.unfinished);
  }

  ansi_recorder r;
  r.suspend_updates();
  r.feed_ansi("Name: ");
  EXPECT_TRUE(r.has_unfinished_line());  // held back, but shown on resume
  // Clearing drops the held prompt, so the next completed line is "fresh" alone, not "Name:
  // fresh".
  r.clear_all();
  EXPECT_FALSE(r.has_unfinished_line());
  // The cleared prompt does not become the start of the next line.
  r.feed_ansi("fresh\n");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"fresh"}));
}

TEST(ansi_parser, text_shown_from_the_line_hook_does_not_feed_the_line_buffer_again) {
  struct echoing : ansi_recorder {
    void line_completed(const char* line) override {
      ansi_recorder::line_completed(line);
      // Text shown from inside the hook appears in the view but is not collected as a line;
      // otherwise each "[seen]" would complete a line of its own and call the hook again.
      display_text("[seen]\n");
    }
  } r;
  r.feed_ansi("one\ntwo\n");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(r.view, "<a0a0a0>one\n[seen]\ntwo\n[seen]\n");
}

// Only fed blocks with at least one byte set the mark; an empty block and the display's own
// messages leave it clear.
TEST(ansi_parser, marks_blocks_received_until_the_owner_clears_the_mark) {
  ansi_recorder r;
  EXPECT_FALSE(r.text_received());
  r.feed_ansi("");
  EXPECT_FALSE(r.text_received());
  r.feed_tilde("x");
  EXPECT_TRUE(r.text_received());
  r.clear_text_received();
  r.display_text("own message");
  EXPECT_FALSE(r.text_received());
  r.feed_ansi("y");
  EXPECT_TRUE(r.text_received());
}

TEST(ansi_parser, client_messages_set_two_attributes_and_reset_to_white) {
  ansi_recorder r;
  // Bold with 0x33 gives bright yellow ffff55; after the reset, normal a0a0a0 applies again, and
  // the null call adds nothing to the view.
  r.set_ansi_attributes(1, 0x33);
  EXPECT_EQ(r.flags(), KESL_ANSI_BOLD);
  EXPECT_EQ(r.color_code(), KESL_ANSI_YELLOW);
  r.display_text("note");
  r.reset_attributes();
  r.display_text(nullptr);
  r.display_text("back");
  EXPECT_EQ(r.view, "<ffff55>note<a0a0a0>back");
}

}  // namespace
