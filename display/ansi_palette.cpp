/*
 * Holds the four constant colour tables and the process-wide choice among them. The chosen setting
 * and a generation counter are atomics, so selecting and reading them from different threads does
 * not race. Selecting clamps the setting through table_index, then bumps the generation, so a
 * display can compare a saved generation with kesl_ansi_palette_generation() to learn that its
 * picked colour may come from an older table. Lookups return references into the constant tables.
 */
#include "display/ansi_palette.h"

#include <atomic>

namespace {

// clang-format off
constexpr kesl_ansi_palette tables[4] = {
  {{0x606060, 0xa0a0a0, 0xffffff, 0x550000, 0xaa0000, 0xff5555, 0x774000, 0xaa8800, 0xffff55,
    0x005500, 0x00aa00, 0x55ff55, 0x008060, 0x0080aa, 0x40ffff, 0x000088, 0x0000cc, 0x5050ff,
    0x550088, 0xaa00cc, 0xff40ff, 0x606060, 0xa0a0a0, 0xffffff}},
  {{0x404040, 0xcccccc, 0xffffff, 0x800000, 0xcc0000, 0xff8080, 0x808000, 0xcccc00, 0xffff80,
    0x008000, 0x00cc00, 0x80ff80, 0x008080, 0x00cccc, 0x80ffff, 0x000080, 0x0000cc, 0x8080ff,
    0x800080, 0xcc00cc, 0xff80ff, 0x404040, 0xcccccc, 0xffffff}},
  {{0x404040, 0x808080, 0xffffff, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000, 0xffff00,
    0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040, 0x000080, 0x0000ff,
    0x400040, 0x800080, 0xff00ff, 0x404040, 0x808080, 0xffffff}},
  // Here bright white and bright default are darker than white.
  {{0x404040, 0xffffff, 0x808080, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000, 0xffff00,
    0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040, 0x000080, 0x0000ff,
    0x400040, 0x800080, 0xff00ff, 0x404040, 0xffffff, 0x808080}},
};
// clang-format on

std::atomic<int> current_setting{KESL_PALETTE_DEFAULT};
// Counts selections, not changes: selecting the table already current still bumps it.
std::atomic<unsigned> generation{0};

// Out-of-range settings fall to the default table: -1 or 7 give 0, while 2 gives 2.
int table_index(int setting) { return setting >= 1 && setting <= 3 ? setting : 0; }

}  // namespace

uint32_t kesl_ansi_palette::pick(int slot, int flags) const {
  const int variant = flags == KESL_ANSI_BOLD ? 2 : flags == KESL_ANSI_DIM ? 0 : 1;
  // Each slot owns three consecutive entries: slot 1 with bold reads rgb[5], with dim rgb[3].
  return rgb[slot * 3 + variant];
}

int kesl_ansi_color_slot(int color_code) {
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

const kesl_ansi_palette& kesl_ansi_palette_for(int setting) { return tables[table_index(setting)]; }

void kesl_ansi_select_palette(int setting) {
  // The stored setting is already clamped, so kesl_ansi_current_palette indexes tables without a
  // check.
  current_setting.store(table_index(setting));
  // Bumped after the store, so a reader that sees the new generation then loads the new setting.
  generation.fetch_add(1);
}

const kesl_ansi_palette& kesl_ansi_current_palette() { return tables[current_setting.load()]; }

int kesl_ansi_current_palette_setting() { return current_setting.load(); }

unsigned kesl_ansi_palette_generation() { return generation.load(); }
