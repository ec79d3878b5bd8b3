#pragma once
// What the input line does with a key, decided without a window. The window
// translates the toolkit's key events into kesl_key_press and hands them to
// kesl_command_line_logic, which browses the history, submits lines, walks
// with the keypad and asks the client's hooks in a fixed order:
//   1. record the key as down (remembering the previous state),
//   2. keypad walking (walk hook) when on and neither Ctrl nor Shift is held,
//   3. Left/Home and Up while the whole line is selected after a submit,
//   4. keys that would do nothing at the start or end of the text,
//   5. Enter submits (Ctrl+Enter is a line break for the native control),
//   6. Up and Down browse the history,
//   7. an auto-repeating Ctrl combination is swallowed (except Backspace,
//      Up, Down, Page Up and Page Down, which may repeat),
//   8. the key hook; whatever it leaves goes to the native control.

#include <string>

#include "display/command_history.h"
#include "display/line_editor.h"

enum class kesl_key_code : int {
  other,
  character,  // a printable key; kesl_key_press::character holds it
  backspace,
  enter,
  keypad_enter,
  escape,
  left,
  right,
  up,
  down,
  home,
  end,
  page_up,
  page_down,
  // The numeric keypad in its NumLock-off meanings.
  keypad_home,
  keypad_up,
  keypad_page_up,
  keypad_left,
  keypad_right,
  keypad_end,
  keypad_down,
  keypad_page_down,
  keypad_begin,
  keypad_minus,
  keypad_plus,
  function,  // F1..F12; kesl_key_press::character holds the number
  modifier,  // Shift, Ctrl, Alt or the meta key pressed on its own
};

struct kesl_key_press {
  kesl_key_code code = kesl_key_code::other;
  // The character of a printable key as the toolkit reports it (letters in
  // upper case), or the number of a function key.
  int character = 0;
  // The toolkit's own key code, to tell a repeating key from another one.
  int raw = 0;
  bool ctrl = false;  // Ctrl or the platform's meta key
  bool alt = false;
  bool shift = false;
};

// Keypad walking codes 1..11 (northwest, north, northeast, west, east,
// southwest, south, southeast, scan, down, up); 0 for any other key.
int kesl_keypad_walk_code(kesl_key_code code);

// The client's side of the input line. Each returns non-zero when it handled
// the event; the base versions handle nothing.
class kesl_command_line_hooks {
 public:
  virtual ~kesl_command_line_hooks() = default;
  virtual int wheel_scrolled(int notches) {
    (void)notches;
    return 0;
  }
  virtual int command_entered(const char* text) {
    (void)text;
    return 0;
  }
  virtual int walk(int code, bool repeated) {
    (void)code;
    (void)repeated;
    return 0;
  }
  virtual int on_key(const kesl_key_press& key) {
    (void)key;
    return 0;
  }
};

class kesl_command_line_logic {
 public:
  static constexpr int longest_recorded = 9999;  // longer commands are sent but not kept

  explicit kesl_command_line_logic(int history_size);

  kesl_command_history_set& histories() { return histories_; }
  const kesl_command_history_set& histories() const { return histories_; }
  void set_history(const char* name) { histories_.set_history(name); }

  // True when the key was consumed; false lets the native control have it.
  bool key_down(const kesl_key_press& key, kesl_line_editor& editor, kesl_command_line_hooks& hooks);
  void key_up() { key_is_down_ = false; }
  bool key_is_down() const { return key_is_down_; }

  // Wheel rotation as the toolkit reports it, with its rotation per notch.
  // True when the wheel hook took it.
  bool wheel(int rotation, int rotation_per_notch, kesl_command_line_hooks& hooks);

  // Enter: records, clears or selects the line, calls command_entered.
  void submit(kesl_line_editor& editor, kesl_command_line_hooks& hooks);
  void history_up(kesl_line_editor& editor);
  void history_down(kesl_line_editor& editor);

  // Pasted text (UTF-8) goes in as 7-bit text in place of the selection.
  void paste(kesl_line_editor& editor, const std::string& utf8_text);

  // Password entry: typed text invisible, nothing echoed, recorded or copied.
  void set_hidden_input(kesl_line_editor& editor);
  void set_normal_input(kesl_line_editor& editor);
  bool hidden_input() const { return hidden_; }
  bool is_recording_history() const { return !hidden_; }

  void set_select_last_command(bool on) { select_last_ = on; }
  bool select_last_command() const { return select_last_; }
  void set_keypad_walking(bool on) { keypad_walking_ = on; }
  bool keypad_walking() const { return keypad_walking_; }

  static bool is_empty(const kesl_line_editor& editor);

 private:
  kesl_command_history_set histories_;
  bool hidden_ = false;
  bool select_last_ = false;
  bool keypad_walking_ = false;
  bool key_is_down_ = false;
  int last_raw_ = 0;
  bool last_ctrl_ = false;
  int wheel_total_ = 0;
};
