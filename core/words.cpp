/*
 * Splits text into words, where a word runs until a blank, tab, line feed or the terminator, and
 * compares them case-insensitively using ASCII only. The list functions walk a blank-separated
 * list word by word and apply the single-word comparisons to each word. parse_integer, next_line,
 * safe_strcpy and fget_line are bounded text helpers; misuse is reported through
 * library_code_notify with messages built in string_buffer.
 */
#include "core/words.h"

#include <climits>
#include <cstring>

#include "core/log.h"
#include "core/string_buffer.h"

namespace {

// Carriage return is not a blank here, so a "\r" stays inside a word.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool ends_word(char c) { return c == '\0' || is_blank(c); }

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

const char* skip_word(const char* p) {
  while (!ends_word(*p)) ++p;
  return p;
}

// Only ASCII letters are lowered, whatever the C locale is.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int first_word_length(const char* p) { return static_cast<int>(skip_word(p) - p); }

void report_null(const char* function) {
  string_buffer message(200);
  message.append("Error in ").append(function).append("(), NULL pointer passed in.");
  library_code_notify(message.c_str(), KESL_SANITY, KESL_MOD_CORE);
}

// Longest first word that word_equals compares.
constexpr int max_compared = 400;

}  // namespace

const char* next_arg(const char* text) {
  if (!text) {
    report_null("next_arg");
    return nullptr;
  }
  // For "  say hi" the result points at "hi". A single word, even with trailing blanks, gives
  // nullptr.
  const char* p = skip_blanks(skip_word(skip_blanks(text)));
  return *p ? p : nullptr;
}

const char* last_arg(const char* text) {
  if (!text) {
    report_null("last_arg");
    return nullptr;
  }
  const char* last = nullptr;
  int words = 0;
  for (const char* p = skip_blanks(text); *p; p = skip_blanks(skip_word(p))) {
    last = p;
    ++words;
  }
  // With no words or one word, the whole text is returned as given, leading blanks included.
  // Otherwise the result is the start of the last word, so "get all sword" gives "sword".
  return words <= 1 ? text : last;
}

bool word_equals(const char* text, const char* word) {
  if (!text || !word) return false;
  text = skip_blanks(text);
  word = skip_blanks(word);
  // Only the first 400 characters are compared, so two first words that agree that far count as
  // equal even if they differ later.
  for (int i = 0; i < max_compared; ++i) {
    bool text_ended = ends_word(text[i]);
    bool word_ended = ends_word(word[i]);
    // The words are equal only when both end at the same index, so "nor" does not equal "north".
    if (text_ended || word_ended) return text_ended && word_ended;
    if (lower(text[i]) != lower(word[i])) return false;
  }
  return true;
}

int word_is_abbrev(const char* abbreviation, const char* word) {
  if (!abbreviation || !word) return 0;
  abbreviation = skip_blanks(abbreviation);
  word = skip_blanks(word);
  int length = first_word_length(abbreviation);
  // The abbreviation must not be longer than the word: "no" against "north" returns 2, and
  // "northe" against "north" returns 0.
  if (length == 0 || length > first_word_length(word)) return 0;
  for (int i = 0; i < length; ++i) {
    if (lower(abbreviation[i]) != lower(word[i])) return 0;
  }
  return length;
}

bool word_is_abbrev_min(const char* abbreviation, const char* word, int minimum) {
  int length = word_is_abbrev(abbreviation, word);
  if (length == 0) return false;
  if (length >= minimum) return true;
  // A short abbreviation still counts when it is the whole word: with minimum 3, "n" matches "n"
  // but not "north".
  return length == first_word_length(skip_blanks(word));
}

bool word_in_list(const char* word, const char* list) {
  if (!word || !list) return false;
  // Each list position is passed as the rest of the list, and the comparison ends it at its blank.
  for (const char* p = skip_blanks(list); *p; p = skip_blanks(skip_word(p))) {
    if (word_equals(word, p)) return true;
  }
  return false;
}

bool word_abbrev_in_list(const char* abbreviation, const char* list, int minimum) {
  if (!abbreviation || !list) return false;
  for (const char* p = skip_blanks(list); *p; p = skip_blanks(skip_word(p))) {
    if (word_is_abbrev_min(abbreviation, p, minimum)) return true;
  }
  return false;
}

int parse_integer(const char* text, int* out_value) {
  if (!text) return 0;
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  // A lone sign or a non-digit start is not a number. Characters after the digits are ignored, so
  // "12ab" gives 12 and returns 1.
  if (*p < '0' || *p > '9') return 0;
  // Accumulate towards the sign so that INT_MIN itself is reachable; stop
  // growing at the limit but keep consuming digits.
  long long value = 0;
  // For "-2147483648" the limit is 2147483648, and negating it gives INT_MIN. For "99999999999"
  // the value stops at INT_MAX while the remaining digits are still consumed.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value < limit) {
      value = value * 10 + (*p - '0');
      if (value > limit) value = limit;
    }
  }
  if (out_value) *out_value = static_cast<int>(negative ? -value : value);
  return 1;
}

const char* next_line(const char* text) {
  if (!text) {
    report_null("next_line");
    return nullptr;
  }
  const char* p = text;
  while (*p && *p != '\n' && *p != '\r') ++p;
  if (!*p) return nullptr;
  char first = *p++;
  // For "a\r\nb" both break bytes are skipped and the result points at "b". For "\n\n" the second
  // byte starts an empty line. A break at the very end of the text gives nullptr.
  if ((*p == '\n' || *p == '\r') && *p != first) ++p;  // CR LF or LF CR is one break
  return *p ? p : nullptr;
}

int safe_strcpy(char* destination, const char* source, int size) {
  if (!destination) {
    library_code_notify("Error in safe_strcpy(), NULL dest.", KESL_SANITY, KESL_MOD_CORE);
    return 0;
  }
  if (size < 1) {
    library_code_notify("Error in safe_strcpy(), dest too short.", KESL_SANITY, KESL_MOD_CORE);
    return 0;
  }
  if (!source) {
    destination[0] = '\0';
    library_code_notify("Error in safe_strcpy(), NULL src.", KESL_SANITY, KESL_MOD_CORE);
    return 0;
  }
  int i = 0;
  // At most size - 1 bytes are copied. source[i] then shows whether the whole source fit.
  for (; i < size - 1 && source[i]; ++i) destination[i] = source[i];
  destination[i] = '\0';
  // Only a complete copy returns 1. A cut copy is still terminated but returns 0.
  if (source[i] == '\0') return 1;
  string_buffer message;
  // The buffer is quiet because a long source can outgrow it; the message is then cut without
  // raising a second notification.
  message.set_quiet(true);
  message.append("Error in safe_strcpy(), overflow of dest, size ")
      .append_int(size)
      .append(". String was: ->")
      .append(source)
      .append("<-");
  library_code_notify(message.c_str(), KESL_SANITY, KESL_MOD_CORE);
  return 0;
}

int fget_line(std::FILE* file, char* buffer, int size) {
  if (!file || !buffer || size < 1) return 0;
  int kept = 0;
  bool dropped = false;
  int c = std::fgetc(file);
  if (c == EOF) {
    buffer[0] = '\0';
    return 0;
  }
  // NUL, LF and CR each end a line, and the ending byte is consumed but not stored. For a CR LF
  // file the LF therefore comes back as an empty next line.
  for (; c != EOF && c != '\0' && c != '\n' && c != '\r'; c = std::fgetc(file)) {
    if (kept < size - 1) {
      buffer[kept++] = static_cast<char>(c);
    } else {
      dropped = true;  // the rest of an over-long line is discarded
    }
  }
  buffer[kept] = '\0';
  if (dropped) {
    string_buffer message;
    message.set_quiet(true);
    message.append("Warning in fget_line(), string overflow.  String was:").append(buffer);
    library_code_notify(message.c_str(), KESL_SOFTFAIL, KESL_MOD_CORE);
  }
  // kept + 1 makes an empty line return 1. Only end of input before any byte returns 0.
  return kept + 1;
}
