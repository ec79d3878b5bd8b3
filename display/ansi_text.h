#pragma once
// Game text with ANSI escape codes, and channel text with tilde colour codes,
// turned into coloured runs for a text view. Beside the view it keeps the
// render list, one record per run of same-attribute text, so that text can be
// held back while updates are suspended and replayed later, and so that the
// scrollback can be saved as HTML or plain text.
//
// This is the window-free half of the ANSI display: the view it feeds is
// reached through the output_* operations, which the window (a text control)
// or a bare text model implements. The parse state carries across calls, so
// a code split between two blocks of text is completed by the next block;
// ANSI and tilde text share it.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "display/ansi_palette.h"
#include "display/ansi_render_list.h"
#include "display/compact_render_list.h"
#include "display/log_export.h"
#include "widgets/color.h"

class kesl_atomic_file;

class kesl_ansi_text {
 public:
  // Plain text is handed to the view in blocks of at most this many bytes
  // (a view with a text model takes stretches straight from the block).
  static constexpr int scratch_capacity = 1024;
  // A render-list record holds at most this many bytes; a longer run of one
  // attribute continues in further records.
  static constexpr int run_capacity = 5999;
  // Longest line handed to line_completed(); the rest of a longer line is cut.
  static constexpr int line_capacity = 5999;
  // Largest escape parameter; more digits keep it there.
  static constexpr uint32_t parameter_limit = 0x7fffffff;
  static constexpr kesl_color reverse_background{64, 64, 64};

  // Starts in the normal parse state with flags 0. The colours of the view
  // are set by the first reset_attributes(), which the owner calls once the
  // view exists.
  kesl_ansi_text();
  virtual ~kesl_ansi_text() = default;
  kesl_ansi_text(const kesl_ansi_text&) = delete;
  kesl_ansi_text& operator=(const kesl_ansi_text&) = delete;

  // ---- text in ----
  // Game text with ANSI codes; length 0 does nothing.
  void xdisplay_ansi_text(const char* data, size_t length);
  // Text with tilde colour codes.
  void xdisplay_tilde_text(const char* data, size_t length);
  // NUL-terminated plain text in the current attributes (null does nothing).
  void display_text(const char* text);
  // The same with its length known: `text` holds no NUL before `length` and
  // one at it.
  void display_text(const char* text, size_t length);

  // ---- attributes ----
  // One SGR value, with its decimal digits read as hexadecimal (31 -> 0x31).
  void process_ansi_m_code(uint32_t value);
  // Two values in a row; the client colours its own messages with it.
  void set_ansi_attributes(uint32_t first, uint32_t second);
  // Flags 0 and normal white.
  void reset_attributes();
  int flags() const { return flags_; }
  int color_code() const { return color_code_; }
  // The foreground new text is shown in, 0xRRGGBB.
  uint32_t current_rgb() const { return current_rgb_; }

  // ---- the whole display ----
  // Empties the render list and the view, and resets the attributes.
  void clear_all();
  // While suspended, text goes into the render list only; resuming shows
  // what came in meanwhile, in its own colours, and jumps to the end.
  void suspend_updates();
  void resume_updates();
  bool updates_suspended() const { return suspended_; }
  // Text after the last line feed (a prompt the server left waiting); a
  // clear ends it.
  bool has_unfinished_line() const { return !line_.empty() || line_in_model_; }

  // Set by every block of ANSI or tilde text; the owner clears it after
  // repainting.
  bool text_received() const { return text_received_; }
  void clear_text_received() { text_received_ = false; }

  // ---- logs ----
  // Write the render list to an opened atomic file (the caller commits it).
  // False when a write failed.
  bool write_html_log(kesl_atomic_file& file);
  bool write_text_log(kesl_atomic_file& file);
  // Writes the whole log to `path` (replaced only when complete). False with
  // the reason in `error` when it could not be saved.
  bool save_log(const std::string& path, kesl_log_format format, std::string* error = nullptr);
  // The same into a sink, with the given title time (HTML).
  bool write_log(kesl_log_format format, kesl_log_output& out, std::time_t when);

  // The render list, with the pending run flushed first, as linked records
  // (made on demand, and again after any change: for tests and tools).
  const kesl_render_list_store& render_list();
  // Records made so far (the pending run not counted).
  size_t render_list_count() const { return records_.count(); }
  // Where the render list's memory goes (the pending run not counted).
  kesl_compact_render_list::memory_split render_list_memory() const { return records_.memory_parts(); }

  // Selects the process-wide palette: 0 default, 1 bright, 2 ZMud-style,
  // 3 GMud-style, anything else default. Text shown afterwards uses it.
  static void set_palette(int setting) { kesl_ansi_select_palette(setting); }

  // Called with each completed line (without its line feed). Does nothing
  // here.
  virtual void line_completed(const char* line);
  // Whether line_completed() may do anything. While a block goes straight
  // into the view's model, the model's lock is let go around each call of
  // the hook (which may show or clear text); a view whose hook does nothing
  // says false and keeps the lock. A subclass that overrides
  // line_completed() must keep this true.
  virtual bool line_hook_in_use() const { return true; }
  // The text after the last line feed, as line_completed() will be given it
  // once its line feed comes (a prompt waits here for the player's answer).
  const std::string& unfinished_line() const;

 protected:
  // ---- the view ----
  virtual void output_text(const char* text) = 0;
  // The same with its length known (the text is still terminated there), so
  // views that can take it need not measure it again.
  virtual void output_text(const char* text, size_t /*length*/) { output_text(text); }
  virtual void output_colors(const kesl_color& foreground, const kesl_color& background) = 0;
  virtual void output_clear() = 0;
  // Moves the view to the newest line, leaving the scroll state as it is.
  virtual void output_show_end() = 0;
  virtual int output_visible_rows() const = 0;
  // The view's text model, when the view stores its text in one. The render
  // list then reads the runs the model stored exactly as given back from it
  // instead of keeping copies, and game text goes into the model directly,
  // a block at a time under one lock, with output_text_added() said after
  // each block instead of output_text() per piece. The model's text must
  // change only through this display (output_text, output_clear).
  virtual kesl_text_model* output_model() { return nullptr; }
  // A block of text went straight into output_model().
  virtual void output_text_added() {}

 private:
  enum class parse_state { normal, escape };

  void parse(const char* data, size_t length, bool tilde);
  void parse_block(const char* data, size_t length, bool tilde);
  // Shows a stretch of plain text straight from the block (no tab in it,
  // a line feed at most as its last byte).
  void show_run(const char* text, size_t length);
  void ansi_escape_byte(unsigned char c);
  // Takes a whole "[<digits><final byte>" after ESC that lies within
  // [from, end) and returns its length; 0, having done nothing, for anything
  // else (the byte by byte parse then takes it).
  size_t read_whole_code(const char* from, const char* end);
  // A code's final byte after its digits (read as `value`).
  void end_code(unsigned char c, uint32_t value);
  // A parameter with one more decimal digit, read as hexadecimal (31 gives
  // 0x31), held at parameter_limit.
  static uint32_t add_hex_digit(uint32_t value, uint32_t digit) {
    return value > (parameter_limit - digit) / 16 ? parameter_limit : value * 16 + digit;
  }
  // Returns true when the byte after the tilde still has to be handled as
  // ordinary text.
  bool tilde_escape_byte(unsigned char c);
  void collect(char c);
  void flush_scratch();
  void reset_screen();

  void process_color_state_change();
  void pick_current_color(int slot);
  void refresh_palette();
  void render_flush();
  // `lent`: the view's model stored the text exactly as given, from
  // `model_start` of its stored bytes on.
  void add_to_pending(const char* text, size_t length, bool lent, uint64_t model_start);
  void copy_pending_from_model();
  // display_text(), told whether the text holds a line feed at most as its
  // last byte (as the parser's pieces do).
  void show_text(const char* text, size_t length, bool one_line);
  void start_piece();
  void finish_piece(const char* text, size_t length, bool one_line, bool lent, uint64_t model_start);
  void feed_line_buffer(const char* text, size_t length);
  void feed_one_line(const char* text, size_t length);
  // Calls line_completed() with the line buffer, outside the model batch.
  void complete_line();
  void take_line_from_model() const;
  void replay(kesl_compact_render_list::position from);
  kesl_render_list_walk all_records();
  // The view has one background for all its text, so reverse video darkens
  // all of it until the flags change.
  static kesl_color background_for(int flags) {
    return flags == KESL_ANSI_REVERSE ? reverse_background : kesl_color(0, 0, 0);
  }

  parse_state state_ = parse_state::normal;
  int escape_substate_ = 0;
  uint32_t parameter_ = 0;

  char scratch_[scratch_capacity + 1];
  int scratch_length_ = 0;

  int flags_ = 0;
  int color_code_ = 0;
  int last_flags_ = -1;
  int last_color_code_ = -1;
  uint32_t current_rgb_ = 0;
  unsigned palette_generation_ = 0;

  int pending_flags_ = 0;
  int pending_color_code_ = 0;
  uint32_t pending_rgb_ = 0;
  // The pending run's length, and its text unless the view's model lends it.
  size_t pending_length_ = 0;
  std::string pending_;
  // Whether the view's model holds the pending run's text exactly, and from
  // where in its stored bytes.
  bool pending_lent_ = false;
  uint64_t pending_model_start_ = 0;

  kesl_compact_render_list records_;
  // Changes of the records (appends and clears), so that the linked copy is
  // made again only when they changed.
  uint64_t records_changes_ = 0;
  uint64_t linked_changes_ = 0;
  kesl_render_list_store linked_;
  bool suspended_ = false;
  // Where the list ended when updates were suspended; invalid once the list
  // was cleared while suspended.
  kesl_compact_render_list::position saved_position_;
  bool saved_position_valid_ = false;

  mutable std::string line_;
  bool text_received_ = false;
  // The batch (and with it the view's model) while a block goes straight
  // into the model.
  kesl_text_model::append_batch* batch_ = nullptr;
  const kesl_ansi_palette* batch_palette_ = nullptr;
  // line_hook_in_use(), asked once per block that goes into the model.
  bool line_hook_ = true;
  // While blocks go into the model and nobody hears completed lines, the
  // unfinished line's text is left in the model (its stored bytes from
  // line_in_model_from_ to line_in_model_to_): a line feed mostly follows,
  // and the text is put into the line buffer only if anything needs it
  // first. (Mutable: reading the unfinished line may fetch it.)
  mutable bool line_in_model_ = false;
  const kesl_text_model* line_model_ = nullptr;
  uint64_t line_in_model_from_ = 0;
  uint64_t line_in_model_to_ = 0;
};
