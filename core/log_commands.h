#pragma once
// What lies behind the client commands that change the debug level and the
// debug log file. The functions make the change and say which outcome it had;
// the command code shows the texts (kesl_debug_command_text gives them).

#include <string>

enum class kesl_debug_outcome {
  level_missing,          // no number given; nothing changed
  level_changed,          // the level now has the new value
  filename_missing,       // no name given; nothing changed
  filename_changed,       // the new file is open
  filename_failed,        // the new file could not be opened and there was no old one
  filename_kept_old,      // the new file failed; the old one is open again
  filename_none_open,     // neither the new nor the old file could be opened
};

struct kesl_debug_command_result {
  kesl_debug_outcome outcome;
  bool show_status;  // the status lines come first (the command had no argument)
  int old_level = 0;
  int new_level = 0;
};

// `argument` is the text after the command word (may be null). Any integer is
// taken as the new level; text that is not a number sets 0.
kesl_debug_command_result kesl_debuglevel_command(const char* argument);
// `argument` is the file name (the rest of the command, surrounding blanks
// removed). Closes the current log and opens the new one, falling back to the
// old one when that fails.
kesl_debug_command_result kesl_debugfilename_command(const char* argument);

// The status lines: level and file name, or that logging is disabled.
std::string kesl_debug_status_text();
// The lines shown for an outcome (status not included).
std::string kesl_debug_command_text(const kesl_debug_command_result& result);
