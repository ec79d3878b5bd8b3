#pragma once
// The display that currently receives game text: the main display, or a
// popup window's display while the server diverts or appends text to it.
// Only the popup's name is kept; its display is looked up through the displays port
// each time, so text can never reach a window that has since closed: a
// vanished popup sends the target back to the main display.

#include <cstddef>
#include <string>

class kesl_session_text_display;
class kesl_text_displays_port;

class kesl_output_target {
 public:
  explicit kesl_output_target(kesl_text_displays_port& displays) : displays_(displays) {}

  // The current display (null only when the window has no main display yet).
  kesl_session_text_display* display();
  // Game text with ANSI codes to the current display.
  void show_text(const char* data, std::size_t length);

  bool is_main() const { return popup_name_.empty(); }
  const std::string& popup_name() const { return popup_name_; }

  void use_main_display() { popup_name_.clear(); }
  // False (and no change) when no popup window of that name exists.
  bool use_popup(const char* name);

 private:
  kesl_text_displays_port& displays_;
  std::string popup_name_;  // empty: the main display
};
