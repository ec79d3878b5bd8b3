/*
 * Writes the configuration XML through the virtual write_text sink. Every piece of output passes
 * through emit, which sets the sticky failed_ flag whenever the sink takes fewer bytes than asked.
 * write_tag pushes each element name, cut to max_name_length, onto stack_, and end_tag pops it, so
 * depth() drives the indentation and the closing tag repeats the kept name. Names and text content
 * go through emit_escaped, while the file, atomic-file and string writers differ only in their
 * sink.
 */
#include "core/xml_writer.h"

#include <cstdio>
#include <cstring>

#include "core/atomic_file.h"
#include "core/log.h"

namespace {
constexpr const char* header_line = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
}

// A zero or negative length writes nothing and leaves failed_ alone; a short or negative count
// from the sink marks the writer failed, and a negative count is returned as 0.
int kesl_xml_writer::emit(const char* text, int length) {
  if (length <= 0) return 0;
  int written = write_text(text, length);
  if (written != length) failed_ = true;
  return written < 0 ? 0 : written;
}

int kesl_xml_writer::emit(const char* text) { return emit(text, static_cast<int>(std::strlen(text))); }

void kesl_xml_writer::emit_escaped(const char* text) {
  // Runs of plain bytes go out in one piece. Bytes that are no printable
  // character of the declared ISO-8859-1 (controls, 127 to 159) go out as
  // character references, so that the reader gets every byte back.
  const char* run = text;
  // Holds the longest reference, "&#159;" plus its NUL, seven bytes.
  char reference[8];
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const char* entity = nullptr;
    if (c == '<') entity = "&lt;";
    else if (c == '>') entity = "&gt;";
    else if (c == '&') entity = "&amp;";
    else if (c < 32 || (c >= 127 && c < 160)) {
      std::snprintf(reference, sizeof reference, "&#%u;", static_cast<unsigned>(c));
      entity = reference;
    }
    if (!entity) continue;
    // Flushes the plain bytes before the special one; for two special bytes in a row p equals run
    // and emit skips the zero length.
    emit(run, static_cast<int>(p - run));
    emit(entity);
    run = p + 1;
  }
  // The tail after the last special byte, or the whole string when none occurred.
  emit(run);
}

void kesl_xml_writer::indent(int levels) {
  for (int i = 0; i < levels; ++i) emit("  ", 2);
}

int kesl_xml_writer::write_header() { return emit(header_line); }

void kesl_xml_writer::write_tag(const char* name, bool line_break, const char* extra) {
  if (!name) {
    library_code_notify("Error in kesl_xml_writer::write_tag(), NULL tag.\n", KESL_SANITY, KESL_MOD_XML);
    return;
  }
  // strnlen bounds the read: a 1200-character name keeps its first 999, and this kept copy is what
  // end_tag later writes, so both tags carry the same name.
  std::string kept(name, strnlen(name, max_name_length));
  // Indented by the depth before the push: a top-level element gets no blanks, its child two.
  indent(depth());
  emit("<", 1);
  emit_escaped(kept.c_str());
  if (extra) {
    emit(" ", 1);
    emit(extra);
  }
  emit(line_break ? ">\n" : ">");
  stack_.push_back(std::move(kept));
}

void kesl_xml_writer::write_string(const char* text) {
  if (!text) {
    library_code_notify("Error in kesl_xml_writer::write_string(), NULL data.\n", KESL_SANITY, KESL_MOD_XML);
    return;
  }
  emit_escaped(text);
}

void kesl_xml_writer::end_tag(const char* name, bool indent_line) {
  // The element is still on the stack here, so at depth 2 the closing tag gets one level (two
  // blanks), in line with its opening tag; at depth 1 it gets none.
  if (indent_line && depth() > 1) indent(depth() - 1);
  emit("</", 2);
  // With nothing open, the error is reported and a placeholder name completes the "</" already
  // written.
  if (stack_.empty()) {
    library_code_notify("Error in kesl_xml_writer::end_tag(), tag stack empty.\n", KESL_SANITY, KESL_MOD_XML);
    emit("_BOGUS_ENDING_TAG_");
  } else {
    std::string popped = std::move(stack_.back());
    stack_.pop_back();
    // name is only compared; the element closed is always the innermost one, even on a mismatch.
    if (name && popped != name) {
      library_code_notify("Warning in kesl_xml_writer::end_tag(), tried to close wrong tag.\n", KESL_PERR,
                          KESL_MOD_XML);
    }
    emit_escaped(popped.c_str());
  }
  emit(">\n", 2);
}

void kesl_xml_writer::new_line() { emit("\n", 1); }

void kesl_xml_writer::write_leaf(const char* name, const char* value) {
  // No line break after the opening tag and no indentation before the closing one keep the leaf on
  // one line, as in "<size>42</size>".
  write_tag(name, false);
  write_string(value ? value : "");
  end_tag(name, false);
}

void kesl_xml_writer::write_leaf(const char* name, long long value) {
  // The number goes out as decimal text, -5 as "-5", escaped like any string.
  write_leaf(name, std::to_string(value).c_str());
}

kesl_xml_file_writer::kesl_xml_file_writer(std::FILE* file) : file_(file) {
  if (!file_) {
    library_code_notify("Error in kesl_xml_file_writer::kesl_xml_file_writer(), NULL file handle.\n",
                        KESL_HARDFAIL, KESL_MOD_XML);
  }
}

int kesl_xml_file_writer::write_text(const char* text, int length) {
  // Without a stream each write returns 0, so the first emit marks the writer failed.
  if (!file_) return 0;
  return static_cast<int>(std::fwrite(text, 1, static_cast<std::size_t>(length), file_));
}

int kesl_xml_atomic_writer::write_text(const char* text, int length) {
  // The atomic file reports only success or failure, so success counts as the full length.
  return file_.write(text, static_cast<std::size_t>(length)) ? length : 0;
}

int kesl_xml_string_writer::write_text(const char* text, int length) {
  text_.append(text, static_cast<std::size_t>(length));
  return length;
}
