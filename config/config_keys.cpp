/*
 * Builds the table of integer settings in the order they are written to a file. Each entry pairs a
 * key with its default from the key list and with the check that brings a loaded value into range.
 * The macros below expand each entry into a kesl_config_key_info. Lookups walk this table, and
 * kesl_config_checked_value applies an entry's check.
 */
#include "config/config_keys.h"

namespace {

using check = kesl_config_check;
using key = kesl_config_key;

// One case is expanded per listed key; a key outside the list, such as count, gives 0.
constexpr int values_default(key k) {
  switch (k) {
#define KESL_CONFIG_KEY_DEFAULT(name, value) \
  case key::name:                            \
    return value;
    KESL_CHARACTER_CONFIG_INT_KEYS(KESL_CONFIG_KEY_DEFAULT)
#undef KESL_CONFIG_KEY_DEFAULT
    default:
      return 0;
  }
}

// Keeps bit 0 only, so a loaded 3 becomes 1 and 2 becomes 0.
#define LOW_BIT(name) {#name, key::name, values_default(key::name), check::low_bit, 0, 1, 0}
// An out-of-range value becomes the fallback, e.g. automap_size 0 or 500 becomes 9.
#define RANGE_OR(name, low, high, fallback) {#name, key::name, values_default(key::name), check::range_or, low, high, fallback}
#define UNCHECKED(name) {#name, key::name, values_default(key::name), check::none, 0, 0, 0}

// The file order differs from the enum order (local_echo comes before cmd_pushthrough here), so
// entries are found through their key field, not by index.
const kesl_config_key_info file_order[kesl_config_int_key_count] = {
    LOW_BIT(keypad_walking),
    LOW_BIT(url_hotlinking),
    LOW_BIT(compact_mode),
    LOW_BIT(local_echo),
    LOW_BIT(cmd_separator),
    LOW_BIT(cmd_pushthrough),
    LOW_BIT(hint_button_enable),
    LOW_BIT(direction_button_enable),
    LOW_BIT(fkey_button_display),
    LOW_BIT(button_tooltips),
    LOW_BIT(status_bar),
    LOW_BIT(sky_bar),
    LOW_BIT(exp_display),
    LOW_BIT(hpbar_enable),
    LOW_BIT(enemy_hpbar_enable),
    RANGE_OR(group_status_display, 0, 2, 0),
    LOW_BIT(group_status_inverted_bars),
    LOW_BIT(popup_display),
    LOW_BIT(locking_scrollback_enable),
    LOW_BIT(mw_scrollbar_enable),
    {"current_layout", key::current_layout, values_default(key::current_layout), check::clamp, 0, 2, 0},
    UNCHECKED(current_theme),
    UNCHECKED(current_background_theme),
    RANGE_OR(font_colors_setting, 0, 3, 0),
    {"theme_bg_setting", key::theme_bg_setting, values_default(key::theme_bg_setting), check::at_least_or, 0, 0, 3},
    LOW_BIT(automap_docked),
    LOW_BIT(automap_display),
    RANGE_OR(automap_size, 1, 400, 9),
    RANGE_OR(input_height, 24, 800, 48),
    LOW_BIT(channel_window_enable),
    RANGE_OR(channel_window_height, 10, 80, 25),
    LOW_BIT(channel_window_dupe),
    LOW_BIT(colorflash_enable),
    // Speech came later: files written before it lack these three leaves and
    // load with the defaults above, so speech starts off.
    LOW_BIT(speech_output),
    LOW_BIT(reader_mode),
    LOW_BIT(speech_cut_on_typing),
};

#undef LOW_BIT
#undef RANGE_OR
#undef UNCHECKED

}  // namespace

const kesl_config_key_info* kesl_config_keys_in_file_order() { return file_order; }

// A linear search; a key absent from the table gets the first entry.
const kesl_config_key_info& kesl_config_key_info_of(kesl_config_key k) {
  for (const kesl_config_key_info& info : file_order) {
    if (info.key == k) return info;
  }
  return file_order[0];
}

// Examples: clamp on current_layout turns -1 into 0 and 5 into 2; at_least_or on theme_bg_setting
// turns -1 into 3 and keeps 7.
int kesl_config_checked_value(const kesl_config_key_info& info, int value) {
  switch (info.check) {
    case check::none:
      return value;
    case check::low_bit:
      return value & 1;
    case check::range_or:
      return value < info.low || value > info.high ? info.fallback : value;
    case check::clamp:
      return value < info.low ? info.low : value > info.high ? info.high : value;
    case check::at_least_or:
      return value < info.low ? info.fallback : value;
  }
  // Reached only for a check outside the listed enumerators; the value is returned unchanged.
  return value;
}
