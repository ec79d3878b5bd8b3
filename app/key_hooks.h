#pragma once
// The client's side of the input line: Enter, keypad walking, the mouse wheel
// and the keyboard shortcuts, decided before the input line handles a key
// itself. Every hook returns non-zero when it handled the event.
//
// With Control: + - [ ] change fonts, the automap and the input window,
// 1..0 toggle popup buttons (with Shift: features), C D K \ erase and send
// break or abort, M P toggle automap and hit-point bars, Q S Z unfreeze and
// freeze scrolling, V pastes, Up and Down page. Without: Escape, Page Up,
// Page Down and, once logged in, F1..F12 as the aliases f01..f12.
// Reading: Control-F opens the find line; with Alt alone, J L U O Y N K move
// the review cursor (previous and next line, previous and next paragraph,
// top, bottom, the current line again) and S switches speech on or off.

#include "app/command_ports.h"
#include "display/command_keys.h"

class kesl_command_processor;
class TesselConfig;

class kesl_key_hooks : public kesl_command_line_hooks {
 public:
  static constexpr int wheel_lines = 3;
  static constexpr int fine_scroll_lines = 2;

  kesl_key_hooks(const kesl_command_ports& ports, kesl_command_processor& processor, TesselConfig& config);

  int wheel_scrolled(int notches) override;
  int command_entered(const char* text) override;
  int walk(int code, bool repeated) override;
  int on_key(const kesl_key_press& key) override;

  // The movement command of a keypad code 1..11; null for any other code.
  static const char* walk_command(int code);
  // Control-Shift-1..9.
  void toggle_feature(int number);

 private:
  int half_page() const;
  bool control_key(const kesl_key_press& key);
  bool alt_key(const kesl_key_press& key);
  bool function_key(const kesl_key_press& key);
  void erase_and_send(const char* text);

  kesl_command_ports ports_;
  kesl_command_processor& processor_;
  TesselConfig& config_;
};
