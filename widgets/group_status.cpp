/*
 * Parses a group status text into members and paints them as a panel of coloured bars with names.
 * kesl_parse_group reads one member per line: six numbers, read as three value and maximum pairs,
 * then a name, where a leading "-" or "." marks a compact row. walk_rows lays the rows out and is
 * shared by painting, kesl_group_member_at and, through the same height rules,
 * kesl_group_panel_height, so all agree on where each row sits. kesl_group_row and kesl_group_span
 * turn a row and a value into positions; paint_bar draws from them.
 */
#include "widgets/group_status.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

#include "core/log.h"
#include "widgets/glyph_table.h"
#include "widgets/status_values.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads one number word at p (blanks before it skipped), saturating at the
// int limits, and moves p past the word. False when the word does not start
// with an optional sign and a digit.
bool read_number(const char*& p, const char* end, int& value) {
  while (p < end && is_blank(*p)) ++p;
  // q scans the word so that p moves only on success.
  const char* q = p;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  if (q >= end || !is_digit(*q)) return false;
  // The negative limit is 2147483648, so "-2147483648" and beyond give INT_MIN exactly.
  const int64_t limit = negative ? -int64_t{INT_MIN} : INT_MAX;
  int64_t magnitude = 0;
  for (; q < end && is_digit(*q); ++q) magnitude = std::min(limit, magnitude * 10 + (*q - '0'));
  while (q < end && !is_blank(*q) && !is_line_end(*q)) ++q;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  p = q;
  return true;
}

// Where a marked name ends: at the first "-", ".", CR or LF that a line end
// (or the end of the data) directly follows, so a name between two marks
// ends at its closing mark.
const char* marked_name_end(const char* p, const char* end) {
  for (; p < end; ++p) {
    const bool mark = *p == '-' || *p == '.' || is_line_end(*p);
    // With "Bob-\r\n" after the leading mark, the "-" followed by CR ends the name, giving "Bob".
    if (mark && (p + 1 == end || is_line_end(p[1]))) return p;
  }
  return end;
}

// Calls row(index, top, height) for each member in painting order, with the
// separator before the first "-" member accounted for; stops when row
// returns false.
template <class Row>
void walk_rows(const std::vector<kesl_group_member>& members, const kesl_group_row_heights& rows,
               Row row, const std::function<void(int y)>& separator = {}) {
  // Starts at 1, below the top row of the frame.
  int64_t y = 1;
  bool separated = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const kesl_group_member& m = members[i];
    // Only the first "-" member gets the gap; it adds 4 rows, and the separator line sits after
    // the first of them unless that member is first.
    if (m.kind == 2 && !separated) {
      separated = true;
      if (i > 0) {
        y += 1;
        if (separator) separator(static_cast<int>(y));
      }
      y += 3;
    }
    const int h = m.kind == 0 ? rows.full : rows.compact;
    // Stops before the position could overflow the int conversion.
    if (y > INT_MAX / 2 || !row(static_cast<int>(i), static_cast<int>(y), h)) return;
    y += int64_t{h} + 1;
  }
}

}  // namespace

bool kesl_parse_group_line(const char* data, std::size_t length, kesl_group_member& member) {
  if (!data || length == 0) return false;
  const char* p = data;
  const char* end = data + length;
  // A blank line (LF, CRLF or a trailing CR) is not a member and ends kesl_parse_group.
  if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] == '\n'))) return false;

  kesl_group_member parsed;
  for (int n = 0; n < 6; ++n) {
    if (!read_number(p, end, parsed.values[n])) {
      kesl_log_at(2, "kesl_group_display::parse_update_line() - bad value at offset %d.\n", n);
      return false;
    }
  }
  while (p < end && is_blank(*p)) ++p;
  const char* name_end;
  if (p < end && (*p == '-' || *p == '.')) {
    // "-" makes kind 2, "." kind 1; an unmarked line is kind 0 and takes the full row height.
    parsed.kind = *p == '-' ? 2 : 1;
    ++p;
    name_end = marked_name_end(p, end);
  } else {
    // An unmarked name runs to the line feed or the end of the data.
    name_end = std::find(p, end, '\n');
  }
  // Names are cut to max_name bytes.
  parsed.name.assign(p, std::min<std::size_t>(name_end - p, kesl_group_member::max_name));
  // member is written only when the whole line parsed.
  member = std::move(parsed);
  return true;
}

std::vector<kesl_group_member> kesl_parse_group(const char* data, std::size_t length) {
  std::vector<kesl_group_member> members;
  if (!data) return members;
  std::size_t at = 0;
  while (at < length) {
    kesl_group_member member;
    // The first bad or blank line ends the list; members read before it are kept.
    if (!kesl_parse_group_line(data + at, length - at, member)) break;
    members.push_back(std::move(member));
    const char* line_feed = std::find(data + at, data + length, '\n');
    if (line_feed == data + length) break;
    at = static_cast<std::size_t>(line_feed - data) + 1;
  }
  return members;
}

kesl_group_row_heights kesl_group_row_heights_for(int text_height) {
  // E.g. text height 16 gives full rows of 26 and compact rows of 14.
  return {2 * text_height - 6, text_height - 2};
}

int kesl_group_panel_height(const std::vector<kesl_group_member>& members,
                            const kesl_group_row_heights& rows, int max_height) {
  int64_t full = 0, compact = 0;
  for (const kesl_group_member& m : members) (m.kind == 0 ? full : compact) += 1;
  // Each row adds its height plus one spacing row; two full and one compact row give 7 + 52 + 14 +
  // 3 = 76.
  int64_t height = 7 + full * rows.full + compact * rows.compact + full + compact;
  if (compact == 0) height -= 6;
  // A max_height below 1 is treated as 1.
  return static_cast<int>(std::clamp<int64_t>(height, 1, std::max(max_height, 1)));
}

int kesl_group_bar_width(int w, int orientation) {
  // Vertical: w 100 gives (700 - 21) / 16 - 3 = 39; horizontal: three bars share the width, w 100
  // gives 29.
  const int64_t bw = orientation == KESL_GROUP_VERTICAL ? (7 * int64_t{w} - 21) / 16 - 3
                                                        : (int64_t{w} - 3) / 3 - 3;
  return static_cast<int>(std::clamp<int64_t>(bw, 1, INT_MAX / 4));
}

kesl_group_row_geometry kesl_group_row(int kind, int top, int w, int h, int tw, int th,
                                       const kesl_group_style& style) {
  kesl_group_row_geometry row;
  const int bw = kesl_group_bar_width(w, style.orientation);
  const bool from_right = style.placement == KESL_GROUP_IN_DISPLAY;
  row.bar_width = bw;
  // Marked rows stack two bars of half height; bars[1] is placed but not drawn, so such a row
  // shows bars 0 and 2, e.g. h 14 gives m 5.
  if (kind != 0) {
    // Name right-aligned, but never over the bars.
    row.name_x = from_right ? std::max(bw + 6, w - tw) : bw + 6;
    row.name_y = std::max(1, top + (h - th) / 2);
    const int m = h >= 5 ? (h - 3) / 2 : 1;
    row.bar_height = m;
    row.bars[0] = {4, top + 1, true};
    row.bars[1] = {4, top + 1, false};
    row.bars[2] = {4, top + m + 2, true};
  } else if (style.orientation == KESL_GROUP_VERTICAL) {
    row.name_x = bw + 6;
    row.name_y = std::max(1, top + (h - th) / 2 + 1);
    // Three stacked bars one pixel apart, e.g. h 26 gives m 7.
    const int m = h >= 7 ? (h - 4) / 3 : 1;
    const int y1 = std::max(1, top + 2);
    row.bar_height = m;
    row.bars[0] = {4, y1, true};
    row.bars[1] = {4, y1 + m + 1, true};
    row.bars[2] = {4, y1 + 2 * m + 2, true};
  } else {
    row.name_x = from_right ? w - tw : 3;
    row.name_y = top;
    // Horizontal full rows put the three bars side by side bw + 3 apart near the bottom, with the
    // name at the top; e.g. h 26 gives m 6 and bars at top + 17.
    const int m = std::max(h / 4, 1);
    const int yb = std::max(1, top + h - 3 * m / 2);
    row.bar_height = m;
    row.closed = true;
    row.bars[0] = {4, yb, true};
    row.bars[1] = {bw + 7, yb, true};
    row.bars[2] = {2 * bw + 10, yb, true};
  }
  return row;
}

kesl_group_bar_span kesl_group_span(int x, int bw, int value, int maximum,
                                    const kesl_group_style& style) {
  const int f = kesl_bar_fill(bw, value, maximum);
  const int right = x + bw;
  kesl_group_bar_span span;
  if (style.placement != KESL_GROUP_IN_DISPLAY) {
    span.boundary = x - 1 + f;
    // Away from the display the fill grows from x; inverted, the span runs from the boundary to
    // the right end instead, e.g. x 4 and fill 10 give boundary 13 and span 4..13.
    span.first = style.inverted ? span.boundary : x;
    span.last = style.inverted ? right - 1 : span.boundary;
    // An inverted span with nothing left is made empty, first above last.
    if (style.inverted && !(span.boundary < right - 1)) span.last = span.first - 1;
  } else {
    // In the display the fill grows from the right, e.g. x 4, bw 39 and fill 10 give boundary 33
    // and span 33..42.
    span.boundary = right - f;
    span.first = style.inverted ? x : span.boundary;
    span.last = style.inverted ? span.boundary : right - 1;
    if (style.inverted && !(x < span.boundary)) span.last = span.first - 1;
  }
  return span;
}

namespace {

struct bar_colors {
  kesl_color fill;
  kesl_color highlight;
};
constexpr bar_colors group_bar_colors[3] = {
    {{160, 0, 0}, {255, 64, 128}}, {{0, 64, 160}, {64, 128, 255}}, {{192, 192, 0}, {255, 255, 128}}};

void paint_bar(kesl_bitmap& bitmap, int x, int y, int bw, int m, int value, int maximum,
               bool closed, const bar_colors& colors, const kesl_group_style& style) {
  // A bar with value and maximum both at or below zero is not drawn at all.
  if (value <= 0 && maximum <= 0) return;
  const kesl_color black{0, 0, 0}, grey128{128, 128, 128}, grey64{64, 64, 64};
  const int right = x + bw;
  const bool from_right = style.placement == KESL_GROUP_IN_DISPLAY;
  // Closed bars draw a grey track through their middle first, so the fill covers it.
  if (closed) bitmap.DrawLine(x + 1, y - 1 + m / 2, right - 2, y - 1 + m / 2, grey128);
  const kesl_group_bar_span span = kesl_group_span(x, bw, value, maximum, style);
  const bool drawn = span.first <= span.last;
  if (drawn) {
    bitmap.DrawFilledRectangle(span.first, y + 1, span.last, y + m - 2, colors.fill);
    bitmap.DrawLine(span.first, y, span.last, y, colors.highlight);
    // The black pixel on the highlight row marks where the fill ends.
    bitmap.SetPixel(span.boundary, y, black);
  }
  if (!closed) {
    // Open bars get a dark line on the side the fill starts from and along the bottom.
    const int start = style.inverted ? (from_right ? x - 1 : right - 1) : (from_right ? right : x - 1);
    bitmap.DrawLine(start, style.inverted ? y : y - 1, start, y + m - 1, grey64);
    bitmap.DrawLine(x, y + m - 1, right - 1, y + m - 1, grey64);
  } else {
    if (drawn) {
      const int far_end = from_right ? span.first : span.last;
      bitmap.SetPixel(style.inverted ? far_end : span.boundary, y + m - 2, black);
    }
    // Closed bars get grey end lines bw apart, shifted by one for bars in the display.
    const int left_line = from_right ? x : x - 1;
    bitmap.DrawLine(left_line, y - 1, left_line, y + m - 1, grey128);
    bitmap.DrawLine(left_line + bw, y - 1, left_line + bw, y + m - 1, grey128);
  }
}

}  // namespace

void kesl_paint_group(kesl_bitmap& bitmap, const kesl_glyph_table& font,
                      const std::vector<kesl_group_member>& members,
                      const kesl_group_row_heights& rows, const kesl_group_style& style) {
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  bitmap.Clear({0, 0, 0});
  walk_rows(
      members, rows,
      [&](int index, int top, int h) {
        // Rows are laid out in order, so once one starts below the bitmap the rest do too.
        if (top >= height) return false;  // rows below the panel are not seen
        const kesl_group_member& m = members[index];
        const kesl_size text = kesl_bitmap::MeasureText(font, m.name.c_str(), m.name.size());
        const kesl_group_row_geometry row =
            kesl_group_row(m.kind, top, width - 2, h, text.width, text.height, style);
        bitmap.DrawText(font, m.name.c_str(), m.name.size(), row.name_x, row.name_y,
                        {255, 255, 255});
        for (int bar = 0; bar < 3; ++bar) {
          if (!row.bars[bar].drawn) continue;
          paint_bar(bitmap, row.bars[bar].x, row.bars[bar].y, row.bar_width, row.bar_height,
                    m.values[2 * bar], m.values[2 * bar + 1], row.closed, group_bar_colors[bar],
                    style);
        }
        return true;
      },
      [&](int y) { bitmap.DrawLine(2, y, width - 3, y, style.frame); });
  // The frame is drawn last, over any row that reaches the edge.
  bitmap.DrawFrame(style.frame);
}

int kesl_group_member_at(const std::vector<kesl_group_member>& members,
                         const kesl_group_row_heights& rows, int y) {
  int found = -1;
  // Rows are in ascending order, so the walk stops at the first row starting below y.
  walk_rows(members, rows, [&](int index, int top, int h) {
    if (y < top) return false;
    // A y in the one-pixel gap or the separator between rows matches no member and gives -1.
    if (y < top + h) {
      found = index;
      return false;
    }
    return true;
  });
  return found;
}

std::string kesl_group_tooltip(const kesl_group_member& member) {
  return "Status for group member '" + member.name + "'.";
}
