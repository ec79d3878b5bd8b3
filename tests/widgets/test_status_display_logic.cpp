// The status display's arithmetic: which text mode and bar places fit a
// width, the rows, bar fills from hostile numbers, tick marks, and the
// experience values and text.

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "synthetic_font.h"
#include "widgets/status_layout.h"
#include "widgets/status_values.h"

namespace {

// Measures text with the synthetic font, so every expected position in these tests follows from
// its fixed-width characters; the height and the last argument go straight to the layout.
kesl_status_layout layout_for(int width, int height, kesl_status_display_parts parts) {
  return kesl_layout_status_display(width, height, parts,
                                    [](const char* text) { return synthetic_width(text); }, 10);
}

// One row of expectations for a width and a set of parts: g is checked against the layout's
// bar_width, and the four x fields against the bars' left edges.
struct width_case {
  int width;
  kesl_status_display_parts parts;
  int items, mode, g, hp_x, mana_x, move_x, exp_x;
};

TEST(status_layout, width_chooses_the_longest_texts_that_leave_wide_enough_bars) {
  // Characters are 8 pixels wide: the mode 0 samples of four items take 504
  // pixels, mode 1 408, mode 2 312.
  const kesl_status_display_parts four{true, true, false};
  // With all three parts the layout reports three items and puts experience at the move bar's x,
  // as the rows below show.
  const kesl_status_display_parts three{true, true, true};
  // In the text modes the samples, the bars and 10 pixels at each end fill the width exactly: 504
  // + 4 × 119 + 20 = 1000, 408 + 4 × 93 + 20 = 800 and 312 + 4 × 67 + 20 = 600. In mode 3 the left
  // edges step by g + 10, so 10, 82, 154 and 226 for g = 62, and 10, 35, 60 and 85 once g is held
  // at 15.
  const width_case cases[] = {
      {1000, four, 4, 0, 119, 10, 257, 520, 783},
      {800, four, 4, 1, 93, 10, 215, 420, 625},
      {600, four, 4, 2, 67, 10, 157, 304, 451},
      {300, four, 4, 3, 62, 10, 82, 154, 226},
      {100, four, 4, 3, 15, 10, 35, 60, 85},  // never narrower than 15
      {1000, three, 3, 0, 188, 10, 326, 658, 658},  // experience under the move bar
      {200, three, 3, 3, 50, 10, 70, 130, 130},
      {300, {false, true, false}, 1, 0, 200, 10, 10, 10, 10},  // experience alone
  };
  for (const width_case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width) + ", items " + std::to_string(c.items));
    // Height 21 is the one-row display height, as the next test confirms.
    const kesl_status_layout l = layout_for(c.width, 21, c.parts);
    EXPECT_EQ(l.items, c.items);
    EXPECT_EQ(l.text_mode, c.mode);
    EXPECT_EQ(l.bar_width, c.g);
    EXPECT_EQ(l.hp_x, c.hp_x);
    EXPECT_EQ(l.mana_x, c.mana_x);
    EXPECT_EQ(l.move_x, c.move_x);
    EXPECT_EQ(l.exp_x, c.exp_x);
  }
}

TEST(status_layout, points_and_enemy_together_make_two_rows_with_the_enemy_on_top) {
  // Two rows take 42 pixels. The enemy row sits at y 5 and the points row 21 lower at y 26, with
  // bars and text on the same y in both rows.
  const kesl_status_layout two = layout_for(600, 42, {true, true, true});
  EXPECT_EQ(two.second_bar_y, 5);
  EXPECT_EQ(two.second_text_y, 5);
  EXPECT_EQ(two.points_bar_y, 26);
  EXPECT_EQ(two.points_text_y, 26);
  EXPECT_EQ(two.bar_height, 10);
  EXPECT_EQ(kesl_status_display_height({true, true, true}), 42);

  // Without the enemy, the points fields and the second-row fields all fall on the single row at y
  // 5.
  const kesl_status_layout one = layout_for(600, 21, {false, true, true});
  EXPECT_EQ(one.points_bar_y, 5);
  EXPECT_EQ(one.second_bar_y, 5);
  EXPECT_EQ(one.points_text_y, 5);
  EXPECT_EQ(one.second_text_y, 5);
  EXPECT_EQ(one.bar_height, 10);
  EXPECT_EQ(kesl_status_display_height({false, true, true}), 21);
}

// From the first row: 100 × 150 / 300 = 50. The result stays within 0..g, so 1000 × (INT_MAX − 1)
// / INT_MAX, just under 1000, truncates to 999, and a current above the maximum gives exactly g.
TEST(bar_fill, stays_inside_the_bar_whatever_the_numbers) {
  struct {
    int g;
    int64_t current, maximum;
    int fill;
  } cases[] = {
      {100, 150, 300, 50},
      {100, 5, 0, 100},         // a maximum of 0 counts as 1
      {100, 5, -7, 100},        // so does a negative one
      {100, -1, 1, 0},          // the reset values show nothing
      {100, -2000, 300, 0},
      {100, INT_MAX, INT_MAX, 100},
      {100, INT_MAX, 1, 100},   // g x current would overflow 32 bits
      {1000, INT_MAX - 1, INT_MAX, 999},
      {0, 10, 10, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kesl_bar_fill(c.g, c.current, c.maximum), c.fill)
        << c.current << " of " << c.maximum << " on " << c.g;
  }
}

// The marks a walk through every multiple of 100 below the maximum leaves,
// per column: (some reached, some not reached).
std::map<int, std::pair<bool, bool>> plain_ticks(int g, int64_t current, int64_t maximum) {
  // A reference walk over every multiple of 100 below the maximum, costing maximum / 100 steps.
  // The column is k × g / maximum, truncated and worked in 64 bits. A column hit by several
  // multiples can end with both flags set.
  std::map<int, std::pair<bool, bool>> marks;
  for (int64_t k = 100; k < maximum; k += 100) {
    auto& mark = marks[static_cast<int>(k * g / maximum)];
    (k <= current ? mark.first : mark.second) = true;
  }
  return marks;
}

// Records what kesl_for_each_tick_column reports for each column and fails if any column is
// reported twice; visits, when given, receives the number of callbacks.
std::map<int, std::pair<bool, bool>> column_ticks(int g, int64_t current, int64_t maximum,
                                                  int* visits = nullptr) {
  std::map<int, std::pair<bool, bool>> marks;
  int n = 0;
  kesl_for_each_tick_column(g, current, maximum, [&](int offset, bool filled, bool unfilled) {
    EXPECT_EQ(marks.count(offset), 0u) << "column " << offset << " visited twice";
    marks[offset] = {filled, unfilled};
    ++n;
  });
  if (visits) *visits = n;
  return marks;
}

// Only 100 and 200 lie below 300. 100 × 100 / 300 = 33 is reached because 100 ≤ 150, and 200 × 100
// / 300 = 66 is not.
TEST(tick_marks, hp_150_of_300_marks_a_reached_tick_at_33_and_an_open_one_at_66) {
  const std::map<int, std::pair<bool, bool>> expected = {{33, {true, false}}, {66, {false, true}}};
  EXPECT_EQ(column_ticks(100, 150, 300), expected);
}

// The cases include bars narrower than the tick count, where several multiples share a column
// (nine multiples below 1000 on 7 columns), currents below zero and above the maximum, and 301 on
// a one-pixel bar, where 100, 200 and 300 all land in column 0.
TEST(tick_marks, one_visit_per_column_gives_the_marks_of_the_plain_walk) {
  struct {
    int g;
    int64_t current, maximum;
  } cases[] = {
      {100, 150, 300},     {100, 0, 100},       {100, 5000, 100},      {7, 350, 1000},
      {100, 1234, 5000},   {100, 51234, 100000}, {13, 499999, 1000000}, {250, 37, 101},
      {3, 1000, 999999},   {100, -5, 20000},    {1, 300, 301},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.maximum) + " on " +
                 std::to_string(c.g));
    EXPECT_EQ(column_ticks(c.g, c.current, c.maximum), plain_ticks(c.g, c.current, c.maximum));
  }
}

TEST(tick_marks, the_largest_maximum_costs_no_more_than_the_bar_width) {
  int visits = 0;
  // The current 1,073,742,000 is itself a multiple of 100. 1,073,742,000 × 1000 / INT_MAX
  // truncates to 500, and so does the next multiple, which is not reached.
  const auto marks = column_ticks(1000, 1073742000, INT_MAX, &visits);
  // A plain walk would take over 21 million steps here; the column walk must stay within one
  // callback per column.
  EXPECT_LE(visits, 1000);
  EXPECT_EQ(visits, 1000);  // every column holds some multiple of 100
  EXPECT_TRUE(marks.at(400).first);
  EXPECT_FALSE(marks.at(400).second);
  // Column 500 starts at 1,073,741,900 and holds the multiples either side
  // of the current value.
  EXPECT_FALSE(marks.at(499).second);
  EXPECT_TRUE(marks.at(500).first);
  EXPECT_TRUE(marks.at(500).second);
  EXPECT_FALSE(marks.at(501).first);
  EXPECT_TRUE(marks.at(501).second);
  // A maximum of zero or below has no multiple of 100 under it, so no column is reported.
  EXPECT_EQ(column_ticks(100, 5, 0), (std::map<int, std::pair<bool, bool>>{}));
  EXPECT_EQ(column_ticks(100, 5, -300), (std::map<int, std::pair<bool, bool>>{}));
}

// Values are read in order, at most eight, and then sorted largest first, so of nine values the
// ninth is dropped even though it is the largest. A value too large for int reads as INT_MAX, and
// a negative one sorts below the zero padding.
TEST(experience, xpp_values_are_kept_largest_first_and_missing_ones_become_zero) {
  struct {
    const char* text;
    std::vector<int> slots;
  } cases[] = {
      {"1000 250 0 40", {1000, 250, 40, 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"  300", {300, 0, 0, 0, 0, 0, 0, 0}},
      {"1 2 3 4 5 6 7 8 9", {8, 7, 6, 5, 4, 3, 2, 1}},
      {"abc 500", {500, 0, 0, 0, 0, 0, 0, 0}},  // a word that is no number reads 0
      {"-20 99999999999", {INT_MAX, 0, 0, 0, 0, 0, 0, -20}},
  };
  for (const auto& c : cases) {
    // Every slot starts at 7, so the expected vectors prove that all eight are overwritten and
    // that each call reports a change.
    int slots[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_TRUE(kesl_parse_experience(c.text, slots)) << c.text;
    EXPECT_EQ(std::vector<int>(slots, slots + 8), c.slots) << c.text;
  }
  // The return value says whether the slots changed. The second text parses to the same sorted
  // slots, so it reports false.
  int slots[8] = {};
  EXPECT_TRUE(kesl_parse_experience("40 1000", slots));
  EXPECT_FALSE(kesl_parse_experience("1000 40", slots)) << "the same values in another order";
}

// The shown percentage is the value divided by 10 and truncated, so 999 gives 99%. 1000 and above
// read FULL, and negatives show 0%. The second argument picks the label: " exp:" for 0, " xp:" for
// 1 and 2.
TEST(experience, text_shows_the_first_slot_in_percent_until_a_level_is_full) {
  EXPECT_EQ(kesl_experience_text(1000, 0), " exp: FULL");
  EXPECT_EQ(kesl_experience_text(250, 0), " exp: 25%");
  EXPECT_EQ(kesl_experience_text(999, 1), " xp: 99%");
  EXPECT_EQ(kesl_experience_text(-300, 2), " xp: 0%");
  EXPECT_EQ(kesl_experience_text(INT_MAX, 1), " xp: FULL");
}

}  // namespace
