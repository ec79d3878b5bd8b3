#pragma once
// The main window's menu bar, built from the menu table (app/menu_table.h):
// labels, command numbers and item kinds as listed there, check and radio
// marks from the current settings, the map size items greyed while the
// automap is off.

#include <functional>

#include "app/menu_table.h"

class wxMenuBar;

// The current value of the setting a check or radio item shows (for the
// sound and music items: the system switches).
using kesl_menu_setting_value = std::function<int(const kesl_menu_item&)>;

wxMenuBar* kesl_build_menu_bar(const kesl_menu_setting_value& value_of, bool automap_on);
// Sets every mark from the settings again.
void kesl_refresh_menu_marks(wxMenuBar& bar, const kesl_menu_setting_value& value_of);
// Greys or enables the items that act on the automap.
void kesl_enable_map_items(wxMenuBar& bar, bool automap_on);
