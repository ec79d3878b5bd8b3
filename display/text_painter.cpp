/*
 * Paints the visible rows of a text model from the bottom up, starting at the view position, and
 * splits each colour run into pieces that share one background (selection first, then highlighter
 * marks, then plain) before drawing them opaquely. The row cache records how far right each slot
 * was drawn, so the next paint erases only those spans unless a full clear is pending. The frame
 * rings are drawn last, over the text.
 */
#include "display/text_painter.h"

#include <algorithm>
#include <vector>

#include "core/log.h"

namespace {

// Draws one row whose top is `y`; x moves by the model's character widths, not by anything the
// bitmap reports.
struct row_painter {
  kesl_text_model& model;
  kesl_bitmap& bitmap;
  const kesl_glyph_table& glyphs;
  int y;

  // Draws the printable characters of text[0, length) opaquely from x and
  // returns the x after them. Other bytes take no room and draw nothing.
  int64_t draw(const char* text, size_t length, int64_t x, const kesl_color& color,
               const kesl_color& background) {
    size_t i = 0;
    while (i < length) {
      size_t j = i;
      int64_t width = 0;
      while (j < length) {
        const unsigned char c = static_cast<unsigned char>(text[j]);
        // A control or non-ASCII byte ends the printable run, and the loop below skips that byte.
        if (c < 32 || c > 126) break;
        width += model.char_width(c);
        ++j;
      }
      // A run that starts at or past the right edge is not drawn but still advances x, so later
      // pieces keep their places.
      if (j > i && x < bitmap.GetWidth()) {
        bitmap.DrawTextOpaque(glyphs, text + i, j - i, static_cast<int>(x), y, color, background);
      }
      x += width;
      // Steps past the byte that ended the run; when j reached length, this moves i past the end
      // and stops the loop.
      i = j + 1;
    }
    return x;
  }
};

// The selected byte range [from, to) of a row, empty when none.
void selected_range(const kesl_text_model& model, size_t row, size_t length, size_t* from, size_t* to) {
  *from = *to = 0;
  if (!model.selection_active()) return;
  // The end point is inclusive: with start (3,2), end (3,5) and row 3 of 10 bytes the range is
  // [2,6); rows between the two lines take the whole row.
  const kesl_text_point s = model.selection_start(), e = model.selection_end();
  if (row < s.line || row > e.line) return;
  *from = row == s.line ? s.offset : 0;
  *to = row == e.line ? std::min(e.offset + 1, length) : length;
  if (row == s.line && s.offset > length) {
    kesl_log_at(2,
                "Error in kesl_textctrl::render_partially_selected_nsn_line(), offset < start "
                "offset?\n");
  }
  // An end that falls before the start collapses to an empty range at `to`.
  if (*from > *to) *from = *to;
}

// The highlighter marks of a row, in row offsets, clipped to [0, length).
void row_highlights(const kesl_text_model& model, size_t row, size_t length, std::vector<kesl_text_highlight>& out) {
  out.clear();
  if (model.highlighters().empty()) return;
  // Marks come in source-line offsets; `start` is where this row begins within its source line.
  const kesl_textctrl_render_line where = model.row_source(row);
  if (where.source_line >= model.source_line_count()) return;
  std::vector<kesl_text_highlight> marks;
  for (const kesl_text_highlighter* h : model.highlighters())
    h->highlights(where.source_line, where.start, where.start + length, marks);
  for (const kesl_text_highlight& m : marks) {
    // Example: row start 80, length 40, mark [70,90) gives from 0 and to 90, stored as [0,10); a
    // mark ending at or before 80 is dropped.
    const size_t from = std::max(m.from, where.start) - where.start;
    const size_t to = std::min(m.to, where.start + length);
    if (to > where.start && to - where.start > from) out.push_back({from, to - where.start, m.background});
  }
}

// The background of byte `at` of a row and the offset where it may change
// next: the selection first, then the last mark that covers it.
kesl_color background_at(size_t at, size_t end, size_t sel_from, size_t sel_to,
                         const std::vector<kesl_text_highlight>& marks, const kesl_color& plain, size_t* piece_end) {
  *piece_end = end;
  // Selection beats any mark.
  if (at >= sel_from && at < sel_to) {
    *piece_end = std::min(end, sel_to);
    return kesl_text_model::selection_background;
  }
  // Before the selection, the piece must stop where the selection begins; after it, the selection
  // no longer limits the piece.
  if (at < sel_from) *piece_end = std::min(end, sel_from);
  const kesl_color* background = &plain;
  for (const kesl_text_highlight& m : marks) {
    // When marks overlap, a later mark overrides an earlier one for the same byte.
    if (at >= m.from && at < m.to) background = &m.background;
    // Every mark edge after `at` may change the background.
    if (m.from > at) *piece_end = std::min(*piece_end, m.from);
    if (m.to > at) *piece_end = std::min(*piece_end, m.to);
  }
  return *background;
}

// Outlines the box with inclusive corners (x1,y1) and (x2,y2) using bands `width` pixels thick
// that grow inward; a non-positive width or an inverted box draws nothing.
void draw_ring(kesl_bitmap& bitmap, int x1, int y1, int x2, int y2, int width, const kesl_color& color) {
  if (width <= 0 || x2 < x1 || y2 < y1) return;
  if (width == 1) {
    bitmap.DrawLine(x1, y1, x2, y1, color);
    bitmap.DrawLine(x1, y2, x2, y2, color);
    bitmap.DrawLine(x1, y1, x1, y2, color);
    bitmap.DrawLine(x2, y1, x2, y2, color);
    return;
  }
  bitmap.DrawFilledRectangle(x1, y1, x2, y1 + width - 1, color);
  bitmap.DrawFilledRectangle(x1, y2 - width + 1, x2, y2, color);
  bitmap.DrawFilledRectangle(x1, y1, x1 + width - 1, y2, color);
  bitmap.DrawFilledRectangle(x2 - width + 1, y1, x2, y2, color);
}

}  // namespace

void kesl_text_paint(kesl_text_model& model, kesl_bitmap& bitmap, const kesl_glyph_table& glyphs) {
  const int height = bitmap.GetHeight();
  const int line_height = model.line_height();
  const int inset = model.inset();
  const kesl_color background = model.background();
  kesl_text_row_cache& cache = model.row_cache();
  // Top of the bottom row: with height 100, line height 12 and inset 2 it is 85, and each row
  // before it sits one line height higher.
  const int first_top = height - line_height - inset - 1;

  if (cache.full_clear) {
    bitmap.Clear(background);
    // All widths are zeroed so the next paint has no stale spans to erase.
    std::fill(cache.widths.begin(), cache.widths.end(), 0);
    cache.full_clear = false;
  } else {
    for (size_t k = 0; k < cache.widths.size(); ++k) {
      if (cache.widths[k] <= 0) continue;
      const int top = first_top - static_cast<int>(k) * line_height;
      // Erases only the span this slot drew last time, from the inset to its recorded right edge.
      bitmap.DrawFilledRectangle(inset, top, cache.widths[k] - 1, top + line_height - 1, background);
      cache.widths[k] = 0;
    }
  }

  int64_t row = static_cast<int64_t>(model.view_position());
  size_t slot = 0;
  std::vector<kesl_text_highlight> marks;
  // Stops when a row would lie wholly above the top inset, after row 0, or when the cache runs out
  // of slots, so the cache size caps how many rows are painted.
  for (int top = first_top; top > inset - line_height && row >= 0 && slot < cache.widths.size();
       top -= line_height, --row, ++slot) {
    row_painter painter{model, bitmap, glyphs, top};
    const size_t index = static_cast<size_t>(row);
    const size_t length = model.row_text(index).size();
    size_t sel_from = 0, sel_to = 0;
    selected_range(model, index, length, &sel_from, &sel_to);
    row_highlights(model, index, length, marks);
    int64_t x = inset;
    // `at` is the row byte offset where the current run starts; it carries across runs so
    // selection and mark offsets line up.
    size_t at = 0;
    model.for_each_run(index, [&](const char* text, size_t count, const kesl_color& color) {
      // Pieces of one background: selected, marked or plain.
      const size_t end = at + count;
      size_t i = at;
      while (i < end) {
        size_t piece_end = end;
        const kesl_color piece_background = background_at(i, end, sel_from, sel_to, marks, background, &piece_end);
        // `text` points at this run's start, so the piece begins i - at bytes into it.
        x = painter.draw(text + (i - at), piece_end - i, x, color, piece_background);
        i = piece_end;
      }
      at = end;
    });
    // Records the right edge, capped at the bitmap width, for the next partial erase.
    cache.widths[slot] = static_cast<int>(std::min<int64_t>(x, bitmap.GetWidth()));
  }

  if (model.frame_visible()) {
    const kesl_textctrl_frame& f = model.frame();
    const bool locked = model.is_locked();
    const int right = model.text_area_width() - 1;
    const int bottom = height - 1;
    const int limit = std::max(height, bitmap.GetWidth());
    const int outer = std::clamp(f.outer_width, 0, limit);
    // The outer ring follows the edges of the text area and the inner ring sits just inside it;
    // both use the locked colours while the model is locked.
    draw_ring(bitmap, 0, 0, right, bottom, outer, locked ? f.outer_locked : f.outer_normal);
    draw_ring(bitmap, outer, outer, right - outer, bottom - outer, std::clamp(f.inner_width, 0, limit),
              locked ? f.inner_locked : f.inner_normal);
  }
}
