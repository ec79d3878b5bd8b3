/*
 * Decides what the input line does with each key and wheel event. It keeps only the key-repeat
 * state, the wheel total and the mode flags; the text lives in kesl_line_editor and the histories
 * in the owned kesl_command_history_set. key_down runs its checks in a fixed order and returns at
 * the first that applies, so an earlier step shadows a later one. Browsing and submitting go
 * through this class so that hidden mode can block recording and browsing.
 */
#include "display/command_keys.h"

#include <vector>

#include "core/translit.h"

int kesl_keypad_walk_code(kesl_key_code code) {
  switch (code) {
    case kesl_key_code::keypad_home: return 1;
    case kesl_key_code::keypad_up: return 2;
    case kesl_key_code::keypad_page_up: return 3;
    case kesl_key_code::keypad_left: return 4;
    case kesl_key_code::keypad_right: return 5;
    case kesl_key_code::keypad_end: return 6;
    case kesl_key_code::keypad_down: return 7;
    case kesl_key_code::keypad_page_down: return 8;
    case kesl_key_code::keypad_begin: return 9;
    case kesl_key_code::keypad_minus: return 10;
    case kesl_key_code::keypad_plus: return 11;
    default: return 0;
  }
}

namespace {

bool is_any(kesl_key_code code, std::initializer_list<kesl_key_code> codes) {
  for (kesl_key_code c : codes)
    if (c == code) return true;
  return false;
}

bool is_start_key(kesl_key_code code) {
  return is_any(code, {kesl_key_code::left, kesl_key_code::home, kesl_key_code::keypad_home});
}

bool is_end_key(kesl_key_code code) {
  return is_any(code, {kesl_key_code::right, kesl_key_code::end, kesl_key_code::keypad_end});
}

bool is_up(kesl_key_code code) { return code == kesl_key_code::up; }
bool is_down(kesl_key_code code) { return code == kesl_key_code::down; }

}  // namespace

kesl_command_line_logic::kesl_command_line_logic(int history_size) : histories_(history_size) {}

bool kesl_command_line_logic::key_down(const kesl_key_press& key, kesl_line_editor& editor,
                                       kesl_command_line_hooks& hooks) {
  // The previous state is saved before it is overwritten, because the repeat test below compares
  // this press with the one before.
  const bool was_down = key_is_down_;
  const int previous_raw = last_raw_;
  const bool previous_ctrl = last_ctrl_;
  key_is_down_ = true;
  last_raw_ = key.raw;
  last_ctrl_ = key.ctrl;

  if (keypad_walking_ && !key.ctrl && !key.shift) {
    // was_down tells the walk hook that the key repeats; when the hook returns 0, the key goes on
    // to the later steps.
    if (hooks.walk(kesl_keypad_walk_code(key.code), was_down)) return true;
  }

  if (editor.all_selected()) {
    // While the line is selected after a submit with select-last on, Left or Home moves the caret
    // to 0 instead of being passed on.
    if (is_start_key(key.code) && select_last_) {
      editor.set_caret(0);
      return true;
    }
    if (is_up(key.code) && !key.ctrl) {
      if (!key.shift) {
        editor.set_caret(editor.length());
        history_up(editor);
      }
      history_up(editor);
      return true;
    }
  }

  if (!editor.has_selection() && editor.caret_at_start() && key.code == kesl_key_code::backspace) return true;
  if (is_start_key(key.code) && editor.caret_at_start()) return true;
  if (is_end_key(key.code) && editor.caret_at_end()) return true;

  if (key.code == kesl_key_code::enter || key.code == kesl_key_code::keypad_enter) {
    // Returning false leaves Ctrl+Enter to the native control.
    if (key.ctrl) return false;
    submit(editor, hooks);
    return true;
  }

  if (!key.ctrl && is_up(key.code)) {
    history_up(editor);
    return true;
  }
  if (!key.ctrl && is_down(key.code)) {
    history_down(editor);
    return true;
  }

  // A repeat is this key arriving again with no key_up in between, with the same raw code and Ctrl
  // held both times.
  if (key.ctrl && was_down && previous_ctrl && previous_raw == key.raw &&
      !is_any(key.code, {kesl_key_code::backspace, kesl_key_code::up, kesl_key_code::down, kesl_key_code::page_up,
                         kesl_key_code::page_down}))
    return true;

  return hooks.on_key(key) != 0;
}

bool kesl_command_line_logic::wheel(int rotation, int rotation_per_notch, kesl_command_line_hooks& hooks) {
  const int delta = rotation_per_notch < 1 ? 1 : rotation_per_notch;
  const int before = wheel_total_;
  wheel_total_ += rotation;
  // Integer division counts the notch boundaries crossed, and turning upward gives a negative
  // count. With 120 per notch, a total moving from 0 to 120 gives 0 - 1 = -1, and from 100 to 250
  // gives 0 - 2 = -2. Leftover rotation carries into the next event.
  const int notches = before / delta - wheel_total_ / delta;
  return hooks.wheel_scrolled(notches) != 0;
}

void kesl_command_line_logic::submit(kesl_line_editor& editor, kesl_command_line_hooks& hooks) {
  const std::string command = kesl_input_text_to_ascii(editor.text());
  // The converted ASCII is what gets recorded, so the history holds what was sent; empty text,
  // text over 9999 bytes and hidden input are not kept.
  const bool record = !command.empty() && static_cast<int>(command.size()) <= longest_recorded && !hidden_;
  histories_.submitted(kesl_ascii_to_wide(command), record);
  if (!select_last_ || hidden_)
    editor.set_text(std::wstring());
  else
    editor.select_all();
  hooks.command_entered(command.c_str());
  // A server may answer a wrong password with a new prompt without hiding
  // the input again, so the hidden style lasts as long as the mode does.
  if (hidden_)
    editor.apply_hidden_style();
  else
    editor.apply_normal_style();
}

// Browsing in hidden mode would keep the half-typed password in slot 1 and
// show old commands invisibly; the caret still moves between lines.
void kesl_command_line_logic::history_up(kesl_line_editor& editor) {
  // With the caret inside a multi-line text the call still goes through, so only browsing is
  // blocked.
  if (hidden_ && editor.caret_at_end()) return;
  histories_.history_up(editor);
}

void kesl_command_line_logic::history_down(kesl_line_editor& editor) {
  if (hidden_ && editor.caret_at_end()) return;
  histories_.history_down(editor);
}

void kesl_command_line_logic::paste(kesl_line_editor& editor, const std::string& utf8_text) {
  std::vector<char> ascii(utf8_text.size() * 8 + 16);
  const int written = kesl_utf8_to_ascii(utf8_text.c_str(), ascii.data(), static_cast<int>(ascii.size()));
  // A non-positive count from the transliteration inserts empty text.
  editor.insert(kesl_ascii_to_wide(std::string(ascii.data(), written > 0 ? static_cast<size_t>(written) : 0)));
}

void kesl_command_line_logic::set_hidden_input(kesl_line_editor& editor) {
  editor.apply_hidden_style();
  hidden_ = true;
}

void kesl_command_line_logic::set_normal_input(kesl_line_editor& editor) {
  editor.apply_normal_style();
  hidden_ = false;
}

bool kesl_command_line_logic::is_empty(const kesl_line_editor& editor) {
  // True also when the text converts to nothing.
  return kesl_input_text_to_ascii(editor.text()).empty();
}
