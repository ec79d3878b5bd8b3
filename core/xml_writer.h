#pragma once
// Streams the small XML dialect of the configuration files: one header line,
// nested elements whose content is either more elements or one text value.
// The writer keeps the open element names so that it can indent by two blanks
// per level and close elements by name. The byte sink is virtual; writers for
// a stdio stream, an atomic file and an in-memory string are provided.
//
// A sink failure is sticky: once a write fails, failed() stays true, so a
// caller can write a whole document and check once before committing it.

#include <cstdio>
#include <string>
#include <vector>

class kesl_atomic_file;

class kesl_xml_writer {
 public:
  static constexpr int max_name_length = 999;  // longer element names are cut

  kesl_xml_writer() = default;
  virtual ~kesl_xml_writer() = default;
  kesl_xml_writer(const kesl_xml_writer&) = delete;
  kesl_xml_writer& operator=(const kesl_xml_writer&) = delete;

  // The line `<?xml version="1.0" encoding="ISO-8859-1"?>` and a line feed.
  // Returns the number of characters written, 0 when the sink refused them.
  int write_header();
  // Opens an element: indentation, "<" name [" " extra] ">" [line feed].
  // The extra text (attributes) is written unescaped.
  void write_tag(const char* name, bool line_break, const char* extra = nullptr);
  // Text content with "<", ">" and "&" written as entities, and control bytes
  // and bytes 127 to 159 as character references ("&#9;"); other bytes, also
  // those from 160 on (ISO-8859-1 characters), as they are.
  void write_string(const char* text);
  // Closes the innermost element; `name` (may be null) is only checked.
  void end_tag(const char* name, bool indent);
  void new_line();

  // Convenience for a leaf on its own line: indentation, <name>value</name>.
  void write_leaf(const char* name, const char* value);
  void write_leaf(const char* name, long long value);

  int depth() const { return static_cast<int>(stack_.size()); }
  bool failed() const { return failed_; }

 protected:
  // The sink: writes the text as it is; returns the number of bytes written
  // (the full length on success).
  virtual int write_text(const char* text, int length) = 0;

 private:
  int emit(const char* text, int length);
  int emit(const char* text);
  void emit_escaped(const char* text);
  void indent(int levels);

  std::vector<std::string> stack_;  // innermost last
  bool failed_ = false;
};

// Writes to a stdio stream the caller opened and will close.
class kesl_xml_file_writer : public kesl_xml_writer {
 public:
  explicit kesl_xml_file_writer(std::FILE* file);

 protected:
  int write_text(const char* text, int length) override;

 private:
  std::FILE* file_;
};

// Writes to an opened kesl_atomic_file; the caller commits it.
class kesl_xml_atomic_writer : public kesl_xml_writer {
 public:
  explicit kesl_xml_atomic_writer(kesl_atomic_file& file) : file_(file) {}

 protected:
  int write_text(const char* text, int length) override;

 private:
  kesl_atomic_file& file_;
};

// Collects the document in memory.
class kesl_xml_string_writer : public kesl_xml_writer {
 public:
  const std::string& text() const { return text_; }

 protected:
  int write_text(const char* text, int length) override;

 private:
  std::string text_;
};
