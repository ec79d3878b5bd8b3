#pragma once
// How a function key's display text is broken into the two lines its button
// shows. The width of a piece of text is asked of an injected measure, so the
// rules can be checked without a font or a display.

#include <cstddef>
#include <functional>
#include <string>

// Width in pixels of the first `length` bytes of `text`.
using kesl_text_measure = std::function<int(const char* text, std::size_t length)>;

struct kesl_fkey_lines {
  std::string first;
  std::string second;  // empty: there is no second line
  bool operator==(const kesl_fkey_lines&) const = default;
};

inline constexpr std::size_t kesl_fkey_max_fit = 254;
inline constexpr std::size_t kesl_fkey_max_text = 399;
inline constexpr std::size_t kesl_fkey_max_second_line = 98;

// How many leading bytes of text[0, length) fit in `room` pixels: found by
// trying 1, 2, ... bytes; at least 1 and at most 254 (0 for empty text).
std::size_t kesl_fkey_fitting_prefix(const char* text, std::size_t length, int room, const kesl_text_measure& measure);

// The two lines of `text` on a button `button_width` wide (the text has
// room for button_width - 2 pixels). Tabs and line feeds show as blanks and
// are measured as blanks.
kesl_fkey_lines kesl_fit_fkey_text(const std::string& text, int button_width, const kesl_text_measure& measure);

// A function key's tagged data ("bf<n>"): leading line feeds skipped, then
// the text up to the next line feed (or NUL), at most 399 bytes. False when
// nothing is left, which resets the button to its own label.
bool kesl_fkey_display_text(const char* data, std::size_t length, std::string* text);
