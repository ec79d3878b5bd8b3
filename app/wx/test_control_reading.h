#pragma once
// The test control pipe's lines for keys and the find line's field, and the
// dump's lines for the find line and the review cursor (see
// app/wx/test_control.h for the pipe itself):
//   key <keys>    a key press, as the toolkit delivers it, on the find line's
//                 field while the find line is open, else on the input line;
//                 <keys> is modifiers and one key joined by '+': "alt+J",
//                 "ctrl+F", "shift+return", "escape" (modifiers ctrl, alt,
//                 shift; keys a letter or digit, escape, return, up, down)
//   findtext <text>
//                 puts <text> into the open find line's field, as typing it
//                 there would (the search follows each change)
// and the dump's lines:
//   view_following <0|1>     the main display follows the newest text
//   find_open <0|1>
//   find_matches <n>         matches of the find line's text in the scrollback
//   find_current <text>      the source line of the current match ("" if none)
//   review_following <0|1>   the review cursor follows the newest line
//   review_index <n>         the number of the source line it is on
//   review_line <text>       that line's text

#include <string>
#include <string_view>

class kesl_mw;

// Runs the line if it is the above; false for any other line.
bool kesl_test_control_reading_line(kesl_mw& window, std::string_view line);
std::string kesl_test_control_reading_dump(kesl_mw& window);
