// Following, locking and scrolling the scrollback; selecting and copying it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "display/text_model.h"
#include "display/text_model_fixture.h"

namespace {

// Twenty numbered lines on a model showing `rows` rows.
void fill(kesl_text_model& model, int rows, int lines = 20) {
  // At 20 columns each "line N\n" fits on one row. A model filled with n lines therefore has n + 1
  // rows, counting the empty row after the last line feed.
  setup_test_model(model, 20, rows);
  for (int i = 0; i < lines; ++i) model.append_text(("line " + std::to_string(i) + "\n").c_str());
}

}  // namespace

// With 20 lines on 5 rows, the view starts at the end and follows new text.
TEST(text_scrolling, follows_new_text_until_scrolled_back) {
  kesl_text_model model;
  fill(model, 5);
  EXPECT_TRUE(model.is_following());
  EXPECT_EQ(model.view_position(), model.last_line());

  // `scroll_up` returns true here because it changes the state from following to locked, not
  // simply because the view moved.
  EXPECT_TRUE(model.scroll_up(1));  // leaving the end locks the view
  EXPECT_FALSE(model.is_following());
  EXPECT_TRUE(model.is_locked());
  // A locked view shows the frame whenever the frame is enabled.
  EXPECT_TRUE(model.frame_visible() || !model.frame_enabled());
  const size_t held = model.view_position();
  EXPECT_EQ(held, model.last_line() - 1);

  model.append_text("more\nand more\n");
  EXPECT_EQ(model.view_position(), held);  // new text does not move it

  // It returns false because the state does not change, even though the view still moves up 2
  // rows, half of 5 rounded down.
  EXPECT_FALSE(model.scroll_up(2));  // already locked: no change of state
  // That up step leaves the view at held - 2. Asking to go down 100 moves only 2, back to held,
  // and the state does not change, so it returns false.
  EXPECT_FALSE(model.scroll_down(100));  // at most half a page: 2 of 5 rows
  EXPECT_EQ(model.view_position(), held);
  while (!model.is_following()) model.scroll_down(3);
  EXPECT_FALSE(model.is_locked());
  EXPECT_EQ(model.view_position(), model.last_line());
}

// With the lock disabled, scrolling up stops following but does not lock. The next append then
// returns the view to the last line.
TEST(text_scrolling, with_lock_disabled_jumps_back_to_new_text) {
  kesl_text_model model;
  fill(model, 5);
  model.set_lock_disabled(true);
  EXPECT_TRUE(model.scroll_up(2));
  EXPECT_FALSE(model.is_following());
  EXPECT_FALSE(model.is_locked());
  model.append_text("news\n");
  EXPECT_EQ(model.view_position(), model.last_line());
  EXPECT_FALSE(model.lock_scroll());  // lock stays off
}

// `expected_step` is the number of rows a single wheel `scroll_up(wheel_lines)` should move.
struct step_case {
  const char* name;
  int visible_rows;
  int wheel_lines;
  int expected_step;
};

class text_wheel : public ::testing::TestWithParam<step_case> {};

// The wheel step is the smaller of the wheel lines and half a page. `page_up` then adds half a
// page, and never less than 1 row. With 4 rows, 3 wheel lines give 2. With 1 row, half a page is
// 0, so the step becomes 1.
TEST_P(text_wheel, moves_at_most_half_a_page) {
  const step_case& c = GetParam();
  kesl_text_model model;
  fill(model, c.visible_rows, 60);
  const size_t end = model.view_position();
  model.scroll_up(c.wheel_lines);
  EXPECT_EQ(end - model.view_position(), static_cast<size_t>(c.expected_step));
  model.page_up();
  EXPECT_EQ(end - model.view_position(),
            static_cast<size_t>(c.expected_step + std::max(c.visible_rows / 2, 1)));
}

INSTANTIATE_TEST_SUITE_P(cases, text_wheel,
                         ::testing::Values(step_case{"ten_rows", 10, 3, 3}, step_case{"four_rows", 4, 3, 2},
                                           step_case{"one_row", 1, 3, 1}),
                         [](const ::testing::TestParamInfo<step_case>& info) { return info.param.name; });

// With 5 rows on screen, the view position is the bottom row. Row 4 is the lowest it can be, with
// row 0 on top. `scroll_lines(1000)` returns true because it turns following back on. `follow_end`
// returns false when already following.
TEST(text_scrolling, stops_at_the_first_page_and_at_the_end) {
  kesl_text_model model;
  fill(model, 5);
  model.scroll_lines(-1000);
  EXPECT_EQ(model.view_position(), 4u);  // the first line sits on the top row
  EXPECT_TRUE(model.is_locked());
  EXPECT_TRUE(model.scroll_lines(1000));
  EXPECT_TRUE(model.is_following());
  EXPECT_FALSE(model.follow_end());
}

// The int64 extremes must stop at the same first-page and end positions as ordinary distances,
// without wrapping around.
TEST(text_scrolling, extreme_distances_saturate) {
  kesl_text_model model;
  fill(model, 5);
  model.scroll_lines(INT64_MIN);
  EXPECT_EQ(model.view_position(), 4u);
  model.scrollbar_moved(INT64_MAX);
  EXPECT_TRUE(model.is_following());
  model.scrollbar_moved(INT64_MIN);
  EXPECT_EQ(model.view_position(), 4u);
  model.scroll_lines(INT64_MAX);
  EXPECT_TRUE(model.is_following());
}

// `position` is the top row of the view, so the view's bottom row is `position + thumb - 1`.
// Position 0 puts the bottom at row 4, and position 16 reaches the last row and follows again.
TEST(text_scrolling, scroll_bar_reaches_first_and_last_rows) {
  kesl_text_model model;
  fill(model, 5);  // 21 rows: 20 lines and the empty row after them
  auto bar = model.scrollbar();
  EXPECT_EQ(bar.range, 21);
  EXPECT_EQ(bar.thumb, 5);
  EXPECT_EQ(bar.position, 16);  // range - thumb: the bottom

  EXPECT_TRUE(model.scrollbar_moved(0));
  EXPECT_EQ(model.view_position(), 4u);
  EXPECT_EQ(model.scrollbar().position, 0);
  EXPECT_TRUE(model.is_locked());

  EXPECT_TRUE(model.scrollbar_moved(16));
  EXPECT_TRUE(model.is_following());
}

// 3 lines plus the empty row fit in 10 rows. There is nothing to scroll, so the calls leave the
// model following and return false.
TEST(text_scrolling, short_text_always_follows) {
  kesl_text_model model;
  fill(model, 10, 3);
  EXPECT_FALSE(model.scrollbar_moved(0));
  EXPECT_TRUE(model.is_following());
  EXPECT_FALSE(model.scroll_up(1));
  EXPECT_TRUE(model.is_following());
}

TEST(text_scrolling, rewrap_keeps_a_locked_view_on_its_text) {
  kesl_text_model model;
  fill(model, 5);
  model.scroll_lines(-8);
  const std::string shown(model.row_text(model.view_position()));
  model.set_client_size(4 * test_char_width + 1, 5 * test_line_height);  // "line 12\n" wraps now
  EXPECT_TRUE(model.is_locked());
  EXPECT_EQ(std::string(model.row_text(model.view_position())), shown.substr(0, 5));
}

// Rows are 10 pixels high, so y 29 to 38 is the middle row, and x / 10 is the column. Columns past
// a line's end clamp to its length, and y outside the text clamps to the first or last line. A
// click on the line feed of "second\n" (x 65) gives 7, that line's full length.
TEST(text_pointing, maps_pixels_to_rows_and_characters) {
  kesl_text_model model;
  setup_test_model(model, 20, 5);  // 50 pixels high: bottom row's top at 39
  model.append_text("first\nsecond\nthird");
  struct {
    int x, y;
    size_t line, offset;
  } cases[] = {
      {0, 39, 2, 0},   {9, 48, 2, 0},  {10, 39, 2, 1},   {49, 40, 2, 4},   {1000, 40, 2, 5},
      {-5, 40, 2, 0},  {15, 38, 1, 1}, {15, 29, 1, 1},  {15, 28, 0, 1},   {15, -500, 0, 1},
      {15, 500, 2, 1}, {65, 30, 1, 7},
  };
  for (const auto& c : cases) {
    const kesl_text_point p = model.point_at(c.x, c.y);
    EXPECT_EQ(p.line, c.line) << c.x << "," << c.y;
    EXPECT_EQ(p.offset, c.offset) << c.x << "," << c.y;
  }
}

// Here `from` and `to` are read as (row, offset) in the wrapped rows listed below. The last case
// names row 4, "ee".
struct selection_case {
  const char* name;
  kesl_text_point from, to;
  std::string expected;
};

class text_selection : public ::testing::TestWithParam<selection_case> {};

// Rows at 10 columns: "aaaa " "bbbbbb\n" "cc\n" "dddddddddd" "ee"
TEST_P(text_selection, copies_text_with_one_line_end_per_line) {
  const selection_case& c = GetParam();
  kesl_text_model model;
  setup_test_model(model, 10);
  model.append_text("aaaa bbbbbb\ncc\nddddddddddee");
  ASSERT_EQ(rows_of(model), (std::vector<std::string>{"aaaa ", "bbbbbb\n", "cc\n", "dddddddddd", "ee"}));

  // Each case is selected in both directions. `normalise_selection` must order the ends, so both
  // directions copy the same text.
  for (int direction = 0; direction < 2; ++direction) {
    model.begin_selection(direction ? c.to : c.from);
    model.set_selection_point(direction ? c.from : c.to);
    model.normalise_selection();
    std::string copied;
    ASSERT_TRUE(model.selection_text(&copied));
    EXPECT_EQ(copied, c.expected) << (direction ? "right to left" : "left to right");
  }
}

// The end offset is included: row 0 from 1 to 3 gives "aaa". An offset past the row (99) stops
// before its line feed. Wrapped rows join with no break, and each finished source line adds a
// single "\n".
INSTANTIATE_TEST_SUITE_P(
    cases, text_selection,
    ::testing::Values(
        selection_case{"within_a_row_end_included", {0, 1}, {0, 3}, "aaa"},
        selection_case{"one_character", {1, 2}, {1, 2}, "b"},
        selection_case{"wrapped_rows_join_without_a_break", {0, 0}, {1, 6}, "aaaa bbbbbb"},
        selection_case{"past_the_end_of_a_row", {2, 0}, {2, 99}, "cc"},
        selection_case{"across_lines", {1, 4}, {3, 1}, "bb\ncc\ndd"},
        selection_case{"whole_text", {0, 0}, {4, 1}, "aaaa bbbbbb\ncc\nddddddddddee"}),
    [](const ::testing::TestParamInfo<selection_case>& info) { return info.param.name; });

// Row 5 does not exist, since there is only row 0. The copy fails, empties the output, and logs an
// error that names the missing row.
TEST(text_selection, missing_row_copies_nothing) {
  kesl_text_model model;
  setup_test_model(model, 10);
  model.append_text("abc");
  log_capture log;
  model.begin_selection({0, 0});
  model.set_selection_point({5, 0});
  model.normalise_selection();
  std::string copied = "old";
  EXPECT_FALSE(model.selection_text(&copied));
  EXPECT_EQ(copied, "");
  EXPECT_NE(log.text().find("Error in copy_selection_to_clipboard(), line 1 NULL.\n"), std::string::npos);
}

// `rewrap` and `clear_text` both end an active selection, because its row positions would no
// longer hold.
TEST(text_selection, ends_with_clear_and_rewrap) {
  kesl_text_model model;
  setup_test_model(model, 10);
  model.append_text("abc def");
  model.select_range(0, 1, 2);
  EXPECT_TRUE(model.selection_active());
  model.rewrap();
  EXPECT_FALSE(model.selection_active());
  model.select_range(0, 1, 2);
  model.clear_text();
  EXPECT_FALSE(model.selection_active());
}

TEST(text_addresses, are_found_at_a_row_position) {
  kesl_text_model model;
  setup_test_model(model, 60);
  model.append_text("see (www.example.com) now\n");
  std::string url;
  size_t first = 0, last = 0;
  EXPECT_TRUE(model.url_at({0, 9}, &url, &first, &last));
  EXPECT_EQ(url, "www.example.com");
  EXPECT_EQ(first, 5u);
  EXPECT_EQ(last, 19u);
  EXPECT_FALSE(model.url_at({0, 1}, &url, &first, &last));
}
