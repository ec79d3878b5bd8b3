#include "speech/speech_text.h"

#include <vector>

namespace {

bool is_letter_or_digit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_blank(unsigned char c) { return c == ' '; }

// The codes the tilde parser turns into colour or style.
bool is_tilde_code(unsigned char c) {
  switch (c) {
    case 'B':
    case 'C':
    case 'F':
    case 'G':
    case 'H':
    case 'O':
    case 'P':
    case 'R':
    case 'W':
    case 'Y':
      return true;
    default:
      return false;
  }
}

// A byte of shown text as it is spoken: tab, line feed and 128..255 become
// blanks, other control bytes nothing (-1).
int spoken_byte(unsigned char c) {
  if (c == '\t' || c == '\n' || c >= 128) return ' ';
  if (c < 32 || c == 127) return -1;
  return c;
}

void put(std::string& out, unsigned char c) {
  const int b = spoken_byte(c);
  if (b >= 0) out.push_back(static_cast<char>(b));
}

// Follows the display's parsers: an ANSI code is ESC, then either "[" with
// digits and one final byte, or one other byte; a tilde code is "~" and one
// byte, where a code letter vanishes, "~~" is one tilde and anything else is
// shown after a tilde.
std::string strip(std::string_view line, kesl_speech_source source) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (source == kesl_speech_source::ansi && c == 27) {
      if (++i >= line.size()) break;
      if (line[i] != '[') continue;
      while (++i < line.size() && line[i] >= '0' && line[i] <= '9') {
      }
      continue;  // the final byte is consumed, whatever it is
    }
    if (source == kesl_speech_source::tilde && c == '~') {
      if (++i >= line.size()) break;
      const auto next = static_cast<unsigned char>(line[i]);
      if (is_tilde_code(next)) continue;
      out.push_back('~');
      if (next != '~') put(out, next);
      continue;
    }
    put(out, c);
  }
  return out;
}

// Blanks run together and trimmed; in reader mode also runs of one sign.
// (Letters and digits are never shortened: "1000000", "Nooo!".)
std::string tidy(const std::string& text, bool reader_mode) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t run = 1;
    while (i + run < text.size() && text[i + run] == text[i]) ++run;
    if (is_blank(c)) {
      if (!out.empty()) out.push_back(' ');
    } else if (reader_mode && !is_letter_or_digit(c) && run >= 3) {
      out.push_back(static_cast<char>(c));
    } else {
      out.append(run, static_cast<char>(c));
    }
    i += run;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// "V E L L M O O R" is a word set out for the eye; spoken letter by letter
// it is hard to follow. Three or more single letters or digits with one blank
// between them are joined.
std::string join_spaced_letters(const std::string& text) {
  std::vector<std::string> words;
  for (size_t at = 0; at <= text.size();) {
    size_t blank = text.find(' ', at);
    if (blank == std::string::npos) blank = text.size();
    words.push_back(text.substr(at, blank - at));
    at = blank + 1;
  }
  const auto single = [&](size_t k) {
    return words[k].size() == 1 && is_letter_or_digit(static_cast<unsigned char>(words[k][0]));
  };
  std::string out;
  for (size_t k = 0; k < words.size();) {
    size_t run = 0;
    while (k + run < words.size() && single(k + run)) ++run;
    if (!out.empty()) out.push_back(' ');
    if (run >= 3) {
      for (size_t j = 0; j < run; ++j) out += words[k + j];
      k += run;
    } else {
      out += words[k];
      ++k;
    }
  }
  return out;
}

bool has_letter_or_digit(const std::string& text) {
  for (char c : text)
    if (is_letter_or_digit(static_cast<unsigned char>(c))) return true;
  return false;
}

}  // namespace

std::string kesl_strip_colour_codes(std::string_view line, kesl_speech_source source) { return strip(line, source); }

std::string kesl_speech_text(std::string_view line, kesl_speech_source source, const kesl_speech_text_options& options) {
  if (options.hidden_input) return {};
  const std::string shown = strip(line, source);
  if (options.reader_mode && !has_letter_or_digit(shown)) return {};
  const std::string tidied = tidy(shown, options.reader_mode);
  return options.reader_mode ? join_spaced_letters(tidied) : tidied;
}
