// Map text: sections, line lengths, blank lines, malformed lines, the effect
// character, and the direction letters with their offsets.

#include <gtest/gtest.h>

#include <string>

#include "automap_fixture.h"
#include "support/log_capture.h"
#include "widgets/automap_map.h"

namespace {

// Hands the string's bytes to the parser as unsigned with their exact count, so embedded NULs are
// read as characters and bytes above 127 give positive values.
kesl_automap_parsed parse(const std::string& text) {
  return kesl_parse_automap(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The exact log line for a character with no place in its row; the code is printed in decimal, and
// is 0 when the text ends before a line's LF.
std::string bogus(int code, const char* section) {
  return "Error in kesl_automap_renderer::display_socket_data() - bogus char '" + std::to_string(code) +
         "' found in section " + section + ".\n";
}

// Round trip: rooms, links on all four outer edges and both corner diagonals set through the
// builder must come back cell for cell, with letter and effect, and nothing logged.
TEST(automap_parser, a_full_map_gives_back_every_cell_letter_and_effect) {
  automap_text_builder map;
  map.letter('C').effect(2).room(1, 1, 3, 17, 2, 0x20).room(21, 21, 1, 9).room(11, 11, 0, 5, 8, 1);
  map.link(11, 0, 1).link(21, 22, 4).link(0, 21, 2).link(22, 1, 3).corner(12, 12, 2, 0).corner(0, 22, 3, 1);
  log_capture log;
  const kesl_automap_parsed parsed = parse(map.text());
  EXPECT_EQ(parsed.slide_letter, 'C');
  EXPECT_EQ(parsed.effect_kind, 2);
  EXPECT_EQ(parsed.grid.cells, map.grid().cells);
  EXPECT_EQ(log.text(), "");
}

TEST(automap_parser, values_are_unsigned_bytes_minus_64_and_corners_keep_six_bits) {
  // Section 1 row 0: '@' 0, 'A' 1, byte 200 gives 136, a space -32.
  std::string text = "-@A\xC8 \n";
  text += "\n";                               // blank line: no row taken
  text += std::string("\xC8\n", 2);           // section 1 row y = 2
  for (int i = 0; i < 10; ++i) text += "@\n";  // rest of section 1
  for (int i = 0; i < 11; ++i) text += "@\n";  // section 2
  text += "\xC4\x42\n";                        // section 2a row 0: 196 & 63 = 4, 'B' & 63 = 2
  const kesl_automap_parsed parsed = parse(text);
  EXPECT_EQ(parsed.grid.value(1, 0, 0), 0);
  EXPECT_EQ(parsed.grid.value(3, 0, 0), 1);
  EXPECT_EQ(parsed.grid.value(5, 0, 0), 136);
  EXPECT_EQ(parsed.grid.value(7, 0, 0), -32);
  EXPECT_EQ(parsed.grid.value(1, 2, 0), 136);
  EXPECT_EQ(parsed.grid.value(0, 0, KESL_CORNER_NW_SE), 4);
  EXPECT_EQ(parsed.grid.value(2, 0, KESL_CORNER_NW_SE), 2);
}

TEST(automap_parser, short_lines_fill_from_the_left_and_blank_lines_between_sections_take_no_row) {
  std::string text = "A";
  for (int i = 0; i < 12; ++i) text += "A\n";  // section 1: only x = 1 of each row
  text += "\n\n";                             // blank lines before section 2
  text += "BC\n";                             // section 2 row y = 1: x = 0 and 2
  // Each blank line is skipped, so the ten '@' lines still fill rows y = 3 to 21 of section 2.
  for (int i = 0; i < 10; ++i) text += "\n@\n";
  for (int i = 0; i < 24; ++i) text += "D\n";  // 2a and 2b
  text += "ABCDEFGH\n";                        // section 3 row y = 1: rooms at x = 1 and 3
  const kesl_automap_parsed parsed = parse(text);
  // Twelve one-character lines filled x = 1 of the section-1 rows up to y = 22; x = 3 was never
  // given and keeps 0.
  EXPECT_EQ(parsed.grid.value(1, 22, 0), 1);
  EXPECT_EQ(parsed.grid.value(3, 0, 0), 0);
  EXPECT_EQ(parsed.grid.value(0, 1, 0), 2);
  EXPECT_EQ(parsed.grid.value(2, 1, 0), 3);
  // 'D' is 68, and 68 & 63 = 4; this is the second corner section's last row.
  EXPECT_EQ(parsed.grid.value(0, 22, KESL_CORNER_NE_SW), 4);
  EXPECT_EQ(parsed.grid.value(2, 22, KESL_CORNER_NE_SW), 0);
  // cells is indexed [y][x]: these are rooms (1, 1) and (3, 1), whose four values in order are
  // terrain, flags, seed and markers, taken from A..D and E..H.
  const kesl_automap_grid::cell first = parsed.grid.cells[1][1], second = parsed.grid.cells[1][3];
  EXPECT_EQ(first[KESL_ROOM_TERRAIN], 1);
  EXPECT_EQ(first[KESL_ROOM_MARKERS], 4);
  EXPECT_EQ(second[KESL_ROOM_SEED], 7);
  EXPECT_EQ(parsed.effect_kind, 0);
}

// One malformed map: its text, the single log line it must cause, and a cell on a later line
// showing that parsing went on.
struct bad_line_case {
  const char* name;
  std::string text;      // whole map text
  std::string expected;  // the one log line
  int x, y, index, value;  // a cell that must hold `value` afterwards
};

std::string lines(int count, const std::string& line) {
  std::string t;
  for (int i = 0; i < count; ++i) t += line + "\n";
  return t;
}

TEST(automap_parser, an_over_long_line_or_text_ending_before_its_lf_logs_once_and_skips_the_rest) {
  const std::string section1 = lines(12, "@"), section2 = lines(11, "@"), corners = lines(24, "D");
  // Eleven groups of four 'A' fill row y = 1 of section 3; the 'B' after them would start a
  // twelfth group, which has no room.
  const std::string twelve_groups = std::string(44, 'A') + "BCDE" + "\n";
  // Each bad character is the first past its row's capacity; the rest of that line is skipped and
  // the next line fills the next row, as the checked cells show.
  const bad_line_case cases[] = {
      {"twelve links in section 1", "-" + std::string(11, 'A') + "QRS\n" + lines(11, "B"),
       bogus('Q', "1"), 1, 2, 0, 2},
      {"thirteen links in section 2", "-" + section1 + std::string(12, 'A') + "Z\n" + lines(10, "C"),
       bogus('Z', "2"), 0, 3, 0, 3},
      {"thirteen corners in section 2b", "-" + section1 + section2 + lines(12, "D") + std::string(13, 'B') + "\nC\n",
       bogus('B', "2b"), 0, 2, KESL_CORNER_NE_SW, 3},
      {"twelve room groups", "-" + section1 + section2 + corners + twelve_groups + "EEEE\n",
       bogus('B', "3"), 1, 3, KESL_ROOM_TERRAIN, 5},
      {"text ending inside a line", "-" + section1 + "AB", bogus(0, "2"), 2, 1, 0, 2},
  };
  for (const bad_line_case& c : cases) {
    SCOPED_TRACE(c.name);
    log_capture log;
    const kesl_automap_parsed parsed = parse(c.text);
    EXPECT_EQ(log.text(), c.expected);
    EXPECT_EQ(parsed.grid.value(c.x, c.y, c.index), c.value);
  }
}

// Same text as the twelve-group case: all eleven seeds ('A' = 1) survive, and the dropped 'BCDE'
// is not taken as the effect character.
TEST(automap_parser, the_twelfth_room_group_is_ignored) {
  const std::string text = "-" + lines(12, "@") + lines(11, "@") + lines(24, "D") + std::string(44, 'A') + "BCDE\n";
  const kesl_automap_parsed parsed = parse(text);
  for (int x = 1; x <= 21; x += 2) EXPECT_EQ(parsed.grid.value(x, 1, KESL_ROOM_SEED), 1) << x;
  EXPECT_EQ(parsed.grid.value(23, 1, KESL_ROOM_TERRAIN), 0);  // outside the grid
  EXPECT_EQ(parsed.effect_kind, 0);
}

TEST(automap_parser, reads_only_within_the_length_and_takes_nul_as_a_character) {
  // A NUL in the middle is a value (-64); bytes past the length are never read.
  const std::string text = std::string("-A\0B\n", 5) + "CCCC";
  // Length 5 covers '-', 'A', NUL, 'B' and the LF; the 'CCCC' that would fill row y = 2 lies past
  // it.
  const kesl_automap_parsed parsed = kesl_parse_automap(reinterpret_cast<const unsigned char*>(text.data()), 5);
  EXPECT_EQ(parsed.grid.value(1, 0, 0), 1);
  EXPECT_EQ(parsed.grid.value(3, 0, 0), -64);
  EXPECT_EQ(parsed.grid.value(5, 0, 0), 2);
  EXPECT_EQ(parsed.grid.value(1, 2, 0), 0);
  // A null buffer or a zero length yields a result with slide letter 0.
  EXPECT_EQ(kesl_parse_automap(nullptr, 10).slide_letter, 0);
  EXPECT_EQ(kesl_parse_automap(reinterpret_cast<const unsigned char*>("A"), 0).slide_letter, 0);
}

TEST(automap_parser, an_lf_right_after_the_letter_is_an_empty_first_row) {
  // Taken literally: the first line starts right after the letter.
  const kesl_automap_parsed parsed = parse("A\nB\n");
  EXPECT_EQ(parsed.grid.value(1, 0, 0), 0);
  // Unlike a blank line later on, this LF closes row y = 0, so 'B' fills row y = 2.
  EXPECT_EQ(parsed.grid.value(1, 2, 0), 2);
}

TEST(automap_parser, a_room_group_cut_short_keeps_the_values_it_has) {
  const std::string text = "-" + lines(12, "@") + lines(11, "@") + lines(24, "D") + "ABCDEF\nGHIJ\n";
  const kesl_automap_parsed parsed = parse(text);
  // Room (3, 1) received only 'E' and 'F' before the LF: terrain 5 and flags 6 are kept and the
  // seed stays 0.
  const kesl_automap_grid::cell cut = parsed.grid.cells[1][3];
  EXPECT_EQ(cut[KESL_ROOM_TERRAIN], 5);
  EXPECT_EQ(cut[KESL_ROOM_FLAGS], 6);
  EXPECT_EQ(cut[KESL_ROOM_SEED], 0);
  // The next line is row y = 3, whose first room takes 'G' = 7.
  EXPECT_EQ(parsed.grid.cells[3][1][KESL_ROOM_TERRAIN], 7);
}

TEST(automap_parser, the_character_after_the_rooms_is_the_effect_kind) {
  const struct {
    int kind;
  } cases[] = {{1}, {2}, {5}};
  // The builder appends kind + 64 after the last room row and nothing for kind 0, which must then
  // parse as 0.
  for (const auto& c : cases) {
    automap_text_builder map;
    map.effect(c.kind);
    EXPECT_EQ(parse(map.text()).effect_kind, c.kind);
  }
  EXPECT_EQ(parse(automap_text_builder().text()).effect_kind, 0);
}

TEST(automap_parser, slide_letters_start_the_picture_two_cells_against_the_move) {
  const struct {
    unsigned char letter;
    kesl_automap_offset at9;
  } cases[] = {
      {'A', {0, 18}},  {'B', {-18, 0}},  {'C', {0, -18}}, {'D', {18, 0}},  {'E', {-18, 18}},
      {'F', {-18, -18}}, {'G', {18, -18}}, {'H', {18, 18}}, {'I', {0, 0}}, {'a', {0, 0}}, {'-', {0, 0}},
  };
  // At cell size 9 each offset is 2 x 9 = 18 pixels; A to D are straight moves, E to H diagonals,
  // and any other letter, lower case included, gives none.
  for (const auto& c : cases) EXPECT_EQ(kesl_automap_slide_offset(c.letter, 9), c.at9) << c.letter;
}

TEST(automap_parser, a_wall_bump_jolts_two_thirds_of_a_cell_truncating_towards_zero) {
  const struct {
    int direction, cell_size;
    kesl_automap_offset offset;
  } cases[] = {
      {1, 9, {6, 0}}, {0, 9, {0, -6}}, {3, 5, {-3, 0}}, {6, 7, {-4, 4}}, {7, 5, {-3, -3}}, {8, 9, {0, 0}}, {-1, 9, {0, 0}},
  };
  // Trace: direction 3 at size 5 gives 2 x 5 / 3 = 3, negated on x; direction 6 at size 7 gives 14
  // / 3 = 4 on both axes.
  for (const auto& c : cases)
    EXPECT_EQ(kesl_automap_bump_offset(c.direction, c.cell_size), c.offset) << c.direction;
}

}  // namespace
