#pragma once
// The review cursor: a position in the scrollback's source lines that the
// player moves by keyboard to read back what went by, one line or one
// paragraph (lines between blank lines) at a time.
//
// It follows the newest line until it is moved; a move away locks it on its
// line as scrolling back locks the view, and "bottom" follows again. The
// empty line after the last line feed is no line to read: the newest line is
// the last one with text in it, or the very last one when all are empty.

#include <cstddef>
#include <string>

#include "display/source_lines.h"

enum class kesl_review_move {
  previous_line,
  next_line,
  previous_paragraph,
  next_paragraph,
  top,
  bottom,
  current,  // says the current line again
};

struct kesl_review_result {
  size_t line = 0;
  // The move could not go further (previous at the top, next at the bottom,
  // or nothing in the scrollback): the cursor stayed.
  bool at_edge = false;
  // What to speak: the line's text with blanks run together; "Blank." for a
  // line without text; "Top."/"Bottom." when the cursor could not move.
  std::string spoken;
};

class kesl_review_cursor {
 public:
  explicit kesl_review_cursor(const kesl_source_lines& lines) : lines_(lines) {}

  kesl_review_result move(kesl_review_move how);

  bool following() const { return following_; }
  // The line the cursor is on (the newest while following).
  size_t line() const;

 private:
  size_t newest_line() const;
  bool blank(size_t line) const;
  kesl_review_result stay(const char* edge_word) const;
  kesl_review_result land(size_t line, bool follow);

  const kesl_source_lines& lines_;
  bool following_ = true;
  size_t line_ = 0;
};
