// fuzz-libs: vellmoor_widgets vellmoor_core
// Button and popup definitions from the server, of any bytes: function-key
// data and its two-line fit on a button of any width, hint data ("b<n>" and
// "b<n>t") and the hint column, and popup window definitions into the popup
// model. The input is a list of records separated by NUL bytes; a record's
// first byte picks what it is, the second gives a number.
// Oracles: the fitted lines fit the button (or are one byte), the second at
// most 98 bytes; hint texts stay within their limit and shown hints inside
// the column; popups never exceed 64, menu ids are 96 to 111 and unique,
// sizes stay inside the display, reset positions are 48.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/log.h"
#include "widgets/fkey_text_fit.h"
#include "widgets/hint_buttons_model.h"
#include "widgets/popup_manager_model.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr int char_width = 7;

int measure(const char*, std::size_t length) { return static_cast<int>(length) * char_width; }

void fkey_record(const std::vector<char>& record, int number) {
  std::string text;
  if (!kesl_fkey_display_text(record.data(), record.size(), &text)) return;
  check(!text.empty() && text.size() <= kesl_fkey_max_text);
  const int width = number % 120 - 10;  // also narrower than a byte, and negative
  const kesl_fkey_lines lines = kesl_fit_fkey_text(text, width, measure);
  check(!lines.first.empty());
  check(lines.first.size() == 1 || measure(lines.first.data(), lines.first.size()) <= width - 2);
  check(lines.second.size() <= kesl_fkey_max_second_line);
  check(lines.second.size() <= 1 || measure(lines.second.data(), lines.second.size()) <= width - 2);
  check(lines.first.find_first_of("\t\n") == std::string::npos);
  check(lines.second.find_first_of("\t\n") == std::string::npos);
}

void hint_record(kesl_hint_buttons_model& hints, const std::vector<char>& record, int number) {
  const bool tooltip = number & 0x80;
  hints.setup((number & 0x7f) - 50, tooltip, record.data(), record.size());
  for (int n = 1; n <= kesl_hint_buttons_model::count; ++n) {
    const kesl_hint_button_data& b = hints.button(n);
    check(b.label.size() <= kesl_hint_buttons_model::max_text);
    check(b.command.size() <= kesl_hint_buttons_model::max_text);
    check(b.label.find('\n') == std::string::npos && b.command.find('\n') == std::string::npos);
    check(!b.enabled || !b.command.empty() || b.label.empty());
  }
  int last_y = -1;
  for (const kesl_hint_place& place : kesl_layout_hint_buttons(hints, 0, 0)) {
    if (!place.shown) continue;
    check(place.y > last_y && place.width == 97 && place.height == 26);
    last_y = place.y;
  }
}

// Fields separated by '|': name, title, command, options; columns and rows
// from the bytes after the record's number.
void popup_record(kesl_popup_manager_model& popups, const std::vector<char>& record, int number) {
  std::vector<std::string> fields(4);
  std::size_t field = 0;
  std::size_t i = 0;
  int32_t numbers[2] = {0, 0};
  for (; i < record.size() && i < 8; ++i) numbers[i / 4] = static_cast<int32_t>((static_cast<uint32_t>(numbers[i / 4]) << 8) | static_cast<unsigned char>(record[i]));
  for (; i < record.size(); ++i) {
    if (record[i] == '|' && field + 1 < fields.size())
      ++field;
    else
      fields[field] += record[i];
  }
  if (number == 0xff) {
    popups.close_all();
    check(popups.size() == 0 && popups.menu().size() == 1);
    return;
  }
  kesl_popup_request request;
  request.name = fields[0];
  request.display_name = fields[1];
  request.command = fields[2];
  request.options = fields[3];
  request.width = numbers[0];
  request.height = numbers[1];
  if (const kesl_popup_entry* entry = popups.create(request)) {
    check(entry->columns >= 1 && entry->rows >= 1);
    check(!entry->name.empty() && entry->name.size() <= kesl_popup_manager_model::max_name);
    check(entry->command.size() <= kesl_popup_manager_model::max_command);
    const kesl_popup_display display = kesl_popup_display_size(number * 13 - 100, number * 7 - 50);
    check(display.width >= 1 && display.height >= 1);
    const kesl_popup_size size = kesl_popup_size_from_font(entry->columns, entry->rows, numbers[0], numbers[1], display);
    check(size.width >= 1 && size.width <= display.width && size.height >= 1 && size.height <= display.height);
    const kesl_popup_position at = kesl_popup_edge_reset(numbers[0], numbers[1], size.width, display);
    check(!at.x_reset || at.x == kesl_popup_home);
    check(!at.y_reset || at.y == kesl_popup_home);
  }
  check(popups.size() <= static_cast<std::size_t>(kesl_popup_manager_model::max_popups));
  std::set<int> ids;
  for (const kesl_popup_entry* entry : popups.all()) {
    if (entry->menu_id == 0) continue;
    check(entry->menu_id >= 96 && entry->menu_id <= 111);
    check(ids.insert(entry->menu_id).second);
    check(popups.find_by_menu_id(entry->menu_id) == entry);
  }
  for (const kesl_popup_menu_item& item : popups.menu())
    check(item.label.find('\t') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    kesl_set_debug_level(0);
    return true;
  }();
  (void)quiet;
  kesl_hint_buttons_model hints;
  kesl_popup_manager_model popups;
  std::size_t start = 0;
  while (start < size) {
    const void* nul = std::memchr(data + start, 0, size - start);
    const std::size_t end = nul ? static_cast<const uint8_t*>(nul) - data : size;
    if (end - start >= 2) {
      const int kind = data[start] % 3;
      const int number = data[start + 1];
      // A copy of its own, so that reading past the record is caught.
      const std::vector<char> record(data + start + 2, data + end);
      if (kind == 0) fkey_record(record, number);
      else if (kind == 1) hint_record(hints, record, number);
      else popup_record(popups, record, number);
    }
    start = end + 1;
  }
  return 0;
}
