/*
 * Implements the scrollback model. Appended bytes are split at tabs and line ends, tabs become
 * blanks, and each piece goes into the open source line in the arena, with a packed colour run
 * added whenever the foreground changes. While wrapping is on, the open row is measured lazily and
 * broken into continuation rows as it reaches the wrap width, and rewrap_locked rebuilds every
 * continuation after a change of font, width, frame or wrap. Display rows are derived from source
 * lines and the ordered continuation list by binary search. Scrolling, selection, hit testing and
 * row reading all work in those row coordinates. The public calls that change text, wrap or size
 * take mutex_ first, and the _locked helpers expect it held.
 */
#include "display/text_model.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/byte_scan.h"
#include "core/log.h"
#include "display/text_url.h"

// Used by frame() whenever no custom frame has been set through set_border.
const kesl_textctrl_frame kesl_text_model::default_frame{};

namespace {

// Clamps each channel to 0..255 before packing as 0xRRGGBB, so (300, -5, 16) becomes 0xFF0010.
uint32_t pack(const kesl_color& c) {
  auto channel = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// Clamps to the int64_t range instead of overflowing; the view position gets caller-given deltas
// added to it.
int64_t saturating_add(int64_t a, int64_t b) {
  if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
  if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
  return a + b;
}

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// Bytes that end a run of plain text on its way in: they are expanded or
// end the line.
constexpr std::array<bool, 256> ends_plain_run = [] {
  std::array<bool, 256> table{};
  table['\t'] = table['\n'] = table['\r'] = true;
  return table;
}();

// All three lie below 14, which printable text never does.
constexpr auto may_end_plain_run = [](auto chunk) { return kesl_byte_scan::below(chunk, '\r' + 1); };

}  // namespace

// Sizes the row cache for the initial 1-pixel client and line height, which gives two entries.
kesl_text_model::kesl_text_model() { resize_row_cache(); }

// ---------------------------------------------------------------- geometry

void kesl_text_model::set_font_metrics(const int* widths, int line_height) {
  // Bytes outside 32..126 always get width 0, and a null table zeroes every width. widest_char_ is
  // then 0, so add_text never measures and rewrap never wraps.
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < 256; ++i) {
    // Only printable characters take room; widths stay small enough that
    // sums over any row fit comfortably.
    const int w = widths && i >= 32 && i <= 126 ? widths[i] : 0;
    widths_[i] = std::clamp(w, 0, 1 << 16);
  }
  widest_char_ = *std::max_element(widths_.begin(), widths_.end());
  line_height_ = std::clamp(line_height, 1, 1 << 16);
  // The wrap width is refreshed before rewrapping, because rewrap_locked wraps at wrap_width_; the
  // row cache is resized because the row height changed.
  update_wrap_width();
  rewrap_locked();
  resize_row_cache();
}

bool kesl_text_model::set_client_size(int width, int height) {
  return set_layout(width, height, scrollbar_shown_, scrollbar_width_);
}

bool kesl_text_model::set_scrollbar(bool shown, int width) {
  return set_layout(client_width_, client_height_, shown, width);
}

bool kesl_text_model::set_layout(int width, int height, bool scrollbar_shown, int scrollbar_width) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Sizes stay at least 1 pixel and a negative scroll bar width counts as 0. The row cache is
  // resized even if only the height changed, but rewrapping happens only when the text width
  // moved.
  client_width_ = std::max(width, 1);
  client_height_ = std::max(height, 1);
  scrollbar_shown_ = scrollbar_shown;
  scrollbar_width_ = std::max(scrollbar_width, 0);
  resize_row_cache();
  return rewrap_if_width_changed();
}

int kesl_text_model::text_area_width() const {
  const int w = client_width_ - (scrollbar_shown_ ? scrollbar_width_ : 0);
  return std::max(w, 1);
}

int kesl_text_model::inset() const {
  // Negative ring widths count as 0, and the total is capped at half the client height: outer 1
  // and inner 1 give 2, but in a 3-pixel-high client only 1. It reads frame_enabled_ alone, not
  // frame_visible(), so locking does not change the wrap width.
  if (!frame_enabled_) return 0;
  const kesl_textctrl_frame& f = frame();
  const int64_t total = static_cast<int64_t>(std::max(f.outer_width, 0)) + std::max(f.inner_width, 0);
  return static_cast<int>(std::clamp<int64_t>(total, 0, client_height_ / 2));
}

// A line taller than the client still counts as one visible row.
int kesl_text_model::visible_rows() const { return std::max(client_height_ / line_height_, 1); }

// Half the visible rows rounded down, at least 1: 25 rows give 12.
int kesl_text_model::half_page() const { return std::max(visible_rows() * 50 / 100, 1); }

// update_wrap_width runs first so wrap_width_ stays current even with wrapping off; a later
// set_line_wrap(true) then wraps at the right width.
bool kesl_text_model::rewrap_if_width_changed() {
  // Without wrapping the rows do not depend on the width.
  if (!update_wrap_width() || !line_wrap_) return false;
  rewrap_locked();
  return true;
}

bool kesl_text_model::update_wrap_width() {
  // Example: a client 800 wide with a 16-pixel scroll bar shown and an inset of 2 gives 800 - 16 -
  // 4 = 780.
  const int width = std::max(text_area_width() - 2 * inset(), 1);
  if (width == wrap_width_) return false;
  wrap_width_ = width;
  return true;
}

void kesl_text_model::resize_row_cache() {
  // One entry per whole row that fits, plus one for a partial row at the edge: height 100 with
  // line height 16 gives 7.
  row_cache_.widths.assign(static_cast<size_t>(client_height_ / line_height_) + 1, 0);
  row_cache_.full_clear = true;
}

// ------------------------------------------------------------------- frame

bool kesl_text_model::set_frame_enabled(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  frame_enabled_ = on;
  row_cache_.reset();
  return rewrap_if_width_changed();
}

// Only whether the frame is drawn changes; inset() ignores this flag, so no rewrap is needed.
void kesl_text_model::set_frame_only_when_locked(bool on) {
  frame_only_when_locked_ = on;
  row_cache_.reset();
}

// The custom frame's ring widths feed inset(), so a new frame may change the wrap width.
bool kesl_text_model::set_border(const kesl_textctrl_frame& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  custom_frame_ = frame;
  has_custom_frame_ = true;
  row_cache_.reset();
  return rewrap_if_width_changed();
}

bool kesl_text_model::clear_border() {
  std::lock_guard<std::mutex> lock(mutex_);
  has_custom_frame_ = false;
  row_cache_.reset();
  return rewrap_if_width_changed();
}

// -------------------------------------------------------------------- text

void kesl_text_model::append_text(const char* text) {
  // A null pointer is ignored; otherwise the text runs up to its terminating NUL.
  if (!text) return;
  append_text(text, std::strlen(text));
}

void kesl_text_model::append_text(const char* text, size_t length) {
  if (!text) return;
  std::lock_guard<std::mutex> lock(mutex_);
  append_piece(text, length);
}

void kesl_text_model::append_piece(const char* text, size_t length) {
  // Only the first piece after construction or clear_text() is stripped. The flag clears whatever
  // that piece held, even if it held nothing but line feeds.
  if (skip_leading_newlines_) {
    while (length > 0 && *text == '\n') {
      ++text;
      --length;
    }
    skip_leading_newlines_ = false;
  }
  append_locked(text, length);
}

void kesl_text_model::append_locked(const char* text, size_t length) {
  const char* at = text;
  const char* const end = text + length;
  // Each pass takes the plain bytes up to the next tab or line-end byte. A carriage return is
  // copied with the bytes before it and resets the column, but only a line feed closes the source
  // line.
  while (at < end) {
    const char* stop = kesl_byte_scan::find_stop(at, end, ends_plain_run, may_end_plain_run);
    if (stop == end) {
      add_text(at, static_cast<size_t>(end - at));
      column_ += static_cast<size_t>(end - at);
      return;
    }
    if (*stop == '\t') {
      if (stop > at) {
        add_text(at, static_cast<size_t>(stop - at));
        column_ += static_cast<size_t>(stop - at);
      }
      // column_ counts bytes since the last line end, and the tab fills to the next multiple of
      // tab_width: column 3 gets 5 blanks, column 8 a full 8.
      const size_t target = column_ / tab_width * tab_width + tab_width;
      add_blanks(target - column_);
      column_ = target;
      ++tabs_expanded_;
    } else {
      // A line end takes no room, so it goes in with the text before it.
      add_text(at, static_cast<size_t>(stop + 1 - at));
      column_ = 0;
      // The line feed went in through add_text, which closed the line's runs; end_line only resets
      // row measuring and may move the view.
      if (*stop == '\n') end_line();
    }
    at = stop + 1;
  }
}

void kesl_text_model::add_blanks(size_t count) {
  // Eight blanks plus the terminator; the tab arithmetic asks for 1 to tab_width of them.
  static const char blanks[tab_width + 1] = "        ";
  add_text(blanks, count);
}

bool kesl_text_model::line_closed(size_t line) const {
  const kesl_textctrl_source_line& l = lines_[line];
  // A line is complete exactly when its last byte is a line feed; an empty record counts as open.
  return l.length > 0 && l.text[l.length - 1] == '\n';
}

void kesl_text_model::start_line() {
  lines_.push_back({});
  line_open_ = true;
}

// The open row may have reached the wrap width: measure what was not yet.
void kesl_text_model::measure_open_row(const kesl_textctrl_source_line& line) {
  // Only the trailing unmeasured_ bytes of the line are summed onto the known width. A width equal
  // to wrap_width_ already breaks, because rows must stay narrower than it.
  open_row_width_ += text_width(line.text + line.length - unmeasured_, unmeasured_);
  unmeasured_ = 0;
  if (open_row_width_ >= wrap_width_) break_open_row();
}

namespace {

// How many bytes put_varint() writes for `value`.
size_t varint_size(size_t value) {
  // Examples: 127 takes 1 byte, 128 takes 2, 16384 takes 3.
  size_t n = 1;
  for (; value >= 128; value >>= 7) ++n;
  return n;
}

// Writes `value` in 7-bit groups, low first (at most 10 bytes); returns how many.
size_t put_varint(char* out, size_t value) {
  size_t n = 0;
  for (;; value >>= 7) {
    // The top bit marks that more groups follow: 300 is written as 0xAC and then 0x02.
    out[n++] = static_cast<char>((value & 127) | (value >= 128 ? 128 : 0));
    if (value < 128) return n;
  }
}

}  // namespace

void kesl_text_model::add_run(size_t start, uint32_t rgb) {
  static_assert(kesl_small_append_buffer::max_append >= 10 + 3, "a run is at most a 10-byte distance and a colour");
  // The first run stores no distance, since it starts at offset 0; each later run stores its
  // distance from the previous start. Runs at 0 and 200 take 3 bytes, then 2 + 3. The bytes are
  // written into the buffer's tail and kept by append(n + 3).
  char* run = open_runs_.tail();
  const size_t n = open_run_count_ > 0 ? put_varint(run, start - open_run_start_) : 0;
  run[n] = static_cast<char>(rgb >> 16);
  run[n + 1] = static_cast<char>(rgb >> 8);
  run[n + 2] = static_cast<char>(rgb);
  open_runs_.append(n + 3);
  open_run_start_ = start;
  open_run_rgb_ = rgb;
  ++open_run_count_;
}

// A complete line never grows again, so its runs move behind its text: the
// count, then the packed runs. The room for them is taken while the line is
// still the open one; the line feed is already in place.
void kesl_text_model::close_runs(kesl_textctrl_source_line& line) {
  // grow_open extends the line's arena piece past its text without changing line.length. The count
  // and the runs therefore sit right after the text, where runs_of looks for them. Clearing
  // line_open_ makes the next add_text start a new line.
  const size_t count_bytes = varint_size(open_run_count_);
  char* place = arena_.grow_open(line.text, line.length, count_bytes + open_runs_.size());
  if (place) {
    put_varint(place, open_run_count_);
    std::memcpy(place + count_bytes, open_runs_.data(), open_runs_.size());
    line_open_ = false;
  } else {
    // Only a size past any real memory gets here; an empty line needs no runs.
    stored_bytes_ -= line.length;
    line.length = 0;
  }
  // The open run state is reset on both paths, ready for the next line's first run.
  open_runs_.clear();
  open_run_count_ = 0;
  open_run_start_ = 0;
}


void kesl_text_model::break_open_row() {
  // Wrapping resumes at the open line's last row: its latest continuation start, or 0 when the
  // line has not wrapped yet.
  const size_t line = lines_.size() - 1;
  const size_t start = !wraps_.empty() && wraps_.back().source_line == line ? wraps_.back().start : 0;
  const size_t rows_before = wraps_.size();
  const int64_t rest = wrap_from(line, start);
  if (wraps_.size() == rows_before) return;  // not even one character fits: stays over-wide
  // What stays on the last row becomes the measured width; measure_open_row has already zeroed
  // unmeasured_.
  open_row_width_ = rest;
  follow_new_rows();
}

// A row breaks after the last blank before the first character that reaches
// the wrap width, else before that character. A blank that itself reaches
// the width stays on the upper row. A row where not even one character fits
// stays over-wide.
int64_t kesl_text_model::wrap_from(size_t line_index, size_t start) {
  // Example with wrap width 50 and every character 10 wide: for "ab cdef" the total runs 10, 20,
  // 30 (the blank, after_blank 3), 40, and 'd' would make 50, which reaches the width. The row
  // breaks after the blank, a continuation starts at offset 3, and "cdef" fits at 40, which is
  // returned. Continuations are pushed with rising starts, which keeps wraps_ ordered.
  const kesl_textctrl_source_line& line = lines_[line_index];
  for (;;) {
    const char* text = line.text + start;
    const size_t length = line.length - start;
    int64_t total = 0;
    size_t after_blank = 0;
    size_t cut = 0;
    bool overflow = false;
    for (size_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const int w = widths_[c];
      if (total + w >= wrap_width_) {
        overflow = true;
        if (c == ' ') cut = i + 1;
        else if (after_blank > 0) cut = after_blank;
        else cut = i;
        break;
      }
      total += w;
      if (c == ' ') after_blank = i + 1;
    }
    if (!overflow) return total;
    // When the very first character already reaches the width, the rest stays on one over-wide row
    // and its full width is returned.
    if (cut == 0) return text_width(text, length);
    start += cut;
    wraps_.push_back({line_index, start});
  }
}

void kesl_text_model::clear_text() {
  std::lock_guard<std::mutex> lock(mutex_);
  clear_locked();
}

void kesl_text_model::clear_locked() {
  // Storage is released and skip_leading_newlines_ is re-armed; view, selection and row cache
  // start over.
  arena_.release();
  lines_.release();
  wraps_.release();
  open_runs_.release();
  line_open_ = false;
  open_run_count_ = 0;
  open_run_start_ = 0;
  open_row_width_ = 0;
  unmeasured_ = 0;
  view_ = 0;
  column_ = 0;
  stored_bytes_ = 0;
  skip_leading_newlines_ = true;
  selection_active_ = false;
  anchor_ = current_ = selection_start_ = selection_end_ = {};
  row_cache_.reset();
}

void kesl_text_model::rewrap() {
  std::lock_guard<std::mutex> lock(mutex_);
  rewrap_locked();
}

void kesl_text_model::rewrap_locked() {
  // Selection points are row coordinates that move with wrapping, so the selection is dropped.
  selection_active_ = false;
  row_cache_.reset();
  // A locked view keeps showing the same text after the rows change.
  const bool keep_view = locked_ && view_ < row_count();
  // The kept row is read through row_at before wraps_ is cleared, since row_at depends on it.
  const kesl_textctrl_render_line kept = keep_view ? row_at(view_) : kesl_textctrl_render_line{};

  wraps_.clear();
  open_row_width_ = 0;
  unmeasured_ = 0;
  const size_t count = lines_.size();
  if (line_wrap_) {
    // A line too short to reach the width whatever its characters needs no
    // look at its text.
    const size_t always_fits = widest_char_ > 0 ? static_cast<size_t>((wrap_width_ - 1) / widest_char_)
                                                : std::numeric_limits<size_t>::max();
    // Example: wrap width 100 and widest character 12 give (100 - 1) / 12 = 8, and 8 * 12 = 96
    // stays below 100, so lines of at most 8 bytes are skipped.
    for (size_t i = 0; i < count; ++i) {
      if (lines_[i].length > always_fits) wrap_from(i, 0);
    }
  }
  // Only an open last line needs its row width, so add_text can keep measuring from there; after a
  // complete line, end_line already left the width at 0.
  if (count > 0 && !line_closed(count - 1)) {
    const kesl_textctrl_source_line& open = lines_[count - 1];
    const size_t start = !wraps_.empty() && wraps_.back().source_line == count - 1 ? wraps_.back().start : 0;
    open_row_width_ = text_width(open.text + start, open.length - start);
  }
  // A view that was not kept goes to row 0 when locked and to the last row otherwise.
  if (keep_view) view_ = row_containing(kept.source_line, kept.start);
  else view_ = locked_ ? 0 : row_count() - 1;
}

int64_t kesl_text_model::text_width(const char* text, size_t count) const {
  int64_t total = 0;
  for (size_t i = 0; i < count; ++i) total += widths_[static_cast<unsigned char>(text[i])];
  return total;
}

size_t kesl_text_model::row_containing(size_t source_line, size_t offset) const {
  // Continuation rows are ordered by (source line, start): count those not
  // after the position; each lies one row past its line's first row.
  size_t lo = 0, hi = wraps_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const kesl_textctrl_render_line& r = wraps_[mid];
    if (r.source_line < source_line || (r.source_line == source_line && r.start <= offset)) lo = mid + 1;
    else hi = mid;
  }
  return std::min(source_line + lo, last_line());
}

void kesl_text_model::set_line_wrap(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  line_wrap_ = on;
  rewrap_locked();
}

void kesl_text_model::set_text_colors(const kesl_color& foreground, const kesl_color& background) {
  // The current background is overwritten too, so a running flash shows the new base until its
  // next tick recomputes it.
  foreground_ = foreground;
  foreground_rgb_ = pack(foreground);
  base_background_ = background;
  background_ = background;
  row_cache_.reset();
}

// -------------------------------------------------------------------- rows


size_t kesl_text_model::wraps_before(size_t row) const {
  // Continuation k sits at row source_line + 1 + k, which grows with k.
  size_t lo = 0, hi = wraps_.size();
  // Binary search for the first continuation whose row is not before `row`. With continuations
  // (0,10), (0,20) and (2,5), at rows 1, 2 and 5, row 4 gives 2.
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (wraps_[mid].source_line + 1 + mid < row) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

kesl_textctrl_render_line kesl_text_model::row_at(size_t row) const {
  // Without continuations every row is its source line's first row.
  if (wraps_.empty()) return {row, 0};
  const size_t k = wraps_before(row);
  if (k < wraps_.size() && wraps_[k].source_line + 1 + k == row) return wraps_[k];
  return {row - k, 0};
}

kesl_run_reader kesl_text_model::runs_of(size_t line_index) const {
  const kesl_textctrl_source_line& line = lines_[line_index];
  // An empty line has no runs. The open line's runs are still in open_runs_, stored without a
  // count; a complete line's runs follow their count behind its text.
  if (line.length == 0) return {nullptr, 0};
  if (!line_closed(line_index)) {
    return {reinterpret_cast<const unsigned char*>(open_runs_.data()), open_run_count_};
  }
  const unsigned char* at = reinterpret_cast<const unsigned char*>(line.text + line.length);
  const size_t count = kesl_run_reader::read_varint(at);
  return {at, count};
}

size_t kesl_text_model::row_end(size_t row) const {
  const kesl_textctrl_render_line r = row_at(row);
  // The empty row waiting after a complete line has no source line and ends at 0.
  if (r.source_line >= lines_.size()) return 0;
  if (row + 1 < row_count()) {
    const kesl_textctrl_render_line next = row_at(row + 1);
    if (next.source_line == r.source_line) return next.start;
  }
  return lines_[r.source_line].length;
}

std::string_view kesl_text_model::row_text(size_t row) const {
  if (row >= row_count()) return {};
  const kesl_textctrl_render_line r = row_at(row);
  if (r.source_line >= lines_.size()) return {};
  // On a line's last row the text includes its line feed, and a carriage return if one was
  // appended.
  return std::string_view(lines_[r.source_line].text + r.start, row_end(row) - r.start);
}

bool kesl_text_model::row_ends_paragraph(size_t row) const {
  if (row >= row_count()) return false;
  const kesl_textctrl_render_line r = row_at(row);
  if (r.source_line >= lines_.size()) return false;
  // Only the last row of a complete line ends a paragraph; continuation breaks and the open line's
  // rows do not.
  return row_end(row) == lines_[r.source_line].length && line_closed(r.source_line);
}

int64_t kesl_text_model::row_width(size_t row) const {
  const std::string_view text = row_text(row);
  return text_width(text.data(), text.size());
}

std::string_view kesl_text_model::source_line_text(size_t line) const {
  if (line >= lines_.size()) return {};
  return std::string_view(lines_[line].text, lines_[line].length);
}

kesl_textctrl_render_line kesl_text_model::row_source(size_t row) const {
  // A row past the end maps to one past the last source line, the same as the empty waiting row.
  if (row >= row_count()) return {lines_.size(), 0};
  return row_at(row);
}

size_t kesl_text_model::row_of(size_t source_line, size_t offset) const {
  // An unknown source line maps to the last row.
  if (source_line >= lines_.size()) return last_line();
  return row_containing(source_line, offset);
}

void kesl_text_model::add_highlighter(const kesl_text_highlighter* highlighter) {
  // Null and already registered highlighters are ignored; removal erases every copy, and removing
  // an unknown one does nothing.
  if (!highlighter || std::find(highlighters_.begin(), highlighters_.end(), highlighter) != highlighters_.end()) return;
  highlighters_.push_back(highlighter);
}

void kesl_text_model::remove_highlighter(const kesl_text_highlighter* highlighter) {
  highlighters_.erase(std::remove(highlighters_.begin(), highlighters_.end(), highlighter), highlighters_.end());
}

// --------------------------------------------------------------- scrolling

bool kesl_text_model::scroll_lines(int64_t delta) {
  // view_ is the bottom visible row. It stays at least visible_rows() - 1 so the first screen is
  // full, and reaching the last row hands over to follow_end. With 10 visible rows, view 30 and
  // delta -100 land on row 9. Leaving follow mode locks the view unless locking is disabled.
  const int64_t last = static_cast<int64_t>(last_line());
  int64_t position = saturating_add(static_cast<int64_t>(view_), delta);
  position = std::max<int64_t>(position, visible_rows() - 1);
  position = std::min(position, last);
  if (position == last) return follow_end();
  bool changed = false;
  if (following_) {
    following_ = false;
    if (!lock_disabled_) locked_ = true;
    changed = true;
    row_cache_.reset();
  }
  view_ = static_cast<size_t>(position);
  return changed;
}

// These steps are capped at half a page per call: scroll_up(40) with a half page of 12 moves 12
// rows.
bool kesl_text_model::scroll_up(int64_t lines) { return scroll_lines(-std::min<int64_t>(lines, half_page())); }
bool kesl_text_model::scroll_down(int64_t lines) { return scroll_lines(std::min<int64_t>(lines, half_page())); }
bool kesl_text_model::page_up() { return scroll_lines(-half_page()); }
bool kesl_text_model::page_down() { return scroll_lines(half_page()); }

bool kesl_text_model::follow_end() {
  // While already following, the view is only moved to the last row and no change is reported.
  if (following_) {
    view_ = last_line();
    return false;
  }
  following_ = true;
  locked_ = false;
  view_ = last_line();
  row_cache_.reset();
  return true;
}

bool kesl_text_model::lock_on_row(size_t row) {
  // Adding half a screen to the row puts it mid-view, since view_ is the bottom row: with 21 rows,
  // row 100 gives view 110 before the usual clamps.
  const int64_t last = static_cast<int64_t>(last_line());
  const int64_t rows = visible_rows();
  int64_t position = static_cast<int64_t>(std::min<size_t>(row, last_line())) + (rows - 1) / 2;
  position = std::max<int64_t>(position, rows - 1);
  position = std::min(position, last);
  bool changed = false;
  if (following_) {
    following_ = false;
    if (!lock_disabled_) locked_ = true;
    changed = true;
  }
  view_ = static_cast<size_t>(position);
  row_cache_.reset();
  return changed;
}

bool kesl_text_model::lock_scroll() {
  // Does nothing when the view is already not following or locking is disabled.
  if (!following_ || lock_disabled_) return false;
  following_ = false;
  locked_ = true;
  row_cache_.reset();
  return true;
}

// The thumb covers the visible rows; its position is the first visible row,
// so the scroll bar reaches both the first and the last row.
kesl_text_model::scrollbar_values kesl_text_model::scrollbar() const {
  // Example: 100 rows, 20 visible and view 99 give position 80, so position plus thumb reaches the
  // range exactly.
  scrollbar_values v;
  v.range = static_cast<int64_t>(row_count());
  v.thumb = visible_rows();
  v.position = std::max<int64_t>(static_cast<int64_t>(view_) - (visible_rows() - 1), 0);
  return v;
}

bool kesl_text_model::scrollbar_moved(int64_t position) {
  // Inverts scrollbar(): thumb position p puts the bottom row at p + rows - 1, so position 80 with
  // 20 rows targets row 99. When every row fits there is nothing to scroll and the view follows
  // the end.
  const int64_t rows = visible_rows();
  if (static_cast<int64_t>(row_count()) <= rows) return follow_end();
  const int64_t target = saturating_add(std::max<int64_t>(position, 0), rows - 1);
  return scroll_lines(target - static_cast<int64_t>(view_));
}

// ---------------------------------------------------- mouse and selection

kesl_text_point kesl_text_model::point_at(int x, int y) const {
  // Rows sit where the painter puts them: the bottom row's top is one pixel
  // above the bottom frame.
  const int64_t bottom_top = static_cast<int64_t>(client_height_) - line_height_ - inset() - 1;
  // Floor division picks the row. Height 100, line height 16 and inset 2 put the bottom row's top
  // at 81. y = 60 gives dy = -21, which truncates to -1 and is corrected to -2: two rows above the
  // view's row, whose top is 49.
  const int64_t dy = static_cast<int64_t>(y) - bottom_top;
  int64_t step = dy / line_height_;
  if (dy < 0 && dy % line_height_ != 0) --step;
  int64_t line = saturating_add(static_cast<int64_t>(view_), step);
  line = std::clamp<int64_t>(line, 0, static_cast<int64_t>(last_line()));
  kesl_text_point p;
  p.line = static_cast<size_t>(line);
  const std::string_view text = row_text(p.line);
  // The offset is the first character whose right edge passes x less the inset: widths of 8 and x
  // - inset = 20 give offset 2.
  const int64_t target = std::max<int64_t>(static_cast<int64_t>(x) - inset(), 0);
  int64_t running = 0;
  p.offset = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    running += widths_[static_cast<unsigned char>(text[i])];
    if (running > target) {
      p.offset = i;
      break;
    }
  }
  return p;
}

void kesl_text_model::begin_selection(const kesl_text_point& at) {
  // A new press hides any shown selection until the caller activates it again.
  selection_active_ = false;
  anchor_ = current_ = at;
}

void kesl_text_model::set_selection_point(const kesl_text_point& at) { current_ = at; }

void kesl_text_model::select_range(size_t line, size_t first, size_t last) {
  // Start and end are set directly, in the order given, and the selection becomes active.
  anchor_ = {line, first};
  current_ = {line, last};
  selection_start_ = anchor_;
  selection_end_ = current_;
  selection_active_ = true;
}

void kesl_text_model::normalise_selection() {
  const bool current_first = current_.line < anchor_.line ||
                             (current_.line == anchor_.line && current_.offset <= anchor_.offset);
  selection_start_ = current_first ? current_ : anchor_;
  selection_end_ = current_first ? anchor_ : current_;
}

bool kesl_text_model::selection_text(std::string* out) const {
  // The end offset is inclusive, hence e.offset + 1, capped at the row length. Line-end bytes are
  // dropped, and a line feed goes in only after rows that end a source line, so wrapped rows
  // rejoin into one line.
  out->clear();
  const kesl_text_point s = selection_start_, e = selection_end_;
  for (size_t row = s.line; row <= e.line; ++row) {
    // A row past the end empties the output and fails the whole copy.
    if (row >= row_count()) {
      kesl_log_at(2, "Error in copy_selection_to_clipboard(), line %zu NULL.\n", row);
      out->clear();
      return false;
    }
    const std::string_view text = row_text(row);
    const size_t from = row == s.line ? s.offset : 0;
    const size_t to = row == e.line ? std::min(e.offset + 1, text.size()) : text.size();
    for (size_t i = from; i < to; ++i) {
      if (!is_line_end(text[i])) out->push_back(text[i]);
    }
    if (row != e.line && row_ends_paragraph(row)) out->push_back('\n');
  }
  return true;
}

bool kesl_text_model::url_at(const kesl_text_point& at, std::string* url, size_t* first,
                             size_t* last) const {
  // A missing row gives false; the message is logged only for rows other than 0.
  if (at.line >= row_count()) {
    if (at.line != 0) kesl_log_at(2, "Error in url_clicked_on(), null line %zu.\n", at.line);
    return false;
  }
  const std::string_view text = row_text(at.line);
  return find_url_at(text.data(), text.size(), at.offset, url, first, last);
}

// ----------------------------------------------------------------- flashes

bool kesl_text_model::parse_colorflash(const char* text) {
  kesl_color shown;
  // The base background is passed in so that flashes are combined with it, and the first tick's
  // colour shows at once.
  if (!flashes_.parse_colorflash(text, base_background_, &shown)) return false;
  background_ = shown;
  row_cache_.reset();
  return true;
}

bool kesl_text_model::flash_tick() {
  // With no flashes nothing changes. The tick that ends the last flash restores the base colour
  // and returns false, which ends the caller's ticking.
  if (flashes_.empty()) return false;
  background_ = flashes_.tick(base_background_);
  row_cache_.reset();
  return !flashes_.empty();
}

kesl_text_model::stream_cursor kesl_text_model::cursor_at(uint64_t offset) const {
  // The lines' lengths add up to the stored bytes.
  uint64_t line_start = stored_bytes_;
  for (size_t line = lines_.size(); line > 0;) {
    --line;
    line_start -= lines_[line].length;
    if (line_start <= offset) return {line, static_cast<size_t>(offset - line_start)};
  }
  return {};
}

size_t kesl_text_model::read_stored(stream_cursor& at, char* out, size_t count) const {
  size_t done = 0;
  while (done < count && at.line < lines_.size()) {
    const kesl_textctrl_source_line& line = lines_[at.line];
    if (at.offset >= line.length) {
      // The open line may still grow: the cursor waits at its end.
      if (at.line + 1 == lines_.size()) break;
      ++at.line;
      at.offset = 0;
      continue;
    }
    const size_t take = std::min(count - done, line.length - at.offset);
    if (out) std::memcpy(out + done, line.text + at.offset, take);
    at.offset += take;
    done += take;
  }
  return done;
}

size_t kesl_text_model::memory_bytes() const {
  // open_runs_ counts its whole capacity, used or not.
  return arena_.memory_bytes() + lines_.memory_bytes() + wraps_.memory_bytes() + open_runs_.capacity();
}

kesl_text_model::memory_split kesl_text_model::memory_parts() const {
  memory_split split;
  for (size_t i = 0; i < lines_.size(); ++i) split.text += lines_[i].length;
  // The arena holds the texts plus the counts and packed runs behind them, so what it uses beyond
  // the text is run data; the open buffer's capacity is added to match memory_bytes().
  split.runs = arena_.used_bytes() - split.text + open_runs_.capacity();
  split.line_records = lines_.size() * sizeof(kesl_textctrl_source_line);
  split.wrapped_rows = wraps_.size() * sizeof(kesl_textctrl_render_line);
  // unused is the remainder, so the parts sum to memory_bytes() by construction.
  split.unused = memory_bytes() - split.text - split.runs - split.line_records - split.wrapped_rows;
  return split;
}
