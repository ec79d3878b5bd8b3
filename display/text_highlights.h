#pragma once
// Marks drawn over a text view's characters without changing the text: the
// matches of a scrollback search, the line under the review cursor. A text
// model asks each of its highlighters for the marks on a row as it paints.

#include <cstddef>
#include <vector>

#include "widgets/color.h"

// Bytes [from, to) of a source line, drawn on `background`.
struct kesl_text_highlight {
  size_t from = 0;
  size_t to = 0;
  kesl_color background;
};

class kesl_text_highlighter {
 public:
  virtual ~kesl_text_highlighter() = default;
  // Appends the marks of source line `line` that overlap its bytes
  // [from, to) (one display row). A later mark is drawn over an earlier one.
  virtual void highlights(size_t line, size_t from, size_t to, std::vector<kesl_text_highlight>& out) const = 0;
};

class kesl_scrollback_search;

// Every match of a search on the row, and the current match over them.
class kesl_search_highlighter : public kesl_text_highlighter {
 public:
  static constexpr kesl_color match_background{0, 0, 160};
  static constexpr kesl_color current_background{150, 90, 0};

  explicit kesl_search_highlighter(const kesl_scrollback_search& search) : search_(search) {}
  void highlights(size_t line, size_t from, size_t to, std::vector<kesl_text_highlight>& out) const override;

 private:
  const kesl_scrollback_search& search_;
};

// One whole source line, or none.
class kesl_line_highlighter : public kesl_text_highlighter {
 public:
  static constexpr size_t no_line = static_cast<size_t>(-1);
  static constexpr kesl_color line_background{0, 90, 90};

  void set_line(size_t line) { line_ = line; }
  size_t line() const { return line_; }
  void highlights(size_t line, size_t from, size_t to, std::vector<kesl_text_highlight>& out) const override;

 private:
  size_t line_ = no_line;
};
