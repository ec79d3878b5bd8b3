#pragma once
// The test control pipe's line for saving the log (see app/wx/test_control.h
// for the pipe itself). The save dialog is a modal toolkit dialog nobody
// can answer from outside, so this line answers it:
//   savelog html|text <path>
//                 "&Save Logfile" as the menu runs it, with its dialog
//                 answered by <path> and the HTML or the plain text filter;
//                 the toolkit's own dialog is back for the next save

#include <string_view>

class kesl_mw;

// Runs the line if it is the above; false for any other line.
bool kesl_test_control_log_save_line(kesl_mw& window, std::string_view line);
