/*
 * Implements the all-selected test shared by every editor, plus an in-memory editor whose caret
 * and selection stay between 0 and the text length. Each edit except select() clears the
 * selection, and a range whose end is not above its start counts as no selection.
 */
#include "display/line_editor.h"

#include <algorithm>

bool kesl_line_editor::all_selected() const {
  long from = 0;
  long to = 0;
  if (!selection(&from, &to)) return false;
  const long size = length();
  // An empty text never counts as all selected.
  return size > 0 && from <= 0 && to >= size;
}

void kesl_plain_line_editor::set_text(const std::wstring& text) {
  text_ = text;
  caret_ = static_cast<long>(text_.size());
  selection_from_ = selection_to_ = 0;
}

void kesl_plain_line_editor::set_caret(long position) {
  caret_ = std::clamp(position, 0L, static_cast<long>(text_.size()));
  selection_from_ = selection_to_ = 0;
}

bool kesl_plain_line_editor::selection(long* from, long* to) const {
  *from = selection_from_;
  *to = selection_to_;
  return selection_to_ > selection_from_;
}

void kesl_plain_line_editor::select_all() { select(0, static_cast<long>(text_.size())); }

void kesl_plain_line_editor::select(long from, long to) {
  const long size = static_cast<long>(text_.size());
  selection_from_ = std::clamp(from, 0L, size);
  // Clamping `to` from `from` upward keeps to >= from, so a reversed pair such as (4, 2) becomes
  // the empty range (4, 4).
  selection_to_ = std::clamp(to, selection_from_, size);
  caret_ = selection_to_;
}

void kesl_plain_line_editor::insert(const std::wstring& text) {
  long from = caret_;
  long to = caret_;
  if (selection_to_ > selection_from_) {
    from = selection_from_;
    to = selection_to_;
  }
  // Example: "hello" with [1, 3) selected and "XY" inserted becomes "hXYlo", and the caret ends at
  // 3.
  text_.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), text);
  caret_ = from + static_cast<long>(text.size());
  selection_from_ = selection_to_ = 0;
}
