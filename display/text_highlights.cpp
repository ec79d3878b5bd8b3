/*
 * Supplies the marks of the search and review-cursor highlighters, keeping only those that overlap
 * the row's bytes [from, to); the current match is appended last, so it is drawn over the plain
 * match beneath it.
 */
#include "display/text_highlights.h"

#include "display/scrollback_search.h"

void kesl_search_highlighter::highlights(size_t line, size_t from, size_t to,
                                         std::vector<kesl_text_highlight>& out) const {
  if (!search_.active()) return;
  for (const kesl_search_match& m : search_.matches_in(line, line + 1)) {
    // A half-open overlap test: a match that ends exactly at `from` is skipped.
    if (m.column < to && m.column + m.length > from) out.push_back({m.column, m.column + m.length, match_background});
  }
  const std::optional<kesl_search_match> current = search_.current();
  if (current && current->line == line && current->column < to && current->column + current->length > from)
    out.push_back({current->column, current->column + current->length, current_background});
}

void kesl_line_highlighter::highlights(size_t line, size_t from, size_t to,
                                       std::vector<kesl_text_highlight>& out) const {
  if (line == line_ && to > from) out.push_back({from, to, line_background});
}
