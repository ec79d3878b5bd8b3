#pragma once
// Searching the scrollback. It looks in the source lines, so a match is
// never split where a line wraps, and colour changes inside a word do not
// hide it. Letter case is ignored unless asked for (ASCII letters; the
// display shows other bytes as "." anyway).
//
// next() and previous() step from the current match; without one they start
// at the origin given to start() (by default the end of the scrollback, so
// previous() finds the newest match first). Each step looks at the lines
// there are now, so text that arrives during a search is searched too; at
// either end the search stops (nothing found) and the current match stays,
// so that the next step, after more text came, can still find it.

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/source_lines.h"

struct kesl_search_match {
  size_t line = 0;
  size_t column = 0;  // byte offset in the source line
  size_t length = 0;
  bool operator==(const kesl_search_match&) const = default;
};

class kesl_scrollback_search {
 public:
  static constexpr size_t end_of_scrollback = std::numeric_limits<size_t>::max();

  explicit kesl_scrollback_search(const kesl_source_lines& lines) : lines_(lines) {}

  // A new search; an empty text finds nothing. The current match is
  // forgotten.
  void start(std::string_view text, bool match_case = false, size_t origin_line = end_of_scrollback);
  void stop();
  bool active() const { return !needle_.empty(); }
  const std::string& text() const { return needle_; }

  // The next match after the current one (towards newer text), or none.
  std::optional<kesl_search_match> next();
  // The match before the current one (towards older text), or none.
  std::optional<kesl_search_match> previous();
  // The current match; none when the lines it was in are gone.
  std::optional<kesl_search_match> current() const;

  // Every match in lines first..end-1, left to right without overlaps, for
  // highlighting what is on screen.
  std::vector<kesl_search_match> matches_in(size_t first_line, size_t end_line) const;

 private:
  // First match in `text` starting at or after `from`; npos when none.
  size_t find_forward(std::string_view text, size_t from) const;
  // Last match in `text` starting before `before`; npos when none.
  size_t find_backward(std::string_view text, size_t before) const;
  bool matches_at(std::string_view text, size_t at) const;

  const kesl_source_lines& lines_;
  std::string needle_;  // folded
  std::array<unsigned char, 256> fold_{};
  std::array<size_t, 256> shift_{};
  size_t origin_ = end_of_scrollback;
  std::optional<kesl_search_match> current_;
};
