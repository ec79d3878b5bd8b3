/*
 * Runs the command-line logic without a window. command_line owns the logic, a plain in-memory
 * line editor and recording hooks, and tap() gives one key press to the logic together with the
 * editor and hooks, then releases the key. recording_hooks keeps the arguments of each callback so
 * tests can check what reached the client. Its walk_result and key_result fields set what walk and
 * on_key answer.
 */
#pragma once
// An input line without a window: the command line logic over an in-memory
// editor, with hooks that record what reached the client.

#include <string>
#include <vector>

#include "display/command_keys.h"
#include "display/line_editor.h"

struct recording_hooks : kesl_command_line_hooks {
  std::vector<std::string> entered;
  std::vector<std::string> keys;  // on_key calls, described
  std::vector<std::pair<int, bool>> walks;
  std::vector<int> wheels;
  int walk_result = 1;
  int key_result = 0;

  int command_entered(const char* text) override {
    entered.emplace_back(text);
    return 1;
  }
  int walk(int code, bool repeated) override {
    walks.emplace_back(code, repeated);
    // A walk with code 0 always answers 0. Any other code answers walk_result.
    return code ? walk_result : 0;
  }
  int wheel_scrolled(int notches) override {
    wheels.push_back(notches);
    return 1;
  }
  int on_key(const kesl_key_press& key) override {
    // A key is recorded as its code number plus "c" for ctrl and "s" for shift. For example, code
    // 5 with both modifiers is recorded as "5cs".
    keys.push_back(std::to_string(static_cast<int>(key.code)) + (key.ctrl ? "c" : "") + (key.shift ? "s" : ""));
    return key_result;
  }
};

inline kesl_key_press press(kesl_key_code code, bool ctrl = false, bool shift = false, int character = 0) {
  kesl_key_press key;
  key.code = code;
  key.ctrl = ctrl;
  key.shift = shift;
  key.character = character;
  // raw combines the code and the character, so code 3 with character 65 gives 3065.
  key.raw = static_cast<int>(code) * 1000 + character;
  return key;
}

struct command_line {
  explicit command_line(int history_size = 100) : logic(history_size) {}

  // Presses and releases a key; returns whether the logic consumed it.
  bool tap(const kesl_key_press& key) {
    const bool consumed = logic.key_down(key, editor, hooks);
    logic.key_up();
    return consumed;
  }
  // Each byte becomes one wide character, and text() maps them back one by one.
  void type(const std::string& text) { editor.insert(std::wstring(text.begin(), text.end())); }
  void send(const std::string& text) {
    editor.set_text(std::wstring(text.begin(), text.end()));
    tap(press(kesl_key_code::enter));
  }
  std::string text() const {
    std::wstring wide = editor.text();
    return std::string(wide.begin(), wide.end());
  }

  kesl_command_line_logic logic;
  kesl_plain_line_editor editor;
  recording_hooks hooks;
};
