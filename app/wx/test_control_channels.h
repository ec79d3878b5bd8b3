#pragma once
// The channel window's part of the test control channel (app/wx/test_control.h):
// its lines in the dump, and a press on a tab by its name.

#include <string>
#include <string_view>

class kesl_mw;

// The dump's channel lines, in this order:
//   channel_window <shown 0|1>
//   tab <page 0|1> <current|marked|plain> <name>     one per tab, in tab order
//   tab_line <text>                                  each line of that tab's display
//   placeholder <shown 0|1> <name>
//   tab_line <text>                                  each line of the placeholder's display
// Control bytes of a name are written as "?", so every entry stays one line.
std::string kesl_test_control_channel_dump(kesl_mw& window);

// A left press and release on the tab of that name (as the dump writes it),
// through the toolkit's event handling; false when no such tab is shown.
bool kesl_test_control_click_tab(kesl_mw& window, std::string_view name);
