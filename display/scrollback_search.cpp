/*
 * Finds a folded needle in source lines with a Horspool scan and keeps the last match as the point
 * that next() and previous() step from. start() must run first: it builds the fold table, the
 * folded needle and the shift table that every scan reads. A stored match is rechecked against the
 * present lines before each use. If its text changed or is gone, the step starts from the origin
 * again.
 */
#include "display/scrollback_search.h"

#include <algorithm>

void kesl_scrollback_search::start(std::string_view text, bool match_case, size_t origin_line) {
  for (size_t c = 0; c < fold_.size(); ++c) {
    const bool upper = c >= 'A' && c <= 'Z';
    // Without match_case only ASCII A to Z fold to lower case; every other byte maps to itself.
    fold_[c] = static_cast<unsigned char>(!match_case && upper ? c - 'A' + 'a' : c);
  }
  needle_.clear();
  for (char c : text) needle_.push_back(static_cast<char>(fold_[static_cast<unsigned char>(c)]));
  // Horspool's table, by folded byte: how far the window may move when its
  // last byte is that one.
  shift_.fill(needle_.size());
  // Later occurrences overwrite earlier ones, and the last byte keeps the default unless it also
  // occurs earlier. For "abca" the shifts are a 3, b 2, c 1 and 4 for any other byte.
  for (size_t k = 0; k + 1 < needle_.size(); ++k) shift_[static_cast<unsigned char>(needle_[k])] = needle_.size() - 1 - k;
  origin_ = origin_line;
  current_.reset();
}

void kesl_scrollback_search::stop() {
  needle_.clear();
  current_.reset();
}

bool kesl_scrollback_search::matches_at(std::string_view text, size_t at) const {
  for (size_t k = 0; k < needle_.size(); ++k)
    if (fold_[static_cast<unsigned char>(text[at + k])] != static_cast<unsigned char>(needle_[k])) return false;
  return true;
}

size_t kesl_scrollback_search::find_forward(std::string_view text, size_t from) const {
  const size_t n = needle_.size();
  if (n == 0 || text.size() < n) return std::string_view::npos;
  const auto last_needle_byte = static_cast<unsigned char>(needle_[n - 1]);
  for (size_t at = from; at + n <= text.size();) {
    const unsigned char last = fold_[static_cast<unsigned char>(text[at + n - 1])];
    if (last == last_needle_byte && matches_at(text, at)) return at;
    at += shift_[last];
  }
  return std::string_view::npos;
}

size_t kesl_scrollback_search::find_backward(std::string_view text, size_t before) const {
  size_t found = std::string_view::npos;
  // Each forward scan restarts one byte after the previous hit, so overlapping matches count too;
  // the last start below before wins.
  for (size_t at = find_forward(text, 0); at != std::string_view::npos && at < before; at = find_forward(text, at + 1))
    found = at;
  return found;
}

std::optional<kesl_search_match> kesl_scrollback_search::current() const {
  if (!current_ || current_->line >= lines_.line_count()) return std::nullopt;
  const std::string_view text = lines_.line_text(current_->line);
  // A match whose text no longer sits at its place, for example after the line changed, is not
  // current any more.
  if (current_->column + current_->length > text.size() || !matches_at(text, current_->column)) return std::nullopt;
  return current_;
}

std::optional<kesl_search_match> kesl_scrollback_search::next() {
  if (!active()) return std::nullopt;
  const size_t count = lines_.line_count();
  size_t line = 0;
  size_t column = 0;
  if (const auto here = current()) {
    line = here->line;
    // Resuming one byte after the current start can find a match that overlaps it.
    column = here->column + 1;
  } else if (origin_ != end_of_scrollback) {
    line = origin_;
  } else {
    line = count;  // from the end onwards: only text still to come
  }
  for (; line < count; ++line, column = 0) {
    const size_t at = find_forward(lines_.line_text(line), column);
    if (at != std::string_view::npos) {
      current_ = kesl_search_match{line, at, needle_.size()};
      return current_;
    }
  }
  // With no current match left, the origin moves to the present end, so later calls search only
  // lines that arrive afterwards.
  if (!current()) origin_ = count;  // text that comes later is searched from here
  return std::nullopt;
}

std::optional<kesl_search_match> kesl_scrollback_search::previous() {
  if (!active()) return std::nullopt;
  const size_t count = lines_.line_count();
  if (count == 0) return std::nullopt;
  size_t line = count - 1;
  size_t before = std::string_view::npos;
  if (const auto here = current()) {
    line = here->line;
    before = here->column;
  } else if (origin_ < count) {
    // An origin at or past the line count, including one that next() set, starts from the newest
    // line.
    line = origin_;
  }
  for (;; before = std::string_view::npos) {
    const size_t at = find_backward(lines_.line_text(line), before);
    if (at != std::string_view::npos) {
      current_ = kesl_search_match{line, at, needle_.size()};
      return current_;
    }
    if (line == 0) return std::nullopt;
    --line;
  }
}

std::vector<kesl_search_match> kesl_scrollback_search::matches_in(size_t first_line, size_t end_line) const {
  std::vector<kesl_search_match> found;
  if (!active()) return found;
  end_line = std::min(end_line, lines_.line_count());
  for (size_t line = first_line; line < end_line; ++line) {
    const std::string_view text = lines_.line_text(line);
    // Resuming after the whole match keeps hits apart: "aa" in "aaaa" gives columns 0 and 2.
    for (size_t at = find_forward(text, 0); at != std::string_view::npos; at = find_forward(text, at + needle_.size()))
      found.push_back({line, at, needle_.size()});
  }
  return found;
}
