/*
 * Carries out the debug-level and debug-file commands on their raw argument text and returns an
 * outcome record, which kesl_debug_command_text turns into the message shown to the user.
 * kesl_debug_status_text reports the current state. The file switch holds the log writer's lock
 * throughout and falls back to the previous log file when the new one cannot be opened.
 */
#include "core/log_commands.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "core/log_writer.h"

namespace {

// The argument without leading and trailing blanks, tabs and line ends.
std::string trimmed(const char* argument) {
  // A null argument counts as empty, that is, the argument is missing.
  if (!argument) return {};
  std::string text(argument);
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t begin = 0;
  while (begin < text.size() && blank(text[begin])) ++begin;
  size_t end = text.size();
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Leading integer of the text, saturated at the int limits; 0 for no number.
int level_value(const std::string& text) {
  errno = 0;
  // strtoll skips leading whitespace, takes an optional sign and stops at the first non-digit:
  // "2x" gives 2, "x" gives 0 and "99999999999" is clamped to INT_MAX.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

kesl_debug_command_result kesl_debuglevel_command(const char* argument) {
  std::string text = trimmed(argument);
  kesl_debug_command_result result{kesl_debug_outcome::level_missing, text.empty()};
  result.old_level = kesl_debug_level();
  result.new_level = result.old_level;
  if (text.empty()) return result;
  // Any parsed value is stored: "7" sets level 7 and reports the change from the old level.
  result.new_level = level_value(text);
  kesl_set_debug_level(result.new_level);
  result.outcome = kesl_debug_outcome::level_changed;
  return result;
}

kesl_debug_command_result kesl_debugfilename_command(const char* argument) {
  std::string name = trimmed(argument);
  kesl_debug_command_result result{kesl_debug_outcome::filename_missing, name.empty()};
  result.old_level = result.new_level = kesl_debug_level();
  if (name.empty()) return result;

  auto& writer = kesl_signal_safe_logfile::instance();
  // The whole switch is one step for other threads that log meanwhile.
  std::lock_guard<kesl_signal_safe_logfile> hold(writer);
  const char* current = kesl_log_current_name();
  // Copied before closing, since the pointer comes from the writer, whose state the close and the
  // reopen change.
  std::string previous = current ? current : "";
  if (kesl_log_is_open()) kesl_log_close();
  // A new name starts a new log; the file already in use (asked for again, or
  // taken back after a failed switch) keeps what it holds.
  const auto mode = name == previous ? kesl_log_open_mode::append : kesl_log_open_mode::truncate;
  if (kesl_log_open(name.c_str(), mode)) {
    result.outcome = kesl_debug_outcome::filename_changed;
  } else if (previous.empty()) {
    result.outcome = kesl_debug_outcome::filename_failed;
  } else if (kesl_log_open(previous.c_str(), kesl_log_open_mode::append)) {
    result.outcome = kesl_debug_outcome::filename_kept_old;
  } else {
    result.outcome = kesl_debug_outcome::filename_none_open;
  }
  return result;
}

std::string kesl_debug_status_text() {
  auto& writer = kesl_signal_safe_logfile::instance();
  char name[kesl_signal_safe_logfile::max_name_length + 1];
  bool open;
  {
    std::lock_guard<kesl_signal_safe_logfile> hold(writer);
    open = writer.is_open();
    // Both values are read under one lock so the status cannot mix the state from before and after
    // a concurrent switch.
    writer.copy_current_name(name, sizeof name);
  }
  std::string text = "\n";
  if (open) {
    text += "The current debug level is:     " + std::to_string(kesl_debug_level()) + "\n";
    text += "The current debug filename is:  " + std::string(name) + "\n";
  } else {
    text += "\n";
    text += "Debug logging is currently DISABLED - unable to open debug file.\n";
    text += "The failed filename is:  " + std::string(name) + "\n";
    text += "\n";
  }
  text += "\n";
  return text;
}

std::string kesl_debug_command_text(const kesl_debug_command_result& result) {
  switch (result.outcome) {
    case kesl_debug_outcome::level_missing:
      return "\nTo change the debug level, you must give a number between 0 and 3.\n\n";
    case kesl_debug_outcome::level_changed:
      return "\nDebug level changed from " + std::to_string(result.old_level) + " to " +
             std::to_string(result.new_level) + ".\n\n";
    case kesl_debug_outcome::filename_missing:
      return "\nYou must give a filename to change the debug file.\n\n";
    case kesl_debug_outcome::filename_changed:
      return "\nDebug logfile changed.\n\n";
    case kesl_debug_outcome::filename_failed:
      return "\nUnable to open logfile.  Please try again with a different name/path.\n\n";
    case kesl_debug_outcome::filename_kept_old:
      return "\nUnable to open new logfile, old logfile not changed.\n\n";
    case kesl_debug_outcome::filename_none_open:
      return "\nUnable to open new logfile, and could not re-open old logfile.  No logfile currently set.\n\n";
  }
  // Reached only for a value outside the enumeration; the caller then gets an empty message.
  return {};
}
