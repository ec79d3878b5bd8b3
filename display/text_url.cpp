/*
 * Finds the web address around a given byte of a line of text. find_url_at grows a word both ways
 * over URL characters, trims punctuation from its ends, cuts it at the first unmatched closing
 * bracket and rejects e-mail addresses. looks_like_url then decides whether what is left reads as
 * an address.
 */
#include "display/text_url.h"

#include <cstring>

namespace {

bool starts_with(const char* text, size_t length, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(text, prefix, n) == 0;
}

// Scheme prefixes that make a word an address on their own.
bool scheme_at(const char* text, size_t length) {
  return starts_with(text, length, "http://") || starts_with(text, length, "https://") ||
         starts_with(text, length, "ftp://");
}

bool is_digit_1_9(char c) { return c >= '1' && c <= '9'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// ":" followed by a digit 1..9 and more digits, up to the end or a "/".
bool port_at(const char* p) {
  if (*p != ':' || !is_digit_1_9(p[1])) return false;
  p += 2;
  while (is_digit(*p)) ++p;
  // For ":8080/x" the digits stop at '/', so this is a port; ":80a" is not, and ":0" fails at
  // once.
  return *p == '\0' || *p == '/';
}

}  // namespace

bool kesl_is_url_char(unsigned char c) {
  if (c < 0x21 || c > 0x7E) return false;
  switch (c) {
    case '"':
    case '\'':
    case '*':
    case '<':
    case '>':
    case '`':
    case '!':
      return false;
    default:
      return true;
  }
}

bool find_url_at(const char* text, size_t length, size_t offset, std::string* url, size_t* first,
                 size_t* last) {
  if (!text || offset >= length || !kesl_is_url_char(text[offset])) return false;

  // Walk left to the start of the word, or to a scheme prefix inside it.
  size_t start = offset;
  for (;;) {
    if (scheme_at(text + start, length - start)) break;
    if (start == 0) break;
    if (!kesl_is_url_char(text[start - 1])) break;
    --start;
  }
  size_t end = offset;
  while (end + 1 < length && kesl_is_url_char(text[end + 1])) ++end;

  while (start < end && std::strchr("(),.?[]{}", text[start])) ++start;
  while (start < end && (text[end] == '.' || text[end] == ',' || text[end] == '?')) --end;

  // Brackets balance from after the first path slash (the first slash of a
  // "://" does not count), or from the start when there is none.
  size_t balance_from = start;
  for (size_t i = start; i <= end; ++i) {
    if (text[i] != '/') continue;
    const bool scheme_slash = i > 0 && text[i - 1] == ':' && i + 1 < length && text[i + 1] == '/';
    if (!scheme_slash) {
      balance_from = i + 1;
      break;
    }
  }
  long round = 0, curly = 0, square = 0;
  for (size_t i = balance_from; i <= end; ++i) {
    long* counter = nullptr;
    int step = 0;
    switch (text[i]) {
      case '(': counter = &round; step = 1; break;
      case ')': counter = &round; step = -1; break;
      case '{': counter = &curly; step = 1; break;
      case '}': counter = &curly; step = -1; break;
      case '[': counter = &square; step = 1; break;
      case ']': counter = &square; step = -1; break;
      default: break;
    }
    if (!counter) continue;
    *counter += step;
    // A count below zero marks a closing bracket without its opener, and the address ends just
    // before it.
    if (*counter < 0) {
      end = i > start ? i - 1 : start;
      break;
    }
  }

  // The offset may lie on trimmed punctuation, such as a final full stop.
  if (offset < start || offset > end) return false;
  if (!scheme_at(text + start, length - start) &&
      std::memchr(text + start, '@', end - start + 1) != nullptr) {
    return false;  // an e-mail address
  }
  std::string candidate(text + start, end - start + 1);
  if (candidate.find('.') == std::string::npos || !looks_like_url(candidate.c_str())) return false;
  if (url) *url = std::move(candidate);
  if (first) *first = start;
  if (last) *last = end;
  return true;
}

bool looks_like_url(const char* candidate) {
  if (!candidate) return false;
  const size_t length = std::strlen(candidate);
  if (scheme_at(candidate, length) || starts_with(candidate, length, "www.")) return true;

  bool seen_dot = false;
  for (const char* p = candidate; *p; ++p) {
    if (*p == ':' && !is_digit_1_9(p[1])) return false;
    if (*p == '.' && p[1] == '.') return false;
    if (*p == '/' && !seen_dot) return false;
    if (*p == '.') seen_dot = true;
  }

  for (const char* p = candidate; *p; ++p) {
    if (*p != '.') continue;
    const char* q = p + 1;
    while (is_lower(*q)) ++q;
    const long letters = q - (p + 1);
    if (letters < 2 || letters > 4) continue;
    // Example: in "a.co.uk/x" the dot before "co" is followed by '.', so it is passed over; the
    // dot before "uk" is followed by '/', which accepts.
    if (*q == '\0' || *q == '/' || port_at(q)) return true;
  }
  return false;
}
