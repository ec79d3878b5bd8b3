/*
 * Parses six hex digits RRGGBB into a kesl_color, returning black and logging on short or non-hex
 * input.
 */
#include "widgets/color.h"

#include "core/log.h"

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

kesl_color GetColorFromHexString(const char* text) {
  // Length is checked before any digit is read, so no byte past the terminator is touched.
  for (int i = 0; i < 6; ++i) {
    if (text == nullptr || text[i] == '\0') {
      kesl_log_at(2, "Warning in kesl_textctrl::GetColorFromHexString() - string too short.\n");
      return {};
    }
  }
  int32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    const int digit = hex_digit(text[i]);
    if (digit < 0) {
      kesl_log_at(2, "Warning in kesl_textctrl::GetColorFromHexString() - string doesn't appear to be hex.\n");
      return {};
    }
    value = value * 16 + digit;
  }
  // "FF8000" gives 16744448, split as 255, 128, 0.
  return {value / 65536, (value / 256) & 255, value & 255};
}
