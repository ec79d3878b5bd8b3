// The group panel's logic: group lines to members, the panel height, row and
// bar geometry in both placements with and without inverted bars, and the
// painted panel.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pixel_picture.h"
#include "support/log_capture.h"
#include "synthetic_font.h"
#include "widgets/group_status.h"

namespace {

// The member is returned even when parsing fails; ok, when given, receives the parser's result.
kesl_group_member parsed(const std::string& line, bool* ok = nullptr) {
  kesl_group_member m;
  const bool parsed_ok = kesl_parse_group_line(line.data(), line.size(), m);
  if (ok) *ok = parsed_ok;
  return m;
}

TEST(group_line, six_numbers_and_a_plain_name_make_a_full_row_member) {
  bool ok = false;
  const kesl_group_member m = parsed("10 20 30 40 50 60 Bob", &ok);
  ASSERT_TRUE(ok);
  // Kind 0 means the name carries no leading mark.
  EXPECT_EQ(m.kind, 0);
  EXPECT_EQ(m.name, "Bob");
  EXPECT_EQ(std::vector<int>(m.values, m.values + 6), (std::vector<int>{10, 20, 30, 40, 50, 60}));
}

TEST(group_line, marks_choose_the_compact_kind_and_end_the_name_at_a_line_end) {
  struct {
    const char* line;
    int kind;
    const char* name;
  } cases[] = {
      {"1 2 3 4 5 6 Bob the Bold\nnext", 0, "Bob the Bold"},
      {"1 2 3 4 5 6 -Ann-\n", 2, "Ann"},
      {"1 2 3 4 5 6 .Ann.\r\n", 1, "Ann"},
      {"1 2 3 4 5 6 -Ann\r\n", 2, "Ann"},
      {"1 2 3 4 5 6   -Jean-Luc-\n", 2, "Jean-Luc"},  // an inner mark does not end it
      {"1 2 3 4 5 6 .Dot.", 1, "Dot"},                // the closing mark at the end of the data
      {"1 2 3 4 5 6 -Eve", 2, "Eve"},
      {"+1 -2 3 4 5 6 Neg", 0, "Neg"},
  };
  // Each case shows one rule: the name ends at the first \n or \r; a leading dash gives kind 2 and
  // a leading dot kind 1; a matching mark at the end is dropped, a missing one is allowed and an
  // inner one stays; spaces before the name are skipped; numbers may carry a + or - sign.
  for (const auto& c : cases) {
    bool ok = false;
    const kesl_group_member m = parsed(c.line, &ok);
    ASSERT_TRUE(ok) << c.line;
    EXPECT_EQ(m.kind, c.kind) << c.line;
    EXPECT_EQ(m.name, c.name) << c.line;
  }
  EXPECT_EQ(parsed("+1 -2 3 4 5 6 x").values[1], -2);
}

TEST(group_line, a_word_that_is_not_a_number_fails_with_its_offset_logged) {
  // The first bad word of each line sits at the position the line has in this array; "1 2 3 4 5"
  // has no sixth number, which is reported as offset 5.
  const char* lines[] = {"Bob 2 3 4 5 6 x", "1 - 3 4 5 6 x", "1 2 Fred 4 5 6", "1 2 3 +x 5 6 x",
                         "1 2 3 4 .5 6 x",  "1 2 3 4 5"};
  for (int offset = 0; offset < 6; ++offset) {
    log_capture log(2);
    bool ok = true;
    parsed(lines[offset], &ok);
    EXPECT_FALSE(ok) << lines[offset];
    // The logged offset counts the six numbers from zero and names the first one that failed.
    EXPECT_EQ(log.text(), "kesl_group_display::parse_update_line() - bad value at offset " +
                              std::to_string(offset) + ".\n");
  }
}

TEST(group_line, empty_lines_fail_silently) {
  // Lines that are empty or only a line end fail without any log message.
  for (const std::string line : {"", "\n", "\r\n", "\r"}) {
    log_capture log(3);
    bool ok = true;
    parsed(line, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.text(), "");
  }
  kesl_group_member m;
  // A null pointer fails even with a nonzero length.
  EXPECT_FALSE(kesl_parse_group_line(nullptr, 10, m));
}

TEST(group_line, reads_only_within_the_length_and_saturates_numbers) {
  const std::string text = "1 2 3 4 56 99 Bob";
  kesl_group_member m;
  log_capture log(2);
  // Nine characters cover "1 2 3 4 5", so the fifth number reads as 5 and the sixth is missing,
  // which is logged as offset 5.
  EXPECT_FALSE(kesl_parse_group_line(text.data(), 9, m)) << "the sixth number lies beyond";
  EXPECT_TRUE(log.contains("offset 5"));
  // One character short of the text, the final "b" is never read: the name is "Bo", while the
  // fifth number is the full 56.
  ASSERT_TRUE(kesl_parse_group_line(text.data(), text.size() - 1, m));
  EXPECT_EQ(m.name, "Bo");
  EXPECT_EQ(m.values[4], 56);

  // Numbers past the int range clamp to INT_MAX and INT_MIN instead of wrapping.
  const kesl_group_member big = parsed("99999999999 -99999999999 1 1 1 1 x");
  EXPECT_EQ(big.values[0], INT_MAX);
  EXPECT_EQ(big.values[1], INT_MIN);
}

TEST(group_data, lines_are_read_until_one_fails) {
  const std::string data =
      "10 10 20 20 30 30 Bob\n"
      "5 10 5 10 5 10 Ann\n"
      "1 1 1 1 1 1 -Pet-\n"
      "broken line\n"
      "1 1 1 1 1 1 Never\n";
  // Parsing stops at "broken line", so "Never" is dropped even though its own line is well formed.
  const std::vector<kesl_group_member> members = kesl_parse_group(data.data(), data.size());
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].name, "Bob");
  EXPECT_EQ(members[1].name, "Ann");
  EXPECT_EQ(members[2].name, "Pet");
  EXPECT_EQ(members[2].kind, 2);
  EXPECT_TRUE(kesl_parse_group("1 2 Fred", 8).empty());
}

// Each member gets the given kind and the name m0, m1, … by position; its values stay at their
// defaults.
std::vector<kesl_group_member> members_of_kinds(std::vector<int> kinds) {
  std::vector<kesl_group_member> members;
  for (int kind : kinds) {
    kesl_group_member m;
    m.kind = kind;
    m.name = "m" + std::to_string(members.size());
    members.push_back(m);
  }
  return members;
}

TEST(group_height, counts_rows_with_six_less_when_nothing_is_compact) {
  const kesl_group_row_heights rows;  // 24 and 13 before a font is known
  // The height is 7 plus the rows plus one pixel per member, less 6 when no member is compact: {0}
  // gives 7 + 24 + 1 - 6 = 26, {0, 0, 2} gives 7 + 48 + 13 + 3 = 71, and {1, 2} gives 7 + 26 + 2 =
  // 35.
  EXPECT_EQ(kesl_group_panel_height(members_of_kinds({0}), rows, 1000), 26);
  EXPECT_EQ(kesl_group_panel_height(members_of_kinds({0, 0, 2}), rows, 1000), 71);
  EXPECT_EQ(kesl_group_panel_height(members_of_kinds({1, 2}), rows, 1000), 35);
  // The third argument caps the result: 500 full rows would need thousands of pixels but get 768.
  EXPECT_EQ(kesl_group_panel_height(members_of_kinds(std::vector<int>(500, 0)), rows, 768), 768)
      << "never taller than the screen";
  const kesl_group_row_heights from_font = kesl_group_row_heights_for(14);
  // For a text height of 14: full = 2 × 14 - 6 = 22 and compact = 14 - 2 = 12.
  EXPECT_EQ(from_font.full, 22);
  EXPECT_EQ(from_font.compact, 12);
}

TEST(group_geometry, bar_width_and_places_by_orientation_and_placement) {
  EXPECT_EQ(kesl_group_bar_width(98, KESL_GROUP_VERTICAL), 38);
  EXPECT_EQ(kesl_group_bar_width(98, KESL_GROUP_HORIZONTAL), 28);
  // Even a very narrow panel keeps bars one pixel wide.
  EXPECT_EQ(kesl_group_bar_width(5, KESL_GROUP_VERTICAL), 1);

  kesl_group_style style;
  kesl_group_row_geometry row = kesl_group_row(0, 1, 98, 24, 40, 10, style);
  // In a vertical full row at y 1 the three bars, 6 high, start at y + 2 and sit 7 apart, with the
  // name right after the 38-wide bars at x 4 + 38 + 2 = 44.
  EXPECT_EQ(row.name_x, 44);
  EXPECT_EQ(row.name_y, 9);
  EXPECT_EQ(row.bar_height, 6);
  EXPECT_EQ(row.bars[0].y, 3);
  EXPECT_EQ(row.bars[1].y, 10);
  EXPECT_EQ(row.bars[2].y, 17);
  EXPECT_FALSE(row.closed);

  row = kesl_group_row(2, 55, 98, 13, 40, 10, style);
  // A compact row of 13 has bars 5 high; only the first and third are drawn, at y + 1 and 6 below
  // that.
  EXPECT_EQ(row.bar_height, 5);
  EXPECT_EQ(row.bars[0].y, 56);
  EXPECT_FALSE(row.bars[1].drawn);
  EXPECT_EQ(row.bars[2].y, 62);
  style.placement = KESL_GROUP_IN_DISPLAY;
  // In the display placement the name's x depends on the fifth argument: 58 with 40 and 44 with
  // 80.
  EXPECT_EQ(kesl_group_row(2, 55, 98, 13, 40, 10, style).name_x, 58);
  EXPECT_EQ(kesl_group_row(2, 55, 98, 13, 80, 10, style).name_x, 44);

  style.orientation = KESL_GROUP_HORIZONTAL;
  row = kesl_group_row(0, 1, 98, 24, 40, 10, style);
  // Horizontal rows are closed and put the name at the row's top, with the bars side by side below
  // it.
  EXPECT_TRUE(row.closed);
  EXPECT_EQ(row.name_x, 58);
  EXPECT_EQ(row.name_y, 1);
  EXPECT_EQ(row.bar_height, 6);
  EXPECT_EQ(row.bars[0].x, 4);
  // Horizontal bars are 28 wide and sit 31 apart: 4, 35, 66.
  EXPECT_EQ(row.bars[1].x, 35);
  EXPECT_EQ(row.bars[2].x, 66);
  EXPECT_EQ(row.bars[0].y, 16);
  style.placement = KESL_GROUP_IN_WINDOW;
  EXPECT_EQ(kesl_group_row(0, 1, 98, 24, 40, 10, style).name_x, 3);
}

TEST(group_geometry, spans_fill_from_the_left_or_right_and_invert_to_the_other_side) {
  struct {
    int placement;
    bool inverted;
    int value, maximum;
    int boundary, first, last;  // last < first: nothing coloured
  } cases[] = {
      // x = 4, bar width 20, so R = 24.
      {1, false, 5, 10, 13, 4, 13},  {1, true, 5, 10, 13, 13, 23},
      {2, false, 5, 10, 14, 14, 23}, {2, true, 5, 10, 14, 4, 14},
      {1, false, 5, 0, 23, 4, 23},   {1, true, 5, 0, 23, 23, 22},   // full: nothing inverted
      {2, false, 5, 0, 4, 4, 23},    {2, true, 5, 0, 4, 4, 3},
      {1, false, 0, 10, 3, 4, 3},    {2, false, -7, 10, 24, 24, 23},
      {1, false, INT_MAX, 3, 23, 4, 23},
  };
  for (const auto& c : cases) {
    kesl_group_style style;
    style.placement = c.placement;
    style.inverted = c.inverted;
    const kesl_group_bar_span span = kesl_group_span(4, 20, c.value, c.maximum, style);
    SCOPED_TRACE("mode " + std::to_string(c.placement) + (c.inverted ? " inverted " : " ") +
                 std::to_string(c.value) + " of " + std::to_string(c.maximum));
    EXPECT_EQ(span.boundary, c.boundary);
    // An empty span only needs last below first; its exact numbers are not part of the contract.
    if (c.last >= c.first) {
      EXPECT_EQ(span.first, c.first);
      EXPECT_EQ(span.last, c.last);
    } else {
      EXPECT_LT(span.last, span.first);
    }
  }
}

// The colours the painter uses for the frame, for filled bars and for the background.
const kesl_color frame{128, 128, 128};
const kesl_color red_fill{160, 0, 0};
const kesl_color black{0, 0, 0};

TEST(group_painting, a_separator_comes_before_the_first_dash_member_after_others) {
  std::vector<kesl_group_member> members = members_of_kinds({0, 0, 2, 2});
  // By the span rules, a maximum of 0 gives a full bar for value 5.
  members[0].values[0] = 5;  // value 5 of maximum 0: a full bar
  const kesl_group_row_heights rows;
  kesl_bitmap b(100, kesl_group_panel_height(members, rows, 1000));
  // 7 + two full rows + two compact rows + one pixel for each of the four members = 85.
  ASSERT_EQ(b.GetHeight(), 7 + 48 + 26 + 4);
  kesl_paint_group(b, synthetic_font(4, 6), members, rows, kesl_group_style{});
  // The single separator line falls at y 52, between the second full row and the first dash
  // member; the second dash member gets none.
  EXPECT_EQ(color_at(b, 50, 52), frame) << "separator";
  EXPECT_EQ(color_at(b, 50, 51), black);
  for (int y = 53; y < 70; ++y) EXPECT_NE(color_at(b, 50, y), frame) << "one separator only";
  // Column 0 holds the frame along the side, while the corner pixel stays black.
  EXPECT_EQ(color_at(b, 0, 30), frame);  // the panel frame
  EXPECT_EQ(color_at(b, 0, 0), black);
  // First member's first bar, 38 wide at x 4, rows 4 to 7 filled.
  EXPECT_EQ(color_at(b, 4, 5), red_fill);
  EXPECT_EQ(color_at(b, 41, 5), red_fill);
  // The bar is 38 wide from x 4, so x 41 is its last pixel and x 42 is already background.
  EXPECT_EQ(color_at(b, 42, 5), black);
  // Row 3, the bar's first line, has its own colour, distinct from the red fill below it.
  EXPECT_EQ(color_at(b, 4, 3), (kesl_color{255, 64, 128}));
  // The second member's bars are 0 of 0: nothing.
  EXPECT_EQ(color_at(b, 20, 28), black);
  EXPECT_EQ(color_at(b, 3, 28), black);
  // Names in white after the bars.
  EXPECT_EQ(color_at(b, 44, 12), (kesl_color{254, 254, 254}));
  EXPECT_EQ(color_at(b, 44, 10), black);
}

TEST(group_painting, the_display_placement_fills_from_the_right) {
  std::vector<kesl_group_member> members = members_of_kinds({0});
  // Value 1 of maximum 2 fills half the bar.
  members[0].values[0] = 1;
  members[0].values[1] = 2;
  kesl_group_style style;
  style.placement = KESL_GROUP_IN_DISPLAY;
  kesl_bitmap b(100, 26);
  kesl_paint_group(b, synthetic_font(4, 6), members, {}, style);
  // Bar at x 4, 38 wide: the right half 23..41 is filled.
  EXPECT_EQ(color_at(b, 41, 5), red_fill);
  EXPECT_EQ(color_at(b, 24, 5), red_fill);
  EXPECT_EQ(color_at(b, 22, 5), black);
  EXPECT_EQ(color_at(b, 42, 6), (kesl_color{64, 64, 64})) << "frame line where filling starts";
  // Inverted, the left half is coloured and the right half stays black.
  style.inverted = true;
  kesl_paint_group(b, synthetic_font(4, 6), members, {}, style);
  EXPECT_EQ(color_at(b, 5, 5), red_fill);
  EXPECT_EQ(color_at(b, 30, 5), black);
}

TEST(group_tooltip, names_the_member_under_the_pointer) {
  const std::vector<kesl_group_member> members = members_of_kinds({0, 0, 2});
  const kesl_group_row_heights rows;
  // y 10 and 26 fall in the two full rows, 53 on the separator, 60 in the compact row, and 80
  // below every row; positions outside a row give -1.
  EXPECT_EQ(kesl_group_member_at(members, rows, 10), 0);
  EXPECT_EQ(kesl_group_member_at(members, rows, 26), 1);
  EXPECT_EQ(kesl_group_member_at(members, rows, 53), -1);  // the separator
  EXPECT_EQ(kesl_group_member_at(members, rows, 60), 2);
  EXPECT_EQ(kesl_group_member_at(members, rows, 80), -1);
  EXPECT_EQ(kesl_group_tooltip(members[1]), "Status for group member 'm1'.");
}

}  // namespace
