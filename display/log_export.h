#pragma once
// Saved logs: the render list of an ANSI display written as HTML (one span
// per run, coloured through style classes of the current palette) or as
// plain text. Output goes to a sink that reports failed writes, so a file
// that could not be written completely is never announced as saved.

#include <cstddef>
#include <ctime>
#include <string>

#include "display/ansi_palette.h"
#include "display/ansi_render_list.h"

class kesl_atomic_file;

enum class kesl_log_format { html, text };

// Where exported bytes go. write() returns false once anything failed.
class kesl_log_output {
 public:
  virtual ~kesl_log_output() = default;
  virtual bool write(const char* data, size_t count) = 0;
  bool write(const char* text);
};

class kesl_string_log_output : public kesl_log_output {
 public:
  bool write(const char* data, size_t count) override;
  using kesl_log_output::write;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Collects bytes into large writes to an opened atomic file; flush() hands
// over the rest. The caller commits the file.
class kesl_file_log_output : public kesl_log_output {
 public:
  explicit kesl_file_log_output(kesl_atomic_file& file) : file_(file) {}
  bool write(const char* data, size_t count) override;
  using kesl_log_output::write;
  bool flush();

 private:
  static constexpr size_t buffer_bytes = 64 * 1024;
  kesl_atomic_file& file_;
  std::string buffer_;
  bool failed_ = false;
};

// The local time in the 24-character layout "Www Mmm dd hh:mm:ss yyyy"
// (English names, day of the month padded with a blank), or
// "ctime_s() failed" when it cannot be formatted.
std::string kesl_log_time_text(std::time_t when);

// The style class of a run: its colour's name, with "b" for bold or "d" for
// dim in front; "bogus" for a colour code that names no colour.
const char* render_get_html_color(int color_code, int flags);

// Writes every record from `first` on, or every record of a walk.
// `time_text` fills the title.
bool kesl_write_html_log(const kesl_render_list* first, const kesl_ansi_palette& palette,
                         const char* time_text, kesl_log_output& out);
bool kesl_write_html_log(const kesl_render_list_walk& records, const kesl_ansi_palette& palette,
                         const char* time_text, kesl_log_output& out);
bool kesl_write_text_log(const kesl_render_list* first, kesl_log_output& out);
bool kesl_write_text_log(const kesl_render_list_walk& records, kesl_log_output& out);

// Writes the records to `path` through a temporary file that replaces the
// target only when everything was written. On failure `error` (if given)
// says why and the old file, if any, is untouched.
bool kesl_save_log(const std::string& path, kesl_log_format format, const kesl_render_list* first,
                   const kesl_ansi_palette& palette, std::time_t when, std::string* error);
bool kesl_save_log(const std::string& path, kesl_log_format format, const kesl_render_list_walk& records,
                   const kesl_ansi_palette& palette, std::time_t when, std::string* error);
