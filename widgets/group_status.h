#pragma once
// The group panel's logic: parsing the server's group lines into members,
// the panel height, the geometry of each row and bar, painting the panel and
// finding the member under the pointer. The window class keeps the state.

#include <cstddef>
#include <string>
#include <vector>

#include "widgets/bitmap.h"

class kesl_glyph_table;

struct kesl_group_member {
  static constexpr std::size_t max_name = 5999;
  // Value and maximum of the first (red), second (blue) and third (yellow) bar.
  int values[6] = {0, 0, 0, 0, 0, 0};
  int kind = 0;  // 0 plain (full row), 1 marked ".", 2 marked "-" (compact rows)
  std::string name;
  bool operator==(const kesl_group_member&) const = default;
};

// Parses the line at the start of [data, data + length): six numbers, then
// an optional "." or "-" mark and the name. Reads nothing beyond length;
// numbers saturate at the int limits. An empty line fails silently; a word
// that is not a number logs its offset (0 to 5) at debug level 2 and fails.
bool kesl_parse_group_line(const char* data, std::size_t length, kesl_group_member& member);

// Parses line after line until one fails or the data ends.
std::vector<kesl_group_member> kesl_parse_group(const char* data, std::size_t length);

// Row heights from the height t of "Abcdefg" in the interface font.
struct kesl_group_row_heights {
  int full = 24;
  int compact = 13;
};
kesl_group_row_heights kesl_group_row_heights_for(int text_height);

// The panel height for these members, at most max_height (the screen).
int kesl_group_panel_height(const std::vector<kesl_group_member>& members,
                            const kesl_group_row_heights& rows, int max_height);

enum kesl_group_placement : int { KESL_GROUP_IN_WINDOW = 1, KESL_GROUP_IN_DISPLAY = 2 };
enum kesl_group_orientation : int { KESL_GROUP_VERTICAL = 1, KESL_GROUP_HORIZONTAL = 2 };

struct kesl_group_style {
  int placement = KESL_GROUP_IN_WINDOW;         // 2 fills bars from the right
  int orientation = KESL_GROUP_VERTICAL;        // the group_status_display setting
  bool inverted = false;                        // "Bar Invert"
  kesl_color frame{128, 128, 128};              // colour 0 of the button theme
};

// Bar width of a row w wide.
int kesl_group_bar_width(int row_width, int orientation);

struct kesl_group_bar_place {
  int x = 0;
  int y = 0;
  bool drawn = false;
};

// Everything of one row but the painting: name position, bar size and the
// three bar places (the second is not drawn in compact rows).
struct kesl_group_row_geometry {
  int name_x = 0;
  int name_y = 0;
  int bar_width = 1;
  int bar_height = 1;
  bool closed = false;  // horizontal full rows frame their bars on both ends
  kesl_group_bar_place bars[3];
};
kesl_group_row_geometry kesl_group_row(int kind, int top, int row_width, int row_height,
                                       int name_width, int name_height,
                                       const kesl_group_style& style);

// The coloured span of a bar: its fill boundary b and the columns first..last
// (empty when first > last).
struct kesl_group_bar_span {
  int boundary = 0;
  int first = 0;
  int last = -1;
};
kesl_group_bar_span kesl_group_span(int x, int bar_width, int value, int maximum,
                                    const kesl_group_style& style);

void kesl_paint_group(kesl_bitmap& bitmap, const kesl_glyph_table& font,
                      const std::vector<kesl_group_member>& members,
                      const kesl_group_row_heights& rows, const kesl_group_style& style);

// Index of the member whose row holds y in a panel painted as above, or -1.
int kesl_group_member_at(const std::vector<kesl_group_member>& members,
                         const kesl_group_row_heights& rows, int y);

std::string kesl_group_tooltip(const kesl_group_member& member);
