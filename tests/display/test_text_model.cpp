// Storing, wrapping and selecting scrollback text.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "display/text_model.h"
#include "display/text_model_fixture.h"

using rows = std::vector<std::string>;

// One row of the wrapping table. `columns` is the width handed to `setup_test_model`, and
// `expected` is what `rows_of` must return. A text that ends in a line feed is followed by an
// extra empty row, which is why several cases end with "".
struct wrap_case {
  const char* name;
  int columns;
  const char* text;
  rows expected;
};

class text_wrapping : public ::testing::TestWithParam<wrap_case> {};

// Each case starts from a fresh model, so no wrapping state is left over from an earlier case. The
// whole text arrives in a single append.
TEST_P(text_wrapping, breaks_rows_where_expected) {
  const wrap_case& c = GetParam();
  kesl_text_model model;
  setup_test_model(model, c.columns);
  model.append_text(c.text);
  EXPECT_EQ(rows_of(model), c.expected);
}

// Worked cases at 10 columns: "aaaa bbbbbb" is 11 bytes, so it breaks after the blank into "aaaa "
// and "bbbbbb". In "abcdefghij klm" the blank lands on column 11 yet stays on the upper row, since
// a trailing blank takes no room. At 4 columns, "a" plus three control bytes plus a blank still
// fits, because control bytes take no room. With 0 columns nothing fits, so the text is never
// split.
INSTANTIATE_TEST_SUITE_P(
    cases, text_wrapping,
    ::testing::Values(
        wrap_case{"fits_exactly", 10, "abcdefghij\n", {"abcdefghij\n", ""}},
        wrap_case{"one_too_wide_breaks_after_last_blank", 10, "aaaa bbbbbb", {"aaaa ", "bbbbbb"}},
        wrap_case{"word_wider_than_row_breaks_at_last_fitting_character", 10, "abcdefghijkl",
                  {"abcdefghij", "kl"}},
        wrap_case{"long_word_takes_several_rows", 10, "abcdefghijklmnopqrstuvwxy\n",
                  {"abcdefghij", "klmnopqrst", "uvwxy\n", ""}},
        wrap_case{"blank_reaching_the_edge_stays_on_upper_row", 10, "abcdefghij klm",
                  {"abcdefghij ", "klm"}},
        wrap_case{"several_words", 8, "the quick brown fox", {"the ", "quick ", "brown ", "fox"}},
        wrap_case{"line_feed_starts_a_row", 10, "ab\ncd\n", {"ab\n", "cd\n", ""}},
        wrap_case{"carriage_return_does_not_start_a_row", 10, "ab\rcd", {"ab\rcd"}},
        wrap_case{"control_bytes_take_no_room", 4, "a\x01\x02\x03 bcd", {"a\x01\x02\x03 ", "bcd"}},
        wrap_case{"row_narrower_than_a_character_stays_over_wide", 0, "abc", {"abc"}}),
    [](const ::testing::TestParamInfo<wrap_case>& info) { return info.param.name; });

// With wrapping off, a whole source line is one row even at 5 columns. Turning wrapping back on
// re-splits the stored lines. "abcdefghij" has no blank, so it breaks after exactly 5 characters.
TEST(text_wrapping_off, keeps_each_line_on_one_row) {
  kesl_text_model model;
  setup_test_model(model, 5);
  model.set_line_wrap(false);
  model.append_text("abcdefghij klmno\nxy");
  EXPECT_EQ(rows_of(model), (rows{"abcdefghij klmno\n", "xy"}));
  model.set_line_wrap(true);
  EXPECT_EQ(rows_of(model), (rows{"abcde", "fghij ", "klmno\n", "xy"}));
}

// Across 20 seeds, a 300-word text with tabs, "\r\n" and a 22-byte word is wrapped two ways:
// appended whole, and fed in 1 to 9 byte pieces. The rows must match both ways and again after
// `rewrap`. This only holds if the column count and the open row carry over from one append to the
// next.
TEST(text_wrapping, gives_the_same_rows_however_the_text_arrives) {
  const char* words[] = {"a", "bb", "ccc", "dddddddddddddddddddddd", "ee\n", "\tf", "g h", "\r\n"};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < 300; ++i) {
      text += words[random() % 8];
      if (random() % 3) text += ' ';
    }
    // The widths run from 3 to 22 columns, so the 22-byte word is forced to break at most widths.
    const int columns = 3 + static_cast<int>(random() % 20);
    kesl_text_model whole;
    setup_test_model(whole, columns);
    whole.append_text(text.c_str());

    kesl_text_model pieces;
    setup_test_model(pieces, columns);
    for (size_t at = 0; at < text.size();) {
      // The last piece is clamped to the bytes left. The length-taking overload is used because
      // the pieces are not null-terminated.
      const size_t n = std::min<size_t>(1 + random() % 9, text.size() - at);
      pieces.append_text(text.data() + at, n);
      at += n;
    }
    ASSERT_EQ(rows_of(pieces), rows_of(whole)) << "seed " << seed;
    // `rewrap` rebuilds every row from the stored source lines. It must agree with the rows built
    // up incrementally.
    pieces.rewrap();
    ASSERT_EQ(rows_of(pieces), rows_of(whole)) << "seed " << seed;
  }
}

// `expected` is the stored text of a source line after tab expansion, not its wrapped rows.
struct tab_case {
  const char* name;
  const char* text;
  std::string expected;
};

std::string blanks(size_t n) { return std::string(n, ' '); }

class tab_expansion : public ::testing::TestWithParam<tab_case> {};

// Only the last source line is read, so in the line feed case the earlier "abc\n" is not compared.
TEST_P(tab_expansion, fills_blanks_to_the_next_stop_of_eight) {
  kesl_text_model model;
  setup_test_model(model, 80);
  model.append_text(GetParam().text);
  EXPECT_EQ(std::string(model.source_line_text(model.source_line_count() - 1)), GetParam().expected);
}

// Tab stops fall every 8 columns. "a\tb": the tab at column 1 adds 7 blanks. At column 8 a tab
// adds a full 8 blanks to reach 16, not 0. "ab\t\t": 6 blanks reach 8, then 8 more reach 16, 14 in
// all. A carriage return is kept in the text but resets the column to 0.
INSTANTIATE_TEST_SUITE_P(
    cases, tab_expansion,
    ::testing::Values(tab_case{"after_one_character", "a\tb", "a" + blanks(7) + "b"},
                      tab_case{"at_column_eight", "12345678\tx", "12345678" + blanks(8) + "x"},
                      tab_case{"at_line_start", "\tx", blanks(8) + "x"},
                      tab_case{"two_in_a_row", "ab\t\tc", "ab" + blanks(14) + "c"},
                      tab_case{"carriage_return_restarts_columns", "abc\r\tx", "abc\r" + blanks(8) + "x"},
                      tab_case{"line_feed_restarts_columns", "abc\n\tx", blanks(8) + "x"}),
    [](const ::testing::TestParamInfo<tab_case>& info) { return info.param.name; });

// The column count survives between appends. "abc" leaves the model at column 3, so the tab in the
// second append adds 5 blanks.
TEST(tab_expansion, counts_columns_across_appends) {
  kesl_text_model model;
  setup_test_model(model, 80);
  model.append_text("abc");
  model.append_text("\t|");
  EXPECT_EQ(std::string(model.source_line_text(0)), "abc" + blanks(5) + "|");
}

// Leading line feeds are dropped only while the model holds no text. Those in the second append
// stay as the two "\n" rows. After `clear_text` they are dropped again. "world" has no line feed,
// so no empty row follows it.
TEST(text_append, drops_leading_line_feeds_only_of_the_first_text) {
  kesl_text_model model;
  setup_test_model(model, 20);
  model.append_text("\n\nhello\n");
  model.append_text("\n\nworld");
  EXPECT_EQ(rows_of(model), (rows{"hello\n", "\n", "\n", "world"}));

  model.clear_text();
  model.append_text("\n\nagain");
  EXPECT_EQ(rows_of(model), (rows{"again"}));
}

// Even at 100 columns with wrapping off, a 200000-byte line split over two appends stays a single
// source line.
TEST(text_append, keeps_long_lines_whole) {
  kesl_text_model model;
  setup_test_model(model, 100);
  model.set_line_wrap(false);
  const std::string line(200000, 'x');
  model.append_text(line.c_str());
  model.append_text("yz\n");
  ASSERT_EQ(model.source_line_count(), 1u);
  EXPECT_EQ(std::string(model.source_line_text(0)), line + "yz\n");
}

// 5000 lines of varying length (i % 97 dots) each arrive in two halves. Every earlier line must
// read back byte for byte once the later lines have been stored.
TEST(text_append, keeps_earlier_lines_intact_while_blocks_fill) {
  kesl_text_model model;
  setup_test_model(model, 100);
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) {
    lines.push_back("line " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), '.') + "\n");
    // Each line arrives in two parts so the open line grows across block ends.
    const size_t half = lines.back().size() / 2;
    model.append_text(lines.back().substr(0, half).c_str());
    model.append_text(lines.back().substr(half).c_str());
  }
  // The text ends with a line feed, so the count is exactly one per appended line, with no extra
  // open line.
  ASSERT_EQ(model.source_line_count(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(std::string(model.source_line_text(i)), lines[i]);
}

// At 6 columns "abcdefgh" breaks into "abcdef" and "ghij\n". The first row splits into two runs
// where the foreground changes. "gh" and "ij\n" share a foreground but were appended with
// different backgrounds, yet they come back as a single run.
TEST(text_colors, runs_keep_their_colours_across_wrapped_rows) {
  kesl_text_model model;
  setup_test_model(model, 6);
  model.set_text_colors({255, 0, 0}, {0, 0, 0});
  model.append_text("abc");
  model.set_text_colors({0, 255, 0}, {0, 0, 0});
  model.append_text("defgh");
  model.set_text_colors({0, 255, 0}, {9, 9, 9});
  model.append_text("ij\n");

  struct piece {
    std::string text;
    kesl_color color;
    bool operator==(const piece&) const = default;
  };
  // One vector of pieces per row. The empty row after the line feed contributes an empty vector.
  std::vector<std::vector<piece>> seen;
  for (size_t row = 0; row < model.row_count(); ++row) {
    seen.emplace_back();
    model.for_each_run(row, [&](const char* text, size_t n, const kesl_color& color) {
      seen.back().push_back({std::string(text, n), color});
    });
  }
  const std::vector<std::vector<piece>> expected = {
      {{"abc", {255, 0, 0}}, {"def", {0, 255, 0}}},
      {{"ghij\n", {0, 255, 0}}},
      {},
  };
  EXPECT_EQ(seen, expected);
  // The model's background is the one given in the last `set_text_colors` call.
  EXPECT_EQ(model.background(), kesl_color(9, 9, 9));
}

// Lines with long runs, many runs, one run, and an open line: at every
// width, each row's pieces spell the row's text in the colour each byte was
// appended in, and the rows spell the source lines in order.
TEST(text_colors, every_byte_keeps_its_colour_at_any_width) {
  kesl_text_model model;
  setup_test_model(model, 37);
  // One colour list per source line, starting with the first. The `append` lambda starts a new
  // list after each line feed, so the indexes follow the source lines.
  std::vector<std::vector<kesl_color>> byte_colors(1);
  auto append = [&](const std::string& text, const kesl_color& color) {
    model.set_text_colors(color, {0, 0, 0});
    model.append_text(text.c_str(), text.size());
    for (char c : text) {
      byte_colors.back().push_back(color);
      if (c == '\n') byte_colors.emplace_back();
    }
  };
  const kesl_color red{200, 0, 0}, blue{0, 0, 200}, green{0, 180, 0};
  append(std::string(200, 'a'), red);
  append(std::string(299, 'b') + "\n", blue);
  // Odd pieces are red. Even ones get (i, i, 255 - i), so nearly every even piece has a colour of
  // its own, which makes one line of about 150 runs.
  for (int i = 0; i < 150; ++i) append(i % 10 == 9 ? " " : "xy", i % 2 ? red : kesl_color(i, i, 255 - i));
  append("\n", green);
  append("short\n", green);
  append("open ", green);
  append("end", red);

  // Calling `setup_test_model` again on the filled model changes its width. The same text is then
  // checked at narrow, middle and very wide rows.
  for (int columns : {37, 80, 7, 1000}) {
    SCOPED_TRACE("columns " + std::to_string(columns));
    setup_test_model(model, columns);
    // `line` and `offset` track where the current row starts inside its source line. Once the
    // offset reaches that line's length, the walk moves to the next line at offset 0.
    size_t line = 0, offset = 0;
    for (size_t row = 0; row < model.row_count(); ++row) {
      const std::string text(model.row_text(row));
      ASSERT_LT(line, byte_colors.size());
      EXPECT_EQ(text, std::string(model.source_line_text(line)).substr(offset, text.size()));
      std::string spelled;
      model.for_each_run(row, [&](const char* piece, size_t n, const kesl_color& color) {
        for (size_t k = 0; k < n; ++k) {
          // The byte's index within its source line is the row start plus the bytes already
          // spelled plus k.
          EXPECT_EQ(color, byte_colors[line][offset + spelled.size() + k]) << "row " << row;
        }
        spelled.append(piece, n);
      });
      EXPECT_EQ(spelled, text) << "row " << row;
      offset += text.size();
      if (offset == model.source_line_text(line).size()) {
        ++line;
        offset = 0;
      }
    }
    EXPECT_EQ(line, model.source_line_count());
    EXPECT_TRUE(model.row_text(model.last_line()).ends_with("end"));  // no empty row after an open line
  }
}

// At 20 columns the wrap width is 201 pixels. The 60-pixel scroll bar leaves 141, which holds 14
// columns, so "cccc " is the last word that fits. The frame takes 2 pixels a side, leaving 137 for
// 13 columns. Without the bar, 197 holds 19 columns, and "dddd " fits because its blank takes no
// room.
TEST(text_geometry, wraps_inside_the_frame_and_beside_the_scroll_bar) {
  kesl_text_model model;
  setup_test_model(model, 20);
  model.append_text("aaaa bbbb cccc dddd eeee");
  EXPECT_EQ(model.wrap_width(), 201);
  EXPECT_EQ(rows_of(model), (rows{"aaaa bbbb cccc dddd ", "eeee"}));

  EXPECT_TRUE(model.set_scrollbar(true, 60));  // the scroll bar appears
  EXPECT_EQ(model.wrap_width(), 141);
  EXPECT_EQ(rows_of(model), (rows{"aaaa bbbb cccc ", "dddd eeee"}));

  EXPECT_TRUE(model.set_frame_enabled(true));  // default frame: 1 + 1 pixels a side
  EXPECT_EQ(model.wrap_width(), 137);
  EXPECT_EQ(rows_of(model), (rows{"aaaa bbbb ", "cccc dddd ", "eeee"}));

  EXPECT_TRUE(model.set_scrollbar(false, 60));  // and goes again
  EXPECT_EQ(model.wrap_width(), 197);
  EXPECT_EQ(rows_of(model), (rows{"aaaa bbbb cccc dddd ", "eeee"}));
  // `set_client_size` reports whether a rewrap happened. An unchanged width of 201 gives false.
  EXPECT_FALSE(model.set_client_size(201, 50));  // same width: nothing to rewrap
}

// 20000 lines of 41 bytes must cost between 40 and 200 bytes each above the empty model's size.
// After `clear_text`, some row storage may stay, at most 4096 render lines' worth. The single
// empty row remains, but no source line does.
TEST(text_memory, grows_with_the_text_and_returns_on_clear) {
  kesl_text_model model;
  setup_test_model(model, 100);
  const size_t empty = model.memory_bytes();
  for (int i = 0; i < 20000; ++i) model.append_text("0123456789012345678901234567890123456789\n");
  EXPECT_GT(model.memory_bytes(), empty + 20000u * 40u);
  EXPECT_LT(model.memory_bytes(), empty + 20000u * 200u);
  model.clear_text();
  EXPECT_LE(model.memory_bytes(), empty + 4096u * sizeof(kesl_textctrl_render_line));
  EXPECT_EQ(model.row_count(), 1u);
  EXPECT_EQ(model.source_line_count(), 0u);
}

// What is stored omits the two leading line feeds and holds the tab already expanded. That is why
// `stored` is built with six blanks.
TEST(stored_stream, reads_back_what_was_stored_across_lines_and_waits_at_the_open_end) {
  kesl_text_model model;
  setup_test_model(model, 10);
  model.append_text("\n\nab\tc\nsecond line, wrapped\nop");
  const std::string stored = "ab" + blanks(6) + "c\nsecond line, wrapped\nop";
  ASSERT_EQ(model.stored_bytes(), stored.size());

  kesl_text_model::stream_cursor at;
  std::string got(stored.size() + 5, '?');
  EXPECT_EQ(model.read_stored(at, got.data(), 4), 4u);
  // A null buffer skips bytes but still advances the cursor, so the next read starts at offset 10.
  EXPECT_EQ(model.read_stored(at, nullptr, 6), 6u) << "skipping moves the cursor too";
  // Asking for 5 bytes more than remain returns only what is left.
  const size_t rest = model.read_stored(at, got.data() + 10, stored.size() + 5);
  EXPECT_EQ(rest, stored.size() - 10) << "fewer at the end";
  got.resize(10 + rest);
  EXPECT_EQ(got.substr(0, 4) + stored.substr(4, 6) + got.substr(10), stored);

  model.append_text("en\n");
  char more[8] = {};
  // The cursor was left at the end of the open line "op". Bytes appended to that line later are
  // read from there.
  EXPECT_EQ(model.read_stored(at, more, sizeof more), 3u) << "the open line's new bytes follow";
  EXPECT_EQ(std::string(more, 3), "en\n");

  // After `clear_text` nothing is stored, so a new cursor reads 0 bytes.
  model.clear_text();
  EXPECT_EQ(model.stored_bytes(), 0u);
  kesl_text_model::stream_cursor fresh;
  EXPECT_EQ(model.read_stored(fresh, more, sizeof more), 0u);
}
