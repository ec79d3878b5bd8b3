/*
 * Moves a line index through the source lines and returns what to speak for the line it lands on.
 * Each call reads the current lines, so text that was cleared or has grown is taken as it is now.
 * land() records the new line and whether the cursor follows; stay() changes neither and marks the
 * edge.
 */
#include "display/review_cursor.h"

#include <algorithm>

namespace {

// Runs of blanks become one space and leading or trailing blanks are dropped, so "  a \t b  " is
// spoken as "a b"; a line with nothing left is "Blank.".
std::string spoken_line(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? "Blank." : out;
}

}  // namespace

size_t kesl_review_cursor::newest_line() const {
  const size_t count = lines_.line_count();
  if (count == 0) return 0;
  const size_t last = count - 1;
  // Only one trailing empty line is skipped: with lines "a" and "" the newest is 0, and a lone
  // empty line stays 0.
  return last > 0 && lines_.line_text(last).empty() ? last - 1 : last;
}

size_t kesl_review_cursor::line() const {
  if (following_) return newest_line();
  // Text cleared under a locked cursor: it stays within what is there.
  return std::min(line_, newest_line());
}

bool kesl_review_cursor::blank(size_t line) const {
  for (char c : lines_.line_text(line))
    if (c != ' ' && c != '\t') return false;
  return true;
}

kesl_review_result kesl_review_cursor::stay(const char* edge_word) const {
  kesl_review_result result;
  result.line = line();
  result.at_edge = true;
  result.spoken = edge_word;
  return result;
}

kesl_review_result kesl_review_cursor::land(size_t line, bool follow) {
  following_ = follow;
  line_ = line;
  kesl_review_result result;
  result.line = line;
  result.spoken = spoken_line(lines_.line_text(line));
  return result;
}

kesl_review_result kesl_review_cursor::move(kesl_review_move how) {
  if (lines_.line_count() == 0) return stay("Nothing to read.");
  const size_t here = line();
  const size_t newest = newest_line();
  switch (how) {
    case kesl_review_move::current:
      return land(here, following_);
    case kesl_review_move::top:
      return land(0, false);
    case kesl_review_move::bottom:
      return land(newest, true);
    case kesl_review_move::previous_line:
      if (here == 0) return stay("Top.");
      return land(here - 1, false);
    case kesl_review_move::next_line:
      if (here >= newest) return stay("Bottom.");
      return land(here + 1, false);
    case kesl_review_move::previous_paragraph: {
      // To the first line of the paragraph above the cursor's own.
      size_t start = here;
      // On a blank line, start stays at the cursor, so the blanks above it are the gap and the
      // paragraph above them is the target.
      if (!blank(here))
        while (start > 0 && !blank(start - 1)) --start;
      size_t above = start;
      while (above > 0 && blank(above - 1)) --above;
      if (above == 0) return stay("Top.");
      size_t first = above - 1;
      while (first > 0 && !blank(first - 1)) --first;
      return land(first, false);
    }
    case kesl_review_move::next_paragraph: {
      size_t at = here;
      while (at <= newest && !blank(at)) ++at;  // past this paragraph
      while (at <= newest && blank(at)) ++at;   // over the blank lines
      if (at > newest) return stay("Bottom.");
      return land(at, false);
    }
  }
  return stay("");
}
