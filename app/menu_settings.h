#pragma once
// What a check or radio item of the menus changes: the configuration
// manager's own setter for the item's setting, the same one a key or a "//"
// command uses, so the marks, the layout and the saved settings follow.

#include "config/config_keys.h"

class TesselConfig;

// Sets `key` to `value` through its setter; false for a key no menu item
// changes.
bool kesl_set_menu_setting(TesselConfig& config, kesl_config_key key, int value);
