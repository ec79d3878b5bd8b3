#pragma once
// The scrollback behind every text window: all text ever appended, kept as
// source lines of same-coloured runs, and the display rows it wraps into at
// the width where text is drawn. It also holds the scroll state (following
// the newest line, locked, or free), the mouse selection, the frame record,
// the background colour flashes and the row cache of the painter. It knows
// nothing of windows: the text control feeds it sizes, fonts and events.
//
// Storage is compact: texts lie in large blocks (one piece per line, its
// colour runs packed right behind it), a line's record is its place and
// length, and only rows that continue a wrapped line are stored (as a
// reference into their source line), so nothing is allocated per character
// or per run and appending costs one pass over the new bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "display/text_flash.h"
#include "display/text_highlights.h"
#include "display/text_store.h"
#include "widgets/color.h"

// One run of same-coloured text within a source line; it reaches to the next
// run's start or to the end of the line.
struct kesl_textctrl_chunk {
  size_t start = 0;  // offset of the run's first byte within its source line
  uint32_t rgb = 0;  // foreground, 0xRRGGBB
  uint32_t reserved = 0;
};

// One display row after wrapping: its source line from `start` up to the
// next row's start (or the end of the line). A row whose line does not exist
// yet is the empty row waiting for the next text.
struct kesl_textctrl_render_line {
  size_t source_line = 0;
  size_t start = 0;
};

// One source line: the text exactly as appended between two line feeds,
// tabs expanded, with its line feed at the end once it is complete. A
// complete line's colour runs are packed right behind its text (see
// kesl_run_reader).
struct kesl_textctrl_source_line {
  char* text = nullptr;
  size_t length = 0;
};

// Reads packed colour runs: each is the distance from the previous run's
// start (absent for the first, which starts at 0) as 7-bit groups, low
// first, followed by the colour as three bytes R, G, B.
class kesl_run_reader {
 public:
  kesl_run_reader(const unsigned char* bytes, size_t count) : at_(bytes), left_(count) {}
  bool next(size_t* start, uint32_t* rgb) {
    if (left_ == 0) return false;
    if (!first_) start_ += read_varint(at_);
    first_ = false;
    *rgb = (static_cast<uint32_t>(at_[0]) << 16) | (static_cast<uint32_t>(at_[1]) << 8) | at_[2];
    at_ += 3;
    --left_;
    *start = start_;
    return true;
  }
  // Reads a number written in 7-bit groups, low first, and steps past it.
  static size_t read_varint(const unsigned char*& at) {
    size_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
      const unsigned char b = *at++;
      value |= static_cast<size_t>(b & 127) << shift;
      if (b < 128) return value;
    }
  }

 private:
  const unsigned char* at_;
  size_t left_;
  size_t start_ = 0;
  bool first_ = true;
};

// A frame record: outer ring then inner ring, widths in pixels.
struct kesl_textctrl_frame {
  int32_t outer_width = 1;
  kesl_color outer_normal{128, 128, 128};
  kesl_color outer_locked{192, 0, 0};
  int32_t inner_width = 1;
  kesl_color inner_normal{255, 255, 255};
  kesl_color inner_locked{255, 0, 0};
};

// A character position: display row and byte offset within the row.
struct kesl_text_point {
  size_t line = 0;
  size_t offset = 0;
  bool operator==(const kesl_text_point&) const = default;
};

// Widths each visible row covered at the last paint, so the next paint
// erases only those; a full clear instead after any change of colours, size,
// wrap or font.
struct kesl_text_row_cache {
  std::vector<int> widths;
  bool full_clear = true;
  void reset() { full_clear = true; }
};

class kesl_text_model {
 public:
  static constexpr int tab_width = 8;
  static constexpr kesl_color selection_background{64, 64, 64};

  kesl_text_model();
  ~kesl_text_model() = default;
  kesl_text_model(const kesl_text_model&) = delete;
  kesl_text_model& operator=(const kesl_text_model&) = delete;

  // ---- font and geometry ----
  // Advance widths of the 256 byte values (only 32..126 may be non-zero) and
  // the line height (at least 1). Rewraps and resets the row cache.
  void set_font_metrics(const int* widths, int line_height);
  int char_width(unsigned char c) const { return widths_[c]; }
  int line_height() const { return line_height_; }
  // Client area and scroll bar. Text wraps at the width where it is drawn:
  // inside the frame and beside the scroll bar; a change of that width
  // rewraps. Returns whether it rewrapped.
  bool set_client_size(int width, int height);
  bool set_scrollbar(bool shown, int width);
  // Both at once, rewrapping at most once.
  bool set_layout(int width, int height, bool scrollbar_shown, int scrollbar_width);
  int client_width() const { return client_width_; }
  int client_height() const { return client_height_; }
  bool scrollbar_shown() const { return scrollbar_shown_; }
  // Client width less the scroll bar when shown.
  int text_area_width() const;
  // Frame width on each side of the text (0 without a frame).
  int inset() const;
  int wrap_width() const { return wrap_width_; }
  int visible_rows() const;
  int half_page() const;

  // ---- frame ----
  bool set_frame_enabled(bool on);
  void set_frame_only_when_locked(bool on);
  bool frame_enabled() const { return frame_enabled_; }
  bool frame_only_when_locked() const { return frame_only_when_locked_; }
  bool set_border(const kesl_textctrl_frame& frame);
  bool clear_border();
  bool has_custom_border() const { return has_custom_frame_; }
  const kesl_textctrl_frame& frame() const { return has_custom_frame_ ? custom_frame_ : default_frame; }
  bool frame_visible() const { return frame_enabled_ && (!frame_only_when_locked_ || locked_); }
  static const kesl_textctrl_frame default_frame;

  // ---- text ----
  // Appends 8-bit text in the current foreground colour. Tabs become blanks
  // up to the next multiple of 8 columns; the first text after construction
  // or clear_text() loses its leading line feeds.
  void append_text(const char* text);
  void append_text(const char* text, size_t length);
  // The pieces of one block of text under one lock, so that a display that
  // hands a block over piece by piece pays for no lock per piece. While a
  // batch lives, nothing else may take the model's lock (append_text,
  // clear_text, painting): it is held.
  class append_batch {
   public:
    explicit append_batch(kesl_text_model& model) : model_(model), lock_(model.mutex_) {}
    kesl_text_model& model() { return model_; }
    // As append_text(text, length).
    void append(const char* text, size_t length) { model_.append_piece(text, length); }
    // The same for a piece known to hold no tab and no carriage return, and
    // a line feed at most as its last byte: it needs no look at its bytes.
    void append_plain_line_piece(const char* text, size_t length) { model_.append_plain_line_piece(text, length); }
    // Lets go of the lock for a call that may take it (a listener that
    // shows or clears text), and takes it again after.
    template <typename F>
    void unlocked(F&& call) {
      lock_.unlock();
      call();
      lock_.lock();
    }

   private:
    kesl_text_model& model_;
    std::unique_lock<std::mutex> lock_;
  };
  void clear_text();
  void rewrap();
  void set_line_wrap(bool on);
  bool line_wrap() const { return line_wrap_; }
  // Foreground of text appended from now on; the background becomes both
  // the base and the current background.
  void set_text_colors(const kesl_color& foreground, const kesl_color& background);
  // The same with the foreground as 0xRRGGBB, the way the runs keep it.
  void set_text_colors(uint32_t foreground_rgb, const kesl_color& background) {
    foreground_ = kesl_color::from_rgb(foreground_rgb);
    foreground_rgb_ = foreground_rgb & 0xffffff;
    base_background_ = background;
    background_ = background;
    row_cache_.reset();
  }
  kesl_color foreground() const { return foreground_; }
  kesl_color base_background() const { return base_background_; }
  kesl_color background() const { return background_; }

  // ---- rows ----
  size_t last_line() const { return row_count() - 1; }
  size_t row_count() const {
    // Every line's first row, its continuations, and the empty row waiting
    // for text after a complete line.
    return lines_.size() + wraps_.size() + (line_open_ ? 0 : 1);
  }
  std::string_view row_text(size_t row) const;
  bool row_ends_paragraph(size_t row) const;
  // Calls f(text, length, colour) for each same-coloured piece of the row.
  template <typename F>
  void for_each_run(size_t row, F&& f) const;
  // Pixel width of the row's text.
  int64_t row_width(size_t row) const;
  size_t source_line_count() const { return lines_.size(); }
  std::string_view source_line_text(size_t line) const;
  // The source line and start of a display row (an empty row past the text
  // gives a line past the last one).
  kesl_textctrl_render_line row_source(size_t row) const;
  // The display row that holds byte `offset` of a source line.
  size_t row_of(size_t source_line, size_t offset) const;

  // ---- the stored text as one stream ----
  // Every byte stored since the last clear, in order and as stored (tabs
  // expanded, leading line feeds dropped). An ANSI display reads its render
  // list's text back from here rather than keep a second copy of it.
  uint64_t stored_bytes() const { return stored_bytes_; }
  struct stream_cursor {
    size_t line = 0;
    size_t offset = 0;
  };
  // Copies up to `count` stored bytes from the cursor on into `out` (only
  // skips them when `out` is null) and moves the cursor past them; fewer at
  // the end of the stored text. Returns how many.
  size_t read_stored(stream_cursor& at, char* out, size_t count) const;
  // The cursor at stored byte `offset` (at most stored_bytes()), found from
  // the end: the cost grows with the lines stored after it.
  stream_cursor cursor_at(uint64_t offset) const;
  // Tabs expanded to blanks since the model was made (never reset), so that
  // a caller can tell whether its text was stored exactly as given.
  uint64_t tabs_expanded() const { return tabs_expanded_; }

  // ---- scrolling ----
  // The operations return true when the scroll state changed (the owner
  // then tells whoever shows it).
  size_t view_position() const { return view_; }
  bool is_following() const { return following_; }
  bool is_locked() const { return locked_; }
  bool lock_disabled() const { return lock_disabled_; }
  void set_lock_disabled(bool on) { lock_disabled_ = on; }
  bool scroll_lines(int64_t delta);
  bool scroll_up(int64_t lines);
  bool scroll_down(int64_t lines);
  bool page_up();
  bool page_down();
  bool follow_end();
  bool lock_scroll();
  // Moves the view to the last line without changing the scroll state.
  void show_end() { view_ = last_line(); }
  // Locks the view, as scrolling back does, with the row in the middle of
  // the screen where the text allows (never past the last row).
  bool lock_on_row(size_t row);
  struct scrollbar_values {
    int64_t range = 0;
    int64_t thumb = 0;
    int64_t position = 0;
  };
  scrollbar_values scrollbar() const;
  // The user moved the scroll bar's thumb to `position`.
  bool scrollbar_moved(int64_t position);

  // ---- mouse and selection ----
  // The character under client pixel (x, y); past the end of a row gives the
  // row's length.
  kesl_text_point point_at(int x, int y) const;
  void begin_selection(const kesl_text_point& at);
  void set_selection_point(const kesl_text_point& at);
  kesl_text_point selection_anchor() const { return anchor_; }
  kesl_text_point selection_point() const { return current_; }
  bool selection_active() const { return selection_active_; }
  void set_selection_active(bool on) { selection_active_ = on; }
  void select_range(size_t line, size_t first, size_t last);
  void clear_selection() { selection_active_ = false; }
  // Orders anchor and current point (ties go to the current point).
  void normalise_selection();
  kesl_text_point selection_start() const { return selection_start_; }
  kesl_text_point selection_end() const { return selection_end_; }
  // The selected text (end included), one "\n" after each selected row that
  // ends a line. False when a row is missing.
  bool selection_text(std::string* out) const;
  // The web address under the position, if any.
  bool url_at(const kesl_text_point& at, std::string* url, size_t* first, size_t* last) const;

  // ---- colour flashes ----
  // Starts a flash; true when one was added and the background changed.
  bool parse_colorflash(const char* text);
  // One flash tick; returns whether flashes remain (the timer keeps going).
  bool flash_tick();
  bool flashing() const { return !flashes_.empty(); }

  // ---- highlights ----
  // Each highlighter is asked for its marks on every row painted; it must be
  // removed before it is destroyed.
  void add_highlighter(const kesl_text_highlighter* highlighter);
  void remove_highlighter(const kesl_text_highlighter* highlighter);
  const std::vector<const kesl_text_highlighter*>& highlighters() const { return highlighters_; }

  // ---- painting ----
  kesl_text_row_cache& row_cache() { return row_cache_; }
  // Guards the text structures while they are built or painted.
  std::mutex& mutex() { return mutex_; }

  // Bytes held by the stored text and its records.
  size_t memory_bytes() const;
  // Where those bytes go (the parts add up to memory_bytes()); walks every
  // line, so for tools and benchmarks.
  struct memory_split {
    size_t text = 0;          // the lines' characters, line feeds included
    size_t runs = 0;          // packed colour runs
    size_t line_records = 0;  // place and length of each line
    size_t wrapped_rows = 0;  // continuation rows
    size_t unused = 0;        // room in text blocks and record segments not (yet) used
  };
  memory_split memory_parts() const;

 private:
  void append_piece(const char* text, size_t length);
  void append_plain_line_piece(const char* text, size_t length) {
    if (skip_leading_newlines_ || length == 0) {
      append_piece(text, length);
      return;
    }
    add_text(text, length);
    if (text[length - 1] == '\n') {
      column_ = 0;
      end_line();
    } else {
      column_ += length;
    }
  }
  void append_locked(const char* text, size_t length);
  void clear_locked();
  void rewrap_locked();
  // Adds bytes to the open source line in the current colour. Called for
  // every piece of text, so only the rare parts are out of line.
  void add_text(const char* bytes, size_t count) {
    if (!line_open_) start_line();
    kesl_textctrl_source_line& line = lines_.back();
    char* place = arena_.grow_open(line.text, line.length, count);
    if (!place) return;
    std::memcpy(place, bytes, count);
    if (open_run_count_ == 0 || open_run_rgb_ != foreground_rgb_) add_run(line.length, foreground_rgb_);
    line.length += count;
    stored_bytes_ += count;
    if (bytes[count - 1] == '\n') close_runs(line);
    if (!line_wrap_) return;
    // Most rows never come near the width: new bytes are measured only once
    // they could reach it, were they all of the widest character.
    unmeasured_ += count;
    const int64_t room = wrap_width_ - 1 - open_row_width_;
    // unmeasured * widest <= room says the same as unmeasured <= room / widest
    // without a division; widths are at most 1 << 16, so the product cannot
    // overflow below the bound, and above it the bytes are simply measured.
    if (room >= 0 &&
        (widest_char_ == 0 || (unmeasured_ < (size_t{1} << 40) &&
                               unmeasured_ * static_cast<size_t>(widest_char_) <= static_cast<size_t>(room))))
      return;
    measure_open_row(line);
  }
  void start_line();
  void measure_open_row(const kesl_textctrl_source_line& line);
  void add_blanks(size_t count);
  void end_line() {
    open_row_width_ = 0;
    unmeasured_ = 0;
    follow_new_rows();
  }
  void break_open_row();
  // Wraps the line's text from `start` (the start of its last row), adding a
  // row wherever it no longer fits, and returns the width of what is left
  // on the last row.
  int64_t wrap_from(size_t line, size_t start);
  void add_run(size_t start, uint32_t rgb);
  void close_runs(kesl_textctrl_source_line& line);
  kesl_run_reader runs_of(size_t line) const;
  void follow_new_rows() {
    if (!locked_) view_ = row_count() - 1;
  }
  bool line_closed(size_t line) const;
  // The source line and start of a display row (row < row_count()).
  kesl_textctrl_render_line row_at(size_t row) const;
  // Continuation rows before the display row.
  size_t wraps_before(size_t row) const;
  size_t row_end(size_t row) const;
  size_t row_containing(size_t source_line, size_t offset) const;
  bool update_wrap_width();
  bool rewrap_if_width_changed();
  void resize_row_cache();
  int64_t text_width(const char* text, size_t count) const;

  std::mutex mutex_;
  kesl_text_arena arena_;
  kesl_segmented_array<kesl_textctrl_source_line> lines_;
  // Only rows that continue a wrapped line are stored; every other row is
  // the first row of its source line and follows from the line's index.
  kesl_segmented_array<kesl_textctrl_render_line> wraps_;
  // The open line's colour runs, packed as behind a complete line.
  kesl_small_append_buffer open_runs_;
  // Whether the last line still waits for its line feed.
  bool line_open_ = false;
  size_t open_run_count_ = 0;
  size_t open_run_start_ = 0;
  uint32_t open_run_rgb_ = 0;
  size_t column_ = 0;
  uint64_t stored_bytes_ = 0;
  uint64_t tabs_expanded_ = 0;
  bool skip_leading_newlines_ = true;
  // Width of the open row, except for its last `unmeasured_` bytes.
  int64_t open_row_width_ = 0;
  size_t unmeasured_ = 0;

  std::array<int, 256> widths_{};
  int widest_char_ = 0;
  int line_height_ = 1;
  int client_width_ = 1;
  int client_height_ = 1;
  int scrollbar_width_ = 0;
  bool scrollbar_shown_ = true;
  int wrap_width_ = 1;
  bool line_wrap_ = true;

  kesl_color foreground_{255, 255, 255};
  uint32_t foreground_rgb_ = 0xffffff;  // foreground_ packed as the runs store it
  kesl_color base_background_{0, 0, 0};
  kesl_color background_{0, 0, 0};

  size_t view_ = 0;
  bool following_ = true;
  bool locked_ = false;
  bool lock_disabled_ = false;

  kesl_text_point anchor_, current_, selection_start_, selection_end_;
  bool selection_active_ = false;

  bool frame_enabled_ = true;
  bool frame_only_when_locked_ = true;
  bool has_custom_frame_ = false;
  kesl_textctrl_frame custom_frame_;

  kesl_color_flash_list flashes_;
  kesl_text_row_cache row_cache_;
  std::vector<const kesl_text_highlighter*> highlighters_;
};

template <typename F>
void kesl_text_model::for_each_run(size_t row, F&& f) const {
  if (row >= row_count()) return;
  const kesl_textctrl_render_line r = row_at(row);
  if (r.source_line >= lines_.size()) return;
  const kesl_textctrl_source_line& line = lines_[r.source_line];
  const size_t end = row_end(row);
  kesl_run_reader runs = runs_of(r.source_line);
  size_t run_start = 0;
  uint32_t rgb = 0;
  if (!runs.next(&run_start, &rgb)) return;
  size_t at = r.start;
  while (at < end) {
    size_t next_start = 0;
    uint32_t next_rgb = 0;
    const bool more = runs.next(&next_start, &next_rgb);
    const size_t run_end = more ? next_start : line.length;
    const size_t piece_end = run_end < end ? run_end : end;
    if (piece_end > at) {
      f(line.text + at, piece_end - at, kesl_color::from_rgb(rgb));
      at = piece_end;
    }
    if (!more) break;
    rgb = next_rgb;
  }
}
