#pragma once
// The test control pipe's lines for the menus and the confirmations (see
// app/wx/test_control.h for the pipe itself):
//   menu <id>          a click on the menu item with that command number
//                      (ignored for a greyed item or one not in the bar)
//   close              the window's close box
//   press ok|no|cancel a button of the confirmation on screen
//                      (focused first, as a click focuses it)
// and the dump's lines:
//   dialog <title>     the confirmation on screen; no line when none is
//   checked <ids>      the command numbers of every marked item, ascending

#include <string>
#include <string_view>

class kesl_mw;

// Runs the line if it is one of the above; false for any other line.
bool kesl_test_control_menu_line(kesl_mw& window, std::string_view line);
std::string kesl_test_control_menu_dump(kesl_mw& window);
