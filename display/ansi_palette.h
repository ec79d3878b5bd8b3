#pragma once
// The four colour tables of the ANSI display. Each holds 24 colours,
// 0xRRGGBB: dim, normal and bright for white, red, yellow, green, cyan, blue,
// purple and the default colour, in that order. One table is current for the
// whole process; every ANSI display picks its colours from it.

#include <cstdint>

// Attribute flags: one value at a time, each code sets them outright.
enum kesl_ansi_flag : int {
  KESL_ANSI_NONE = 0,
  KESL_ANSI_BLINK = 2,
  KESL_ANSI_BOLD = 4,
  KESL_ANSI_DIM = 8,
  KESL_ANSI_REVERSE = 16,
};

// Colour codes: 0 (default) or the character code of a digit "1".."7".
enum kesl_ansi_color_code : int {
  KESL_ANSI_DEFAULT = 0,
  KESL_ANSI_RED = 49,
  KESL_ANSI_GREEN = 50,
  KESL_ANSI_YELLOW = 51,
  KESL_ANSI_BLUE = 52,
  KESL_ANSI_PURPLE = 53,
  KESL_ANSI_CYAN = 54,
  KESL_ANSI_WHITE = 55,
};

// Palette settings (the font_colors_setting of the character configuration).
enum kesl_ansi_palette_setting : int {
  KESL_PALETTE_DEFAULT = 0,
  KESL_PALETTE_BRIGHT = 1,
  KESL_PALETTE_ZMUD = 2,
  KESL_PALETTE_GMUD = 3,
};

struct kesl_ansi_palette {
  static constexpr int colors = 8;
  static constexpr int entries = colors * 3;
  uint32_t rgb[entries];

  // The colour for a palette slot (0 white ... 7 default) under the flags:
  // bold picks bright, else dim picks dim, else normal.
  uint32_t pick(int slot, int flags) const {
    const int variant = flags == KESL_ANSI_BOLD ? 2 : flags == KESL_ANSI_DIM ? 0 : 1;
    return rgb[slot * 3 + variant];
  }
};

// Slot of a colour code within a table (0 white, 1 red, 2 yellow, 3 green,
// 4 cyan, 5 blue, 6 purple, 7 default); -1 for a code that names no colour.
constexpr int kesl_ansi_color_slot(int color_code) {
  switch (color_code) {
    case KESL_ANSI_WHITE: return 0;
    case KESL_ANSI_RED: return 1;
    case KESL_ANSI_YELLOW: return 2;
    case KESL_ANSI_GREEN: return 3;
    case KESL_ANSI_CYAN: return 4;
    case KESL_ANSI_BLUE: return 5;
    case KESL_ANSI_PURPLE: return 6;
    case KESL_ANSI_DEFAULT: return 7;
    default: return -1;
  }
}

// The table for a setting; any value other than 1..3 gives the default table.
const kesl_ansi_palette& kesl_ansi_palette_for(int setting);

// The process-wide current table. Selecting one counts a generation, so a
// display can tell that the colour it picked came from an older table.
void kesl_ansi_select_palette(int setting);
const kesl_ansi_palette& kesl_ansi_current_palette();
int kesl_ansi_current_palette_setting();
unsigned kesl_ansi_palette_generation();
