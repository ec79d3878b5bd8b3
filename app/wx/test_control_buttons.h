#pragma once
// The control pipe's view of the game buttons and popup windows (see
// test_control.h): the `click` kinds that press them and the lines the dump
// gives about them.
//
//   click popup <name>        presses the popup's button (also of a menu-only popup)
//   click hint <n>            presses hint button n (1 to 12)
//   click fkey <n>            presses function key n (1 to 8)
//   click direction <label>   presses a direction button ("N", "Up", "Out", ...)
//
// Dump lines, before the main display's text:
//   popup <open 0|1> <menu id, 0 none> <x> <y> <width> <height> <name>
//   popup_text <text>          one per line of that popup's display
//   popup_menu <id> <checked 0|1> <enabled 0|1> <label>
//   direction <enabled 0|1> <lit 0|1> <shown 0|1> <label>
//   fkey <n> <enabled 0|1> <shown 0|1> <display text>
//   hint <n> <enabled 0|1> <shown 0|1> <label>

#include <string>
#include <string_view>

class kesl_mw;

// The `click` kinds above (test_control.cpp's table): each presses the part
// it names, false when there is none of that name or number.
bool kesl_test_control_click_popup(kesl_mw& window, std::string_view name);
bool kesl_test_control_click_hint(kesl_mw& window, std::string_view number);
bool kesl_test_control_click_fkey(kesl_mw& window, std::string_view number);
bool kesl_test_control_click_direction(kesl_mw& window, std::string_view label);
std::string kesl_test_control_dump_buttons(kesl_mw& window);
