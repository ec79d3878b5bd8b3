/*
 * Implements the input-line hooks that see Enter, keypad walking, the mouse wheel and key
 * shortcuts before the input line does. on_key offers Control chords to control_key and Alt-only
 * chords to alt_key first, then handles Escape, paging and function keys itself. A key nothing
 * claims returns 0, and it may unlock a locked display on the way. Actions go through the command
 * ports (display, input, popups, automap, channels, reading), the command processor and the
 * configuration.
 */
#include "app/key_hooks.h"

#include <cctype>
#include <cstdio>

#include "app/command_ports.h"
#include "app/connection_commands.h"
#include "app/process_command.h"
#include "app/speech_commands.h"
#include "config/tessel_config.h"

namespace {

constexpr char break_text[] = "\x03";
constexpr char abort_text[] = "\x1a";

// The key a shortcut names, whatever Shift made of it on a US keyboard, so
// that Control-Shift-1 is "1" whether the toolkit reports "1" or "!".
int unshifted(int c) {
  // Shifted US punctuation maps back to its base key; letters are upper-cased, so Control-c and
  // Control-C reach the same case label.
  switch (c) {
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    case '{': return '[';
    case '}': return ']';
    case '+': return '=';
    case '_': return '-';
    case '|': return '\\';
    default: return std::toupper(c);
  }
}

}  // namespace

kesl_key_hooks::kesl_key_hooks(const kesl_command_ports& ports, kesl_command_processor& processor, TesselConfig& config)
    : ports_(ports), processor_(processor), config_(config) {}

int kesl_key_hooks::half_page() const {
  // Half the visible rows, at least one: 25 rows give 12, and a one-row display still scrolls 1.
  const int half = ports_.display->visible_rows() * 50 / 100;
  return half < 1 ? 1 : half;
}

int kesl_key_hooks::wheel_scrolled(int notches) {
  // A zero delta is claimed as handled without touching the scroll lock.
  if (notches == 0) return 1;
  // Locking first stops the display from following new output; each notch moves three lines, so -2
  // notches scroll up 6.
  ports_.display->lock_scroll();
  if (notches < 0)
    ports_.display->scroll_up(-notches * wheel_lines);
  else
    ports_.display->scroll_down(notches * wheel_lines);
  return 1;
}

int kesl_key_hooks::command_entered(const char* text) {
  // The reading port is told before the command runs, and a locked display jumps back to the end
  // so the command's output is seen.
  ports_.reading->command_typed();
  if (ports_.display->locked()) ports_.display->follow_end();
  processor_.process_command(text, true);
  return 1;
}

const char* kesl_key_hooks::walk_command(int code) {
  static const char* const commands[] = {"northwest", "north", "northeast", "west",     "east", "southwest",
                                         "south",     "southeast", "scan -dc", "down", "up"};
  // Codes outside 1..11 give null, which walk reports as unhandled (0).
  if (code < 1 || code > 11) return nullptr;
  return commands[code - 1];
}

int kesl_key_hooks::walk(int code, bool repeated) {
  const char* command = walk_command(code);
  if (!command) return 0;
  // Auto-repeat is swallowed but still claimed, so holding the key neither walks again nor reaches
  // the input line.
  if (repeated) return 1;  // one command per press, however long the key is held
  if (ports_.display->locked()) ports_.display->follow_end();
  processor_.process_command(command, true);
  return 1;
}

void kesl_key_hooks::toggle_feature(int number) {
  // 6 and numbers outside 1..9 do nothing; 2 flips the group display between 0 and 1, so a
  // horizontal setting of 2 becomes 0.
  switch (number) {
    case 1: config_.set_automap_display(!config_.get_automap_display()); break;
    case 2: config_.set_group_status_display(config_.get_group_status_display() == 0 ? 1 : 0); break;
    case 3: config_.set_hpbar_enable(!config_.get_hpbar_enable()); break;
    case 4: config_.set_enemy_hpbar_enable(!config_.get_enemy_hpbar_enable()); break;
    case 5: config_.set_exp_display(!config_.get_exp_display()); break;
    case 7: config_.set_fkey_button_display(!config_.get_fkey_button_display()); break;
    case 8: config_.set_popup_display(!config_.get_popup_display()); break;
    case 9: config_.set_mw_scrollbar_enable(!config_.get_mw_scrollbar_enable()); break;
    default: break;
  }
}

// Clears the typed line, sends the text raw to the server and makes the display follow the end.
void kesl_key_hooks::erase_and_send(const char* text) {
  ports_.input->erase();
  processor_.send_to_server(text);
  ports_.display->follow_end();
}

bool kesl_key_hooks::control_key(const kesl_key_press& key) {
  // Control-Up and Control-Down page with the scroll lock on; with Shift they move two lines
  // instead of half a page.
  if (key.code == kesl_key_code::up || key.code == kesl_key_code::down) {
    ports_.display->lock_scroll();
    const int lines = key.shift ? fine_scroll_lines : half_page();
    if (key.code == kesl_key_code::up)
      ports_.display->scroll_up(lines);
    else
      ports_.display->scroll_down(lines);
    return true;
  }
  int c = 0;
  // Keypad plus and minus act as = and -; other non-character keys are left to on_key.
  if (key.code == kesl_key_code::keypad_plus) c = '=';
  else if (key.code == kesl_key_code::keypad_minus) c = '-';
  else if (key.code == kesl_key_code::character) c = unshifted(key.character);
  else return false;

  // Digits 1..9 toggle the popup button of that number, or with Shift the feature of
  // toggle_feature; 0 is handled below as button 10.
  if (c >= '1' && c <= '9') {
    if (key.shift)
      toggle_feature(c - '0');
    else
      ports_.popups->toggle_button(c - '0');
    return true;
  }
  switch (c) {
    case '=':
      if (key.shift) config_.change_channel_window_height(5);
      else config_.bigger_font();
      return true;
    case '-':
      if (key.shift) config_.change_channel_window_height(-5);
      else config_.smaller_font();
      return true;
    case '[':
      if (key.shift) config_.change_input_height(-12);
      else ports_.automap->smaller();
      return true;
    case ']':
      if (key.shift) config_.change_input_height(12);
      else ports_.automap->larger();
      return true;
    case '0':
      // Control-Shift-0 is claimed but does nothing.
      if (!key.shift) ports_.popups->toggle_button(10);
      return true;
    // Copies an input selection if there is one; otherwise it erases the line, then either drops a
    // display selection or, with none, sends the break text.
    case 'C':
      if (ports_.input->has_selection()) {
        ports_.input->copy_selection();
      } else {
        ports_.input->erase();
        if (ports_.display->has_selection()) {
          ports_.display->clear_selection();
        } else {
          processor_.send_to_server(break_text);
          ports_.display->follow_end();
        }
      }
      return true;
    case 'D': erase_and_send(break_text); return true;
    case 'F': ports_.reading->open_find(std::string(), std::string()); return true;
    case 'K': ports_.input->erase(); return true;
    case 'M': toggle_feature(1); return true;
    case 'P': toggle_feature(3); return true;
    case 'Q':
      // Unlocks a locked display first; only when the display already follows does it make the
      // channel window follow.
      if (ports_.display->locked()) ports_.display->follow_end();
      else if (!ports_.channels->following()) ports_.channels->follow_end();
      return true;
    case 'S':
    case 'Z': ports_.display->lock_scroll(); return true;
    case 'V': ports_.input->paste(); return true;
    case '\\': erase_and_send(abort_text); return true;
    default: return false;
  }
}

bool kesl_key_hooks::function_key(const kesl_key_press& key) {
  // F-keys become aliases only once logged in; before that they fall through to on_key's default
  // handling.
  if (ports_.window->session_state() != kesl_session_state::logged_in) return false;
  // Alt alone with an F-key is left unhandled.
  if (key.alt && !key.ctrl && !key.shift) return false;
  if (key.character < 1 || key.character > 12) return false;
  char command[8];
  const char* prefix = key.ctrl ? "c" : key.shift ? "s" : "";
  // Builds names such as f01, sf05 or cf12, with Control taking precedence over Shift; the
  // longest, cf12, fits the 8-byte buffer with its terminator.
  std::snprintf(command, sizeof command, "%sf%02d", prefix, key.character);
  processor_.process_command(command, false);
  ports_.display->follow_end();
  return true;
}

bool kesl_key_hooks::alt_key(const kesl_key_press& key) {
  if (key.code != kesl_key_code::character) return false;
  // Letters compare upper-cased, so Alt-j and Alt-J both review the previous line.
  switch (std::toupper(key.character)) {
    case 'J': ports_.reading->review(kesl_review_move::previous_line); return true;
    case 'L': ports_.reading->review(kesl_review_move::next_line); return true;
    case 'U': ports_.reading->review(kesl_review_move::previous_paragraph); return true;
    case 'O': ports_.reading->review(kesl_review_move::next_paragraph); return true;
    case 'Y': ports_.reading->review(kesl_review_move::top); return true;
    case 'N': ports_.reading->review(kesl_review_move::bottom); return true;
    case 'K': ports_.reading->review(kesl_review_move::current); return true;
    case 'S': kesl_toggle_speech(ports_, config_); return true;
    default: return false;
  }
}

int kesl_key_hooks::on_key(const kesl_key_press& key) {
  // Control chords go first; one that control_key rejects still falls through to the checks below.
  if (key.ctrl && control_key(key)) return 1;
  // Alt shortcuts need Alt with neither Control nor Shift.
  if (key.alt && !key.ctrl && !key.shift && alt_key(key)) return 1;
  // Control-Shift selects fine paging by fine_scroll_lines.
  const bool fine = key.ctrl && key.shift;
  switch (key.code) {
    case kesl_key_code::escape:
      // Escape backs out one state per press: unlock the display, else clear the input and both
      // selections while the channel window follows, else make the channel window follow.
      if (ports_.display->locked()) {
        ports_.display->follow_end();
      } else if (ports_.channels->following()) {
        ports_.input->erase();
        ports_.display->clear_selection();
        ports_.channels->clear_selection();
      } else {
        ports_.channels->follow_end();
      }
      return 1;
    case kesl_key_code::page_up:
      ports_.display->lock_scroll();
      ports_.display->scroll_up(fine ? fine_scroll_lines : half_page());
      return 1;
    case kesl_key_code::page_down:
      // Without fine paging, Page Down scrolls only a locked display; on one already following it
      // does nothing but still reports the key handled.
      if (fine) {
        ports_.display->lock_scroll();
        ports_.display->scroll_down(fine_scroll_lines);
      } else if (ports_.display->locked()) {
        ports_.display->scroll_down(half_page());
      }
      return 1;
    case kesl_key_code::function:
      if (function_key(key)) return 1;
      break;
    default:
      break;
  }
  // Pressing Shift or Ctrl on its own (as the first half of a shortcut)
  // leaves a locked display where it is.
  if (key.code != kesl_key_code::modifier && ports_.display->locked() && !config_.get_locking_scrollback_enable())
    ports_.display->follow_end();
  // Returning 0 lets the input line handle the key itself.
  return 0;
}
