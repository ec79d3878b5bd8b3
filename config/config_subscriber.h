#pragma once
// How the rest of the client hears about changed preferences: TesselConfig
// tells every subscriber which setting changed and its new value, whatever
// changed it (a key, a menu, a "//" command, the server, a character's
// settings being selected at login). The settings are the character
// configuration's integer keys, in the order of their one list, then the
// fonts.

#include "config/config_keys.h"

enum class kesl_setting : int {
#define KESL_SETTING_ENUM(key, value) key,
  KESL_CHARACTER_CONFIG_INT_KEYS(KESL_SETTING_ENUM)
#undef KESL_SETTING_ENUM
  font_face,
  font_size,
  button_font_face,
  button_font_size,
  count
};

constexpr int kesl_setting_count = static_cast<int>(kesl_setting::count);

constexpr kesl_setting kesl_setting_of(kesl_config_key key) { return static_cast<kesl_setting>(static_cast<int>(key)); }

struct kesl_setting_change {
  kesl_setting setting;
  int value;         // the new value (0 for a font face)
  const char* text;  // the new face name for a font face, else null; valid during the call
};

class kesl_config_subscriber {
 public:
  virtual ~kesl_config_subscriber() = default;
  virtual void setting_changed(const kesl_setting_change& change) = 0;
};
