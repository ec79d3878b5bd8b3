#include "widgets/fkey_text_fit.h"

#include <algorithm>

namespace {

bool is_blank(char c) { return c == ' '; }

}  // namespace

std::size_t kesl_fkey_fitting_prefix(const char* text, std::size_t length, int room, const kesl_text_measure& measure) {
  if (length == 0) return 0;
  const std::size_t limit = std::min(length, kesl_fkey_max_fit);
  std::size_t fits = 1;
  for (std::size_t n = 2; n <= limit; ++n) {
    if (measure(text, n) > room) break;
    fits = n;
  }
  return fits;
}

kesl_fkey_lines kesl_fit_fkey_text(const std::string& original, int button_width, const kesl_text_measure& measure) {
  // Shown as blanks, so they break and measure as blanks too.
  std::string text = original;
  std::replace(text.begin(), text.end(), '\t', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  const int room = button_width - 2;
  kesl_fkey_lines lines;
  if (text.empty()) return lines;
  if (measure(text.data(), text.size()) <= room) {
    lines.first = text;
    return lines;
  }

  std::string rest;
  const std::size_t word_end = std::min(text.find(' '), text.size());
  if (word_end > 0 && measure(text.data(), word_end) > room) {
    // One word too long for the button: it is cut, the text after it goes below.
    lines.first = text.substr(0, kesl_fkey_fitting_prefix(text.data(), word_end, room, measure));
    rest = text.substr(word_end);
  } else {
    // Break at the last blank at or before the first byte that does not fit.
    const std::size_t fits = kesl_fkey_fitting_prefix(text.data(), text.size(), room, measure);
    std::size_t cut = std::min(fits, text.size() - 1);
    while (cut > 0 && !is_blank(text[cut])) --cut;
    std::size_t first_end = cut;
    while (first_end > 0 && is_blank(text[first_end - 1])) --first_end;
    if (first_end == 0) {
      // Nothing but blanks before the break: cut where the text stops fitting.
      lines.first = text.substr(0, fits);
      rest = text.substr(fits);
    } else {
      lines.first = text.substr(0, first_end);
      rest = text.substr(cut);
    }
  }

  const std::size_t start = std::min(rest.find_first_not_of(' '), rest.size());
  rest.erase(0, start);
  std::size_t keep = std::min(kesl_fkey_fitting_prefix(rest.data(), rest.size(), room, measure),
                              kesl_fkey_max_second_line);
  // A blank among the last three kept bytes ends the line there, so that a
  // word is not shown cut short after it.
  for (std::size_t i = keep >= 3 ? keep - 3 : 0; i < keep; ++i) {
    if (is_blank(rest[i])) {
      keep = i;
      break;
    }
  }
  lines.second = rest.substr(0, keep);
  return lines;
}

bool kesl_fkey_display_text(const char* data, std::size_t length, std::string* text) {
  text->clear();
  if (!data) return false;
  std::size_t start = 0;
  while (start < length && data[start] == '\n') ++start;
  std::size_t end = start;
  while (end < length && data[end] != '\n' && data[end] != '\0') ++end;
  if (end == start) return false;
  text->assign(data + start, std::min(end - start, kesl_fkey_max_text));
  return true;
}
