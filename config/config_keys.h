#pragma once
// The thirty-six integer settings of a character configuration: their
// names (which are also the XML element names), defaults and the range check
// applied after every load. This is the one place that lists them.

// X(key, default), in the order the members sit in character_config.
#define KESL_CHARACTER_CONFIG_INT_KEYS(X) \
  X(keypad_walking, 1)                    \
  X(url_hotlinking, 1)                    \
  X(compact_mode, 0)                      \
  X(cmd_pushthrough, 0)                   \
  X(local_echo, 1)                        \
  X(cmd_separator, 1)                     \
  X(button_tooltips, 1)                   \
  X(direction_button_enable, 0)           \
  X(hint_button_enable, 1)                \
  X(fkey_button_display, 1)               \
  X(status_bar, 1)                        \
  X(sky_bar, 1)                           \
  X(exp_display, 1)                       \
  X(hpbar_enable, 1)                      \
  X(enemy_hpbar_enable, 1)                \
  X(popup_display, 1)                     \
  X(mw_scrollbar_enable, 1)               \
  X(locking_scrollback_enable, 0)         \
  X(group_status_display, 1)              \
  X(group_status_inverted_bars, 1)        \
  X(current_layout, 2)                    \
  X(current_theme, 1)                     \
  X(current_background_theme, 2)          \
  X(font_colors_setting, 0)               \
  X(theme_bg_setting, 3)                  \
  X(automap_docked, 1)                    \
  X(automap_display, 1)                   \
  X(automap_size, 9)                      \
  X(input_height, 48)                     \
  X(channel_window_enable, 0)             \
  X(channel_window_height, 25)            \
  X(channel_window_dupe, 1)               \
  X(colorflash_enable, 1)                 \
  X(speech_output, 0)                     \
  X(reader_mode, 0)                       \
  X(speech_cut_on_typing, 1)

enum class kesl_config_key : int {
#define KESL_CONFIG_KEY_ENUM(key, value) key,
  KESL_CHARACTER_CONFIG_INT_KEYS(KESL_CONFIG_KEY_ENUM)
#undef KESL_CONFIG_KEY_ENUM
  count
};

constexpr int kesl_config_int_key_count = static_cast<int>(kesl_config_key::count);

// How a value read from a file is brought into range.
enum class kesl_config_check {
  none,
  low_bit,        // value & 1
  range_or,       // outside low..high becomes fallback
  clamp,          // below low becomes low, above high becomes high
  at_least_or,    // below low becomes fallback
};

struct kesl_config_key_info {
  const char* name;
  kesl_config_key key;
  int default_value;
  kesl_config_check check;
  int low;
  int high;
  int fallback;
};

// The keys in file order (the order in which they are written).
const kesl_config_key_info* kesl_config_keys_in_file_order();
// Information about one key.
const kesl_config_key_info& kesl_config_key_info_of(kesl_config_key key);
// Applies the key's check to a value.
int kesl_config_checked_value(const kesl_config_key_info& info, int value);
