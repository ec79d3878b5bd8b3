/*
 * Checks the tagged telnet parser by feeding byte streams through it and comparing what it hands a
 * recording sink, one string per event: shown text, hidden-input switches, bells and tag
 * deliveries. Each stream is fed whole, one byte per call and cut once at chosen offsets. It must
 * give the same merged events every way, so the parser's state has to survive any chunk boundary.
 * Further tests pin down the 10,000-byte pieces of shown text, reset, the start and finish pairing
 * of each block, and the warnings logged at debug level 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "support/log_capture.h"
#include "session/telnet_protocol_parser.h"

namespace {

// Records what the parser produced as one line per event. Consecutive pieces
// of text are joined, because where the parser flushes depends on where the
// blocks end; what the player sees does not.
class recording_sink : public kesl_tagged_text_sink {
 public:
  // One string per event, prefixed "text:" or "tag:", or a plain word for hidden input and bells;
  // text events are merged as they arrive.
  std::vector<std::string> events;
  // Counted once per call to the parser; feed checks that the two totals match, so every block
  // that starts also finishes.
  int blocks_started = 0;
  int blocks_finished = 0;

  void show_game_text(const char* data, std::size_t length) override {
    // A zero-length flush fails here, so the parser must only call show_game_text when it has
    // something to show.
    EXPECT_GT(length, 0u) << "empty flushes are not shown";
    if (!events.empty() && events.back().rfind("text:", 0) == 0)
      events.back().append(data, length);
    else
      events.push_back("text:" + std::string(data, length));
  }
  void set_hidden_input(bool on) override { events.push_back(on ? "hidden on" : "hidden off"); }
  void alert_sound() override { events.push_back("bell"); }
  void process_tagged_data(const char* tag, const char* data, std::size_t length) override {
    // Reads the byte at data[length], so the parser must put a NUL after the data. Length, not
    // strlen, sets what is recorded, so NUL bytes inside the data survive, as in the "NUL kept
    // inside data" case.
    EXPECT_EQ(data[length], '\0') << "tag data is terminated";
    events.push_back("tag:" + std::string(tag) + ":" + std::to_string(length) + ":" + std::string(data, length));
  }
  void clear_text_received_flags() override { ++blocks_started; }
  void refresh_displays_with_new_text() override { ++blocks_finished; }
};

// One input stream and the events it must give. split_stride thins out the single-cut checks for
// long streams, e.g. 251 tries every 251st offset of the 15,000-byte cases.
struct stream_case {
  const char* name;
  std::string input;
  std::vector<std::string> expected;
  std::size_t split_stride = 1;  // every split point, or every n-th for long streams
};

// Builds a string from byte values, so telnet command sequences such as 0xFF 0xFE 0x01 can be
// written as numbers.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

std::vector<stream_case> stream_cases() {
  // Sizes on each side of the limits the cases probe: a tag name of 63 bytes is kept and one of 64
  // dropped, and tag data of 14,999 bytes is delivered while 15,000 is discarded. Separately,
  // 25,000 bytes of text must come out as one merged event, even though the parser flushes it in
  // pieces.
  const std::string name63(63, 'n');
  const std::string name64(64, 'n');
  const std::string data14999(14999, 'd');
  const std::string data15000(15000, 'd');
  const std::string long_text(25000, 'x');
  return {
      {"plain text keeps carriage returns", "hello\r\nworld\n", {"text:hello\r\nworld\n"}},
      {"double semicolon is one semicolon", "a;;b", {"text:a;b"}},
      {"stray semicolon is shown with its byte", "a;xb", {"text:a;xb"}},
      {"tag with data", ";sgroup;1 2 3;egroup;", {"tag:group:5:1 2 3"}},
      {"tag without data", ";tabc;", {"tag:abc:0:"}},
      {"tags between text", "before;tmap;middle;sxpp;1 2;expp;after",
       {"text:before", "tag:map:0:", "text:middle", "tag:xpp:3:1 2", "text:after"}},
      {"mismatched end tag still delivers the data", ";sa;x;eb;rest", {"tag:a:1:x", "text:rest"}},
      {"carriage returns dropped inside data", ";sx;a\r\nb\r;ex;", {"tag:x:3:a\nb"}},
      {"semicolon after data is a literal one", ";sa;x;;ea;", {"tag:a:1:x", "text:;ea"}},
      {"a new start tag replaces a pending one", ";sa;x;sb;y;eb;", {"tag:a:1:x", "tag:b:1:y"}},
      {"end tag without start tag is skipped", "a;ex;b", {"text:ab"}},
      {"hidden input on", bytes({0xFF, 0xFE, 0x01}), {"hidden on"}},
      {"hidden input off", bytes({0xFF, 0xFD, 0x01}), {"hidden off"}},
      {"will echo changes nothing", "a" + bytes({0xFF, 0xFB, 0x01}) + "b", {"text:ab"}},
      {"wont echo changes nothing", bytes({0xFF, 0xFC, 0x01}), {}},
      {"other options are dropped", "a" + bytes({0xFF, 0xFE, 0x03}) + "b", {"text:ab"}},
      {"doubled 0xFF shows nothing", "a" + bytes({0xFF, 0xFF}) + "b", {"text:ab"}},
      {"text around an echo command keeps its order", "pass" + bytes({0xFF, 0xFE, 0x01}) + "word",
       {"text:pass", "hidden on", "text:word"}},
      {"bell sounds and is not shown", "ab\acd", {"text:ab", "bell", "text:cd"}},
      {"NUL dropped from text", std::string("a\0b", 3), {"text:ab"}},
      {"NUL kept inside data", std::string(";sx;a\0b;ex;", 11), {"tag:x:3:" + std::string("a\0b", 3)}},
      {"start-tag name of 63 characters", ";s" + name63 + ";v;e" + name63 + ";", {"tag:" + name63 + ":1:v"}},
      {"start-tag name of 64 characters is dropped, rest shown", ";s" + name64 + "zz;;", {"text:zz;"}},
      {"bare tag name of 64 characters is dropped", ";t" + name64 + "q;;", {"text:q;"}},
      {"end-tag name of 64 characters is dropped", ";sa;v;e" + name64 + "q;;", {"tag:a:1:v", "text:q;"}},
      {"data of 14,999 bytes is accepted", ";sbig;" + data14999 + ";ebig;", {"tag:big:14999:" + data14999}, 251},
      {"data of 15,000 bytes is discarded, the rest shown as text",
       ";sbig;" + data15000 + "tail;ebig;after", {"text:tail", "text:after"}, 251},
      {"long text arrives whole", long_text, {"text:" + long_text}, 997},
  };
}

// cuts are absolute offsets in increasing order. Each call gets the bytes from the previous cut up
// to this one, and a last call gets the remainder, so a cut at 0 or at input.size() makes a
// zero-length call. With no cuts the input goes in one call, and an empty input becomes one call
// of length 0.
std::vector<std::string> feed(const std::string& input, const std::vector<std::size_t>& cuts, int* blocks = nullptr) {
  recording_sink sink;
  telnet_protocol_parser parser(&sink);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    parser.process_tagged_rx_text(input.data() + from, cut - from);
    from = cut;
  }
  parser.process_tagged_rx_text(input.data() + from, input.size() - from);
  // Reports how many blocks the parser opened, one per process_tagged_rx_text call.
  if (blocks) *blocks = sink.blocks_started;
  EXPECT_EQ(sink.blocks_started, sink.blocks_finished);
  return sink.events;
}

// Adjacent text pieces may stay separate around a tag that delivered nothing
// visible; what matters is the sequence of what the player sees and what the
// client acts on.
std::vector<std::string> joined(std::vector<std::string> events) {
  // Merges neighbouring text events, e.g. {"text:a", "text:b", "bell"} becomes {"text:ab",
  // "bell"}; substr(5) strips the "text:" prefix from the piece being appended.
  std::vector<std::string> out;
  for (std::string& e : events) {
    if (!out.empty() && e.rfind("text:", 0) == 0 && out.back().rfind("text:", 0) == 0)
      out.back() += e.substr(5);
    else
      out.push_back(std::move(e));
  }
  return out;
}

TEST(telnet_protocol_parser, every_stream_gives_its_result_whole_byte_by_byte_and_at_every_split) {
  for (const stream_case& c : stream_cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> expected = joined(c.expected);
    EXPECT_EQ(joined(feed(c.input, {})), expected) << "whole";

    std::vector<std::size_t> every_byte;
    // Cuts at 1 to size-1 give size calls of one byte each. An empty input gives a single call of
    // length 0, hence an expected count of at least 1 below.
    for (std::size_t i = 1; i < c.input.size(); ++i) every_byte.push_back(i);
    int blocks = 0;
    EXPECT_EQ(joined(feed(c.input, every_byte, &blocks)), expected) << "byte by byte";
    EXPECT_EQ(blocks, static_cast<int>(c.input.size() > 0 ? c.input.size() : 1));

    // split runs from 0 to input.size() inclusive, so the two ends test a zero-length first or
    // last call. ASSERT stops at the first failing split so that one fault does not flood the
    // output.
    for (std::size_t split = 0; split <= c.input.size(); split += c.split_stride)
      ASSERT_EQ(joined(feed(c.input, {split})), expected) << "split at " << split;
  }
}

// 25,000 bytes arrive in one call: the text buffer is flushed each time it fills at 10,000, twice,
// and the last 5,000 bytes at the end of the block.
TEST(telnet_protocol_parser, text_is_flushed_in_pieces_of_at_most_ten_thousand_bytes) {
  struct sizes_sink : recording_sink {
    std::vector<std::size_t> sizes;
    void show_game_text(const char* data, std::size_t length) override {
      sizes.push_back(length);
      recording_sink::show_game_text(data, length);
    }
  } sink;
  telnet_protocol_parser parser(&sink);
  const std::string text(25000, 'x');
  parser.process_tagged_rx_text(text.data(), text.size());
  EXPECT_EQ(sink.sizes, (std::vector<std::size_t>{10000, 10000, 5000}));
}

// Plain text is copied in runs; a run that starts with text already waiting
// (a semicolon kept as text) or goes on past a dropped byte still fills the
// buffer to the brim before it is shown.
TEST(telnet_protocol_parser, text_runs_after_other_items_fill_the_same_ten_thousand_byte_pieces) {
  struct flush_case {
    const char* name;
    std::string input;
    std::vector<std::size_t> sizes;
  };
  const std::string run(25000, 'x');
  // After "ab;;" the "ab" is flushed, the kept ";" starts the buffer and 9,999 x fill it to
  // 10,000; after another 10,000, 25,000 - 19,999 = 5,001 remain. After "ab;x" two bytes are
  // waiting, giving 5,002 at the end. With 9,999 y, the dropped NUL costs nothing and one x fills
  // the first piece, leaving 4,999.
  const std::vector<flush_case> cases = {
      {"after a literal semicolon", "ab;;" + run, {2, 10000, 10000, 5001}},
      {"after a stray semicolon shown with its byte", "ab;x" + run, {2, 10000, 10000, 5002}},
      {"across a dropped NUL", std::string(9999, 'y') + std::string(1, '\0') + run, {10000, 10000, 10000, 4999}},
  };
  for (const flush_case& c : cases) {
    SCOPED_TRACE(c.name);
    struct sizes_sink : recording_sink {
      std::vector<std::size_t> sizes;
      // Does not call the base, so only the sizes are recorded.
      void show_game_text(const char*, std::size_t length) override { sizes.push_back(length); }
    } sink;
    telnet_protocol_parser parser(&sink);
    parser.process_tagged_rx_text(c.input.data(), c.input.size());
    EXPECT_EQ(sink.sizes, c.sizes);
  }
}

TEST(telnet_protocol_parser, reset_forgets_a_half_read_tag) {
  recording_sink sink;
  telnet_protocol_parser parser(&sink);
  const std::string first = ";sgroup;half of the da";
  parser.process_tagged_rx_text(first.data(), first.size());
  // Part way through the data the parser sits in tag_data with "group" pending. reset returns it
  // to text and clears the name, so the next block is read as plain text rather than as more tag
  // data.
  EXPECT_EQ(parser.current_state(), telnet_protocol_parser::tag_data);
  parser.reset();
  EXPECT_EQ(parser.current_state(), telnet_protocol_parser::text);
  EXPECT_STREQ(parser.pending_start_tag(), "");
  const std::string second = "Welcome back;tmap;";
  parser.process_tagged_rx_text(second.data(), second.size());
  EXPECT_EQ(sink.events, (std::vector<std::string>{"text:Welcome back", "tag:map:0:"}));
}

TEST(telnet_protocol_parser, each_block_clears_and_then_acts_on_the_text_received_flags) {
  recording_sink sink;
  telnet_protocol_parser parser(&sink);
  parser.process_tagged_rx_text("abc", 3);
  // A call with nullptr and length 0 still opens and closes a block, so each call clears the
  // text-received flags and then refreshes the displays.
  parser.process_tagged_rx_text(nullptr, 0);
  EXPECT_EQ(sink.blocks_started, 2);
  EXPECT_EQ(sink.blocks_finished, 2);
}

TEST(telnet_protocol_parser, malformed_sequences_log_their_warnings) {
  struct log_case {
    std::string input;
    std::vector<std::string> logged;
  };
  const std::string name64(64, 'n');
  const std::vector<log_case> cases = {
      {"a;xb",
       {"Warning in telnet_protocol_parser::process_tagged_rx_text(), semicolon found?\n",
        "Current string data ->a;xb<-\n"}},
      {";sa;1;sb;2;eb;",
       {"Warning in telnet_protocol_parser::process_tagged_rx_text(), double start tags?  Previous was 'a'.\n"}},
      {";ex;", {"Warning in telnet_protocol_parser::process_tagged_rx_text(), end tag '' without start tag.\n"}},
      {";sa;x;eb;",
       {"Warning telnet_protocol_parser::process_tagged_rx_text(), dce tag 'b' does not match dcs tag 'a'.\n"}},
      {";s" + name64, {"Warning in telnet_protocol_parser::process_tagged_rx_text(), dcs tag '" + name64 + "' too long?\n"}},
      {";t" + name64, {"Warning in telnet_protocol_parser::process_tagged_rx_text(), dct tag '" + name64 + "' too long?\n"}},
      {";sa;x;e" + name64,
       {"Warning in telnet_protocol_parser::process_tagged_rx_text(), dce tag '" + name64 + "' too long?\n"}},
      {";sa;" + std::string(15000, 'd'),
       {"Warning in telnet_protocol_parser::process_tagged_rx_text(), tagged data was too long, discarding.\n"}},
  };
  // The warnings appear at level 2; the previous level is put back after the loop.
  const int level = kesl_debug_level();
  kesl_set_debug_level(2);
  for (const log_case& c : cases) {
    // Trace labels are cut to 40 bytes, since some inputs run past 15,000.
    SCOPED_TRACE(c.input.substr(0, 40));
    log_capture log;
    recording_sink sink;
    telnet_protocol_parser parser(&sink);
    parser.process_tagged_rx_text(c.input.data(), c.input.size());
    // contains looks for each expected line anywhere in the capture, so other lines may also be
    // logged.
    for (const std::string& line : c.logged) EXPECT_TRUE(log.contains(line)) << line << "\nlog:\n" << log.text();
  }
  kesl_set_debug_level(level);
}

TEST(telnet_protocol_parser, the_logged_block_is_cut_and_never_read_as_a_format) {
  const int level = kesl_debug_level();
  kesl_set_debug_level(2);
  log_capture log;
  recording_sink sink;
  telnet_protocol_parser parser(&sink);
  // Eight bytes of format directives and a stray ";q", then 7,000 bytes of z.
  std::string block = "%s%n%x;q" + std::string(7000, 'z');
  parser.process_tagged_rx_text(block.data(), block.size());
  kesl_set_debug_level(level);
  const std::string text = log.text();
  // The directives appear literally, so the block was written out as data rather than used as a
  // format.
  EXPECT_NE(text.find("->%s%n%x;q"), std::string::npos);
  // The block is logged up to 5,999 bytes: the 8 leading bytes plus 5,991 z before "<-" are found,
  // while 5,992 z are not.
  EXPECT_NE(text.find(std::string(5999 - 8, 'z') + "<-"), std::string::npos);
  EXPECT_EQ(text.find(std::string(5999 - 7, 'z') + "<-"), std::string::npos);
}

TEST(telnet_protocol_parser, nothing_is_logged_at_the_default_level) {
  // The capture is built with level 1. At level 2 this input warns twice, for the stray semicolon
  // and the mismatched end tag, but here nothing naming the parser may be logged.
  log_capture log(1);
  recording_sink sink;
  telnet_protocol_parser parser(&sink);
  parser.process_tagged_rx_text("a;xb;sa;1;eb;", 13);
  EXPECT_FALSE(log.contains("telnet_protocol_parser")) << log.text();
}

}  // namespace
