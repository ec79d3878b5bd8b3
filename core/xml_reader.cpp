/*
 * Reads an XML-like stream one byte at a time through read_byte, which the file reader provides
 * with fgetc. read_tag skips to the next '<' and reads up to '>', then pushes an opening tag's
 * text onto stack_ or pops for a closing one. read_data then reads the element's text up to '<'
 * and consumes its closing tag. Each block is unescaped by compact_string after it is read, and a
 * control byte makes the block invalid. Once nesting passes max_depth, corrupt_ is set and every
 * later read sees end of input.
 */
#include "core/xml_reader.h"

#include <cstring>
#include <string>

#include "core/log.h"
#include "core/words.h"

namespace {

void notify(const std::string& text, unsigned flags) {
  library_code_notify(text.c_str(), flags, KESL_MOD_XML);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

const std::string header_warning = "Warning in kesl_xml_reader::check_xml_header_string(), ";

// Parses `word = "value"` at p for one header attribute. Returns the position
// after it and its trailing blanks, or nullptr after reporting what was missing.
const char* parse_header_attribute(const char* p, const char* word) {
  // The caller matched the word at p, so skipping its length lands just after it.
  const std::string w = word;
  p = skip_blanks(p + w.size());
  if (*p != '=') {
    notify(header_warning + "'" + w + "' tag found, but no " + w + ".", KESL_PWARN);
    return nullptr;
  }
  p = skip_blanks(p + 1);
  if (*p != '"') {
    notify(header_warning + "'" + w + "' tag found, but no opening " + w + " quote.", KESL_PWARN);
    return nullptr;
  }
  // The value itself is not checked, only that a closing quote follows somewhere in the rest of
  // the line. For `version="1.0" encoding="x"` the result points at "encoding".
  const char* closing = std::strchr(p + 1, '"');
  if (!closing) {
    notify(header_warning + "'" + w + "' tag found, but no closing " + w + " quote.", KESL_PWARN);
    return nullptr;
  }
  return skip_blanks(closing + 1);
}

}  // namespace

int kesl_xml_reader::check_xml_header_string(const char* line) {
  // word_equals ignores case and leading blanks, so "  <?XML version=..." passes. "<?xml?>" fails
  // because its first word is longer.
  if (!line || !word_equals(line, "<?xml")) {
    notify(header_warning + "missing opening '<?xml' tag.", KESL_PWARN);
    return 0;
  }
  const char* p = line;
  while (*p && !is_blank(*p) && *p != '\n') ++p;
  p = skip_blanks(p);
  if (!*p) {
    notify(header_warning + "didn't get either version or encoding.", KESL_PWARN);
    return 0;
  }
  bool version = false;
  bool encoding = false;
  // Attributes are read in any order until "?>" or the end of the line, and a repeated one is
  // accepted again.
  while (*p && !(p[0] == '?' && p[1] == '>')) {
    if (std::strncmp(p, "version", 7) == 0) {
      p = parse_header_attribute(p, "version");
      version = true;
    } else if (std::strncmp(p, "encoding", 8) == 0) {
      p = parse_header_attribute(p, "encoding");
      encoding = true;
    } else {
      notify(header_warning + "unknown tag found.", KESL_PWARN);
      return 0;
    }
    // parse_header_attribute has already reported what was missing.
    if (!p) return 0;
  }
  if (version && encoding) return 1;
  if (version) notify(header_warning + "didn't get encoding.", KESL_PWARN);
  else if (encoding) notify(header_warning + "didn't get version.", KESL_PWARN);
  else notify(header_warning + "didn't get either version or encoding.", KESL_PWARN);
  return 0;
}

// Once corrupt_ is set, every read looks like end of input, so all callers stop without a separate
// check.
int kesl_xml_reader::next_byte() { return corrupt_ ? -1 : read_byte(); }

kesl_xml_reader::block_result kesl_xml_reader::read_block(char* buffer, int size, block_mode mode) {
  if (!buffer) {
    notify("Error in kesl_xml_reader::read_block(), NULL dest?", KESL_SANITY);
    return block_result::invalid;
  }
  if (size < 1) {
    notify("Error in kesl_xml_reader::read_block(), dest is too small?", KESL_SANITY);
    return block_result::invalid;
  }
  // Closing mode reads a tag body up to '>' and content mode reads element text up to '<'. The
  // opposite bracket is reported but still kept in the block.
  const int terminator = mode == block_mode::closing ? '>' : '<';
  const int stray = mode == block_mode::closing ? '<' : '>';
  int stored = 0;
  bool valid = true;
  for (;;) {
    int c = next_byte();
    // The partial text is terminated but not unescaped.
    if (c < 0) {
      notify("Warning in kesl_xml_reader::read_block(), file corruption - got EOF before trailing bracket.",
             KESL_PERR);
      buffer[stored] = '\0';
      return block_result::end_of_input;
    }
    if (c == terminator) break;
    if (c == stray) {
      notify(mode == block_mode::closing ? "Warning in kesl_xml_reader::read_block(), got second open bracket?"
                                         : "Warning in kesl_xml_reader::read_block(), got second closing bracket?",
             KESL_PERR);
    }
    // Bytes past size - 1 are consumed and dropped, so the stream stays at the bracket even when
    // the text is cut. A control byte marks the block invalid, but reading still goes on to the
    // bracket.
    if (stored < size - 1) {
      // Bytes from 128 on are characters of the declared ISO-8859-1 (earlier
      // writers also put 128 to 159 in as they were); controls must come as
      // character references.
      if (c < 32 || c == 127) valid = false;
      buffer[stored++] = static_cast<char>(c);
    }
  }
  buffer[stored] = '\0';
  // An invalid block is not unescaped, and callers treat it as failed.
  if (!valid) return block_result::invalid;
  compact_string(buffer);
  return block_result::ok;
}

namespace {

// "&#N;" or "&#xH;" at `text` standing for one byte 1 to 255: that byte and
// the length of the reference, or a length of 0.
std::size_t character_reference(const char* text, char* byte) {
  // "&#65;" gives byte 65 and length 5. "&#0;", "&#256;", "&#;" and a reference with no ';' give
  // 0.
  if (text[0] != '&' || text[1] != '#') return 0;
  const bool hex = text[2] == 'x' || text[2] == 'X';
  const char* p = text + (hex ? 3 : 2);
  unsigned value = 0;
  int digits = 0;
  for (;; ++p, ++digits) {
    int digit;
    if (*p >= '0' && *p <= '9') digit = *p - '0';
    else if (hex && *p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
    else if (hex && *p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
    else break;
    value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
    // The value is checked after each digit, so a long digit run stops at the first value above
    // 255 and the unsigned never overflows.
    if (value > 255) return 0;
  }
  if (digits == 0 || *p != ';' || value == 0) return 0;
  *byte = static_cast<char>(value);
  return static_cast<std::size_t>(p + 1 - text);
}

}  // namespace

// Unescapes in place. Each replacement is shorter than the text it replaces, so out never runs
// ahead of in.
void kesl_xml_reader::compact_string(char* text) {
  struct entity {
    const char* code;
    std::size_t length;
    char value;
  };
  static constexpr entity entities[] = {{"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}};
  char* out = text;
  for (const char* in = text; *in;) {
    if (*in == '&') {
      bool known = false;
      for (const entity& e : entities) {
        if (std::strncmp(in, e.code, e.length) == 0) {
          *out++ = e.value;
          in += e.length;
          known = true;
          break;
        }
      }
      if (known) continue;
      // The byte is written only after the whole reference is parsed, so storing it at out, which
      // never passes in, cannot spoil the reference while it is being read.
      if (std::size_t length = character_reference(in, out)) {
        ++out;
        in += length;
        continue;
      }
      // An unknown '&' is reported and then copied as it stands.
      notify("Warning in kesl_xml_reader::compact_string(), unknown '&' conversion found?", KESL_PERR);
    }
    *out++ = *in++;
  }
  *out = '\0';
}

bool kesl_xml_reader::push(const char* name) {
  // Nesting beyond max_depth is refused and sets corrupt_, which ends all further reading.
  if (depth() >= max_depth) {
    notify("Warning in kesl_xml_reader::read_tag(), elements nested deeper than " + std::to_string(max_depth) +
               ", ignoring the rest of the input.",
           KESL_PERR);
    corrupt_ = true;
    return false;
  }
  // The whole tag text, attributes included, is stored up to max_name_length characters, and the
  // closing name is later compared against that stored text.
  stack_.emplace_back(name, strnlen(name, max_name_length));
  return true;
}

void kesl_xml_reader::pop_stack_entry(const char* closing_tag) {
  const char* name = closing_tag;
  // A closing tag without its '/' is reported but still compared and popped.
  if (name[0] != '/') {
    notify(std::string("Warning in kesl_xml_reader::pop_stack_entry() - got bad closing tag '") + closing_tag + "'?",
           KESL_PERR);
  } else {
    ++name;
  }
  if (stack_.empty()) {
    // A stray closing tag in a malformed document: nothing to pop.
    notify(std::string("Warning in kesl_xml_reader::pop_stack_entry() - closing tag '") + name +
               "' with no open tag.",
           KESL_PERR);
    return;
  }
  // A mismatch is reported, but the top entry is popped anyway, so depth keeps pace with closing
  // tags.
  if (stack_.back() != name) {
    notify(std::string("Warning in kesl_xml_reader::pop_stack_entry() - popped tag '") + name +
               "' did not match expected tag '" + stack_.back() + "'.",
           KESL_PERR);
  }
  stack_.pop_back();
}

// Consumes everything up to and including the next '<'. It returns false only at end of input or
// once the reader is corrupt.
bool kesl_xml_reader::skip_to_open_bracket(bool warn_on_closing_bracket) {
  for (;;) {
    int c = next_byte();
    if (c < 0) return false;
    if (c == '<') return true;
    if (c == '>' && warn_on_closing_bracket) {
      notify("Warning in kesl_xml_reader::skip_chunk(), got closing bracket?", KESL_PERR);
    }
  }
}

int kesl_xml_reader::read_tag(char* buffer, int size) {
  if (!buffer) {
    notify("Error in kesl_xml_reader::read_tag(), NULL dest?", KESL_SANITY);
    return 0;
  }
  if (size < 1) {
    notify("Error in kesl_xml_reader::read_tag(), dest is too small?", KESL_SANITY);
    return 0;
  }
  buffer[0] = '\0';
  // Any text before the tag is discarded.
  if (!skip_to_open_bracket(false)) return 0;
  if (read_block(buffer, size, block_mode::closing) != block_result::ok) return 0;
  // A closing tag pops the stack and returns 0, the same as a failure. Only an opening tag that
  // was pushed gives 1.
  if (buffer[0] == '/') {
    pop_stack_entry(buffer);
    return 0;
  }
  return push(buffer) ? 1 : 0;
}

int kesl_xml_reader::read_data(char* buffer, int size) {
  if (!buffer) {
    notify("Error in kesl_xml_reader::read_data(char[]), NULL dest?", KESL_SANITY);
    return 0;
  }
  if (size < 1) {
    notify("Error in kesl_xml_reader::read_data(char[]), dest is too small?", KESL_SANITY);
    return 0;
  }
  // The content is read up to '<', and the rest of that tag is then read as the closing tag.
  block_result content = read_block(buffer, size, block_mode::content);
  if (content == block_result::end_of_input) return 0;
  char closing[1000];
  // The closing tag is popped even when the content was invalid, so the stack stays level with the
  // input.
  if (read_block(closing, sizeof closing, block_mode::closing) != block_result::end_of_input) {
    pop_stack_entry(closing);
  }
  // Only valid content returns 1. Text longer than size - 1 is cut but still counts.
  return content == block_result::ok ? 1 : 0;
}

int kesl_xml_reader::read_data(int* out) {
  if (!out) {
    notify("Error in kesl_xml_reader::read_data(int), NULL dest?", KESL_SANITY);
    return 0;
  }
  // Longer content is cut to 99 bytes. Content with leading blanks fails, because parse_integer
  // expects a sign or a digit at once.
  char text[100];
  block_result content = read_block(text, sizeof text, block_mode::content);
  if (content == block_result::end_of_input) return 0;
  int value = 0;
  bool number = content == block_result::ok && parse_integer(text, &value);
  if (!number) {
    notify(std::string("Warning in kesl_xml_reader::read_data(int) - got non-number'") + text + "'.", KESL_PERR);
  }
  char closing[1000];
  if (read_block(closing, sizeof closing, block_mode::closing) != block_result::end_of_input) {
    pop_stack_entry(closing);
  }
  // For a non-number, *out is left unchanged.
  if (!number) return 0;
  *out = value;
  return 1;
}

void kesl_xml_reader::skip_data() {
  if (stack_.empty()) {
    notify("Error in kesl_xml_reader::skip_data() - you must read at least the opening tag before skipping data.",
           KESL_SANITY);
    return;
  }
  // The skip ends when the element that was innermost at the start is popped.
  const std::size_t skipped_depth = stack_.size();
  char block[999];
  for (;;) {
    if (!skip_to_open_bracket(true)) {
      notify("Warning in kesl_xml_reader::skip_data() - unable to read chunk?", KESL_PERR);
      return;
    }
    if (read_block(block, sizeof block, block_mode::closing) != block_result::ok) {
      notify("Warning in kesl_xml_reader::skip_data() - unable to read block?", KESL_PERR);
      return;
    }
    // Blocks starting with '!', such as comments, neither push nor pop.
    if (block[0] == '!') continue;
    if (block[0] == '/') {
      pop_stack_entry(block);
      // After read_tag of "item" at depth 2, skipping "<a>x</a></item>" pushes a, pops a, and then
      // pops item to depth 1, which ends the skip.
      if (stack_.size() < skipped_depth) return;
    } else if (!push(block)) {
      // A push refused at max_depth ends the skip with the reader corrupt.
      return;
    }
  }
}

// A null handle is reported as a hard failure, and read_byte then returns end of input on every
// call.
kesl_xml_file_reader::kesl_xml_file_reader(std::FILE* file) : file_(file) {
  if (!file_) {
    library_code_notify("Error in kesl_xml_file_reader::kesl_xml_file_reader(), NULL file handle.", KESL_HARDFAIL,
                        KESL_MOD_XML);
  }
}

int kesl_xml_file_reader::read_byte() {
  if (!file_) return -1;
  int c = std::fgetc(file_);
  // EOF maps to -1, which next_byte's callers treat as end of input.
  return c == EOF ? -1 : c;
}
