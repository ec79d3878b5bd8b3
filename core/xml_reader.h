#pragma once
// Pull reader for the small XML dialect of the configuration files. It reads
// one byte at a time from a virtual source, keeps its own stack of open element
// names, and lets the caller walk the document: read_tag to the next element,
// read_data for a leaf's value, skip_data for an element it does not know.
//
// Typical use:
//   while (reader.read_tag(name, sizeof name)) {
//     if (word_equals(name, "size")) reader.read_data(&size);
//     else reader.skip_data();
//   }
//
// Nothing here throws or stops the caller: malformed input is reported through
// library_code_notify (module kesl_xml) and the call returns 0.
//
// Limits: element names keep at most 999 characters; at most max_depth
// elements may be open at once. An opening tag beyond that depth marks the
// input corrupt: it is reported once and every later read sees end of input,
// so no document can make the stack grow without bound.

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class kesl_xml_reader {
 public:
  static constexpr int max_name_length = 999;
  static constexpr int max_depth = 256;

  kesl_xml_reader() = default;
  virtual ~kesl_xml_reader() = default;
  kesl_xml_reader(const kesl_xml_reader&) = delete;
  kesl_xml_reader& operator=(const kesl_xml_reader&) = delete;

  // Checks a header line already read by the caller (without its line end):
  // `<?xml` then both `version="..."` and `encoding="..."` in either order.
  // Returns 1 when acceptable; the values themselves are not checked.
  static int check_xml_header_string(const char* line);

  // Moves to the next tag. 1: an opening tag, its name in the buffer and
  // pushed; 0: a closing tag (popped), end of input or a malformed tag.
  int read_tag(char* buffer, int size);
  // Reads the text of the element just opened and its closing tag. Returns 1
  // when the text was valid: no raw control byte (below 32, or 127); bytes
  // from 128 on are taken as they are (ISO-8859-1 characters). "&lt;", "&gt;",
  // "&amp;" and character references "&#N;" / "&#xH;" of 1 to 255 are decoded
  // to their byte. Invalid text returns 0 but the closing tag is still
  // consumed, so the caller stays in step with the document.
  int read_data(char* buffer, int size);
  // The same for a number: optional sign, then digits; the leading digits give
  // the value, which saturates at the int limits. 0 when not a number.
  int read_data(int* out);
  // Skips the rest of the element just opened, nested elements included.
  void skip_data();

  int depth() const { return static_cast<int>(stack_.size()); }
  // The innermost open element name, or nullptr.
  const char* current_name() const { return stack_.empty() ? nullptr : stack_.back().c_str(); }

 protected:
  // The source: one byte as 0..255, or -1 at the end of input.
  virtual int read_byte() = 0;

 private:
  enum class block_result { ok, invalid, end_of_input };
  enum class block_mode { closing, content };

  int next_byte();
  block_result read_block(char* buffer, int size, block_mode mode);
  bool skip_to_open_bracket(bool warn_on_closing_bracket);
  bool push(const char* name);
  void pop_stack_entry(const char* closing_tag);
  static void compact_string(char* text);

  std::vector<std::string> stack_;  // innermost last
  bool corrupt_ = false;            // past the depth limit: input treated as ended
};

// Reads from a stdio stream the caller opened and will close.
class kesl_xml_file_reader : public kesl_xml_reader {
 public:
  explicit kesl_xml_file_reader(std::FILE* file);

 protected:
  int read_byte() override;

 private:
  std::FILE* file_;
};

// Reads from a copy of bytes in memory.
class kesl_xml_memory_reader : public kesl_xml_reader {
 public:
  kesl_xml_memory_reader(const void* data, std::size_t size) : data_(static_cast<const char*>(data), size) {}
  explicit kesl_xml_memory_reader(std::string text) : data_(std::move(text)) {}

 protected:
  int read_byte() override {
    return position_ < data_.size() ? static_cast<unsigned char>(data_[position_++]) : -1;
  }

 private:
  std::string data_;
  std::size_t position_ = 0;
};
