/*
 * Turns a walk of render records into an HTML page or plain text and sends it through a byte sink;
 * the pointer overloads wrap a linked chain with linked_records. Write results are chained, so the
 * first failure skips the rest. kesl_save_log routes the bytes through a buffered file sink into
 * an atomic file. It commits that file only when writing and the final flush both succeeded.
 */
#include "display/log_export.h"

#include <cstdio>
#include <cstring>

#include "core/atomic_file.h"
#include "core/log.h"

bool kesl_log_output::write(const char* text) { return write(text, std::strlen(text)); }

// Appending to a string reports no failure here, so this sink always returns true.
bool kesl_string_log_output::write(const char* data, size_t count) {
  text_.append(data, count);
  return true;
}

bool kesl_file_log_output::write(const char* data, size_t count) {
  // failed_ is sticky: after one failed file write, every later write and flush returns false
  // without touching the file.
  if (failed_) return false;
  // The buffer is flushed before the new bytes are buffered or written, which keeps the bytes in
  // order.
  if (buffer_.size() + count > buffer_bytes && !flush()) return false;
  // A block of at least 64 KiB skips the buffer; the step above has already emptied it, so the
  // block goes straight to the file.
  if (count >= buffer_bytes) {
    if (!file_.write(data, count)) failed_ = true;
    return !failed_;
  }
  buffer_.append(data, count);
  return true;
}

bool kesl_file_log_output::flush() {
  if (failed_) return false;
  if (!buffer_.empty() && !file_.write(buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

std::string kesl_log_time_text(std::time_t when) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  // The weekday and month are range-checked before they index the name tables.
  if (!localtime_r(&when, &local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
      local.tm_mon > 11) {
    return "ctime_s() failed";
  }
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", days[local.tm_wday],
                              months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec, local.tm_year + 1900);
  // A negative or truncated snprintf result gives the same failure text as a failed conversion.
  if (n < 0 || n >= static_cast<int>(sizeof text)) return "ctime_s() failed";
  return text;
}

const char* render_get_html_color(int color_code, int flags) {
  static const char* const names[3][7] = {
      {"white", "red", "green", "yellow", "blue", "purple", "cyan"},
      {"bwhite", "bred", "bgreen", "byellow", "bblue", "bpurple", "bcyan"},
      {"dwhite", "dred", "dgreen", "dyellow", "dblue", "dpurple", "dcyan"},
  };
  int index;
  // Default and white share the plain white class. Codes from KESL_ANSI_RED to KESL_ANSI_CYAN take
  // the name at their offset from KESL_ANSI_RED plus one, so each row of names must follow that
  // code order.
  if (color_code == KESL_ANSI_DEFAULT || color_code == KESL_ANSI_WHITE) {
    index = 0;
  } else if (color_code >= KESL_ANSI_RED && color_code <= KESL_ANSI_CYAN) {
    index = color_code - KESL_ANSI_RED + 1;
  } else {
    kesl_log_at(2, "error in render_get_html_color() - bad color '%d'?\n", color_code);
    return "bogus";
  }
  // Only flags equal to exactly KESL_ANSI_BOLD or KESL_ANSI_DIM pick the b or d row; any other
  // value, combined bits included, gets the plain name.
  const int variant = flags == KESL_ANSI_BOLD ? 1 : flags == KESL_ANSI_DIM ? 2 : 0;
  return names[variant][index];
}

namespace {

// Style lines in palette order: dim, normal, bright of each colour but the
// default, which has no class.
const char* const style_formats[kesl_ansi_palette::entries - 3] = {
    ".dwhite  {color:%06x}\n", ".white   {color:%06x}\n", ".bwhite  {color:%06x}\n",
    ".dred    {color:%06x}\n", ".red     {color:%06x}\n", ".bred    {color:%06x}\n",
    ".dyellow {color:%06x}\n", ".yellow  {color:%06x}\n", ".byellow {color:%06x}\n",
    ".dgreen  {color:%06x}\n", ".green   {color:%06x}\n", ".bgreen  {color:%06x}\n",
    ".dcyan   {color:%06x}\n", ".cyan    {color:%06x}\n", ".bcyan   {color:%06x}\n",
    ".dblue   {color:%06x}\n", ".blue    {color:%06x}\n", ".bblue   {color:%06x}\n",
    ".dpurple {color:%06x}\n", ".purple  {color:%06x}\n", ".bpurple {color:%06x}\n",
};

// The text with the three HTML-special bytes written as entities; every
// other byte unchanged. Unchanged stretches go out in one write.
bool write_escaped(const char* text, size_t length, kesl_log_output& out) {
  // from marks the start of the stretch not yet written; "a<b" goes out as "a", "&lt;", "b".
  size_t from = 0;
  for (size_t i = 0; i < length; ++i) {
    const char* entity;
    switch (text[i]) {
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '&': entity = "&amp;"; break;
      default: continue;
    }
    if (i > from && !out.write(text + from, i - from)) return false;
    if (!out.write(entity)) return false;
    from = i + 1;
  }
  return length == from || out.write(text + from, length - from);
}

}  // namespace

namespace {

kesl_render_list_walk linked_records(const kesl_render_list* first) {
  // A null first gives an empty walk that returns true. A visitor returning false stops the walk
  // and makes it return false.
  return [first](const kesl_render_list_visitor& visit) {
    for (const kesl_render_list* r = first; r; r = r->next) {
      if (!visit(*r)) return false;
    }
    return true;
  };
}

}  // namespace

bool kesl_write_html_log(const kesl_render_list* first, const kesl_ansi_palette& palette,
                         const char* time_text, kesl_log_output& out) {
  return kesl_write_html_log(linked_records(first), palette, time_text, out);
}

bool kesl_write_html_log(const kesl_render_list_walk& records, const kesl_ansi_palette& palette,
                         const char* time_text, kesl_log_output& out) {
  char line[96];
  bool ok = out.write("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n");
  ok = ok && out.write("<html>\n<head>\n<title>Vellmoor Logfile - ");
  ok = ok && out.write(time_text ? time_text : "(null)");
  ok = ok && out.write("</title>\n");
  ok = ok && out.write("<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n");
  ok = ok && out.write("<style type=\"text/css\">\n");
  ok = ok && out.write("body     {background-color:#000000}\n");
  // Style line i is paired with palette.rgb[i], masked to 24 bits for the six-digit hex colour;
  // palette entries from entries - 3 on get no style line.
  for (int i = 0; ok && i < kesl_ansi_palette::entries - 3; ++i) {
    std::snprintf(line, sizeof line, style_formats[i], static_cast<unsigned>(palette.rgb[i] & 0xffffff));
    ok = out.write(line);
  }
  ok = ok && out.write("</style>\n</head>\n<body><pre><tt>\n");
  // Each record becomes one span whose class is its colour name and whose text is escaped; a
  // failed write ends the walk.
  ok = ok && records([&out](const kesl_render_list& r) {
    return out.write("<span class=\"") && out.write(render_get_html_color(r.color_code, r.flags)) &&
           out.write("\">") && write_escaped(r.text, r.length, out) && out.write("</span>");
  });
  return ok && out.write("\n</tt></pre></body>\n</html>\n");
}

bool kesl_write_text_log(const kesl_render_list* first, kesl_log_output& out) {
  return kesl_write_text_log(linked_records(first), out);
}

bool kesl_write_text_log(const kesl_render_list_walk& records, kesl_log_output& out) {
  return records([&out](const kesl_render_list& r) { return out.write(r.text, r.length); });
}

bool kesl_save_log(const std::string& path, kesl_log_format format, const kesl_render_list* first,
                   const kesl_ansi_palette& palette, std::time_t when, std::string* error) {
  return kesl_save_log(path, format, linked_records(first), palette, when, error);
}

bool kesl_save_log(const std::string& path, kesl_log_format format, const kesl_render_list_walk& records,
                   const kesl_ansi_palette& palette, std::time_t when, std::string* error) {
  kesl_atomic_file file(path, 0644);
  bool ok = file.open();
  if (ok) {
    kesl_file_log_output out(file);
    ok = format == kesl_log_format::html
             ? kesl_write_html_log(records, palette, kesl_log_time_text(when).c_str(), out)
             : kesl_write_text_log(records, out);
    // flush() is called before ok is tested, so buffered bytes are handed over even after the
    // writer failed; commit runs only if writing and flushing both succeeded.
    ok = out.flush() && ok;
    ok = ok && file.commit();
  }
  // A failure to open, write or commit reports the file's own error text.
  if (!ok && error) *error = file.error();
  return ok;
}
