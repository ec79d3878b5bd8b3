/*
 * Sends named key presses to the find line's field or the input line, puts text into the open find
 * field, and writes the main display's following state, the find line's matches and the review
 * cursor's line as dump lines. Key lines are parsed by parse_keys into one key-down event, which
 * is copied into the matching key-up, and key_target chooses the receiving field anew before each
 * of the two events. Lines outside the display's range read as empty text.
 */
#include "app/wx/test_control_reading.h"

#include <wx/event.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <cctype>
#include <string>

#include "app/wx/kesl_mw.h"
#include "app/wx/mw_speech.h"
#include "app/wx/test_control.h"
#include "core/log.h"
#include "display/source_lines.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"
#include "display/wx/find_line.h"

namespace {

struct named_key {
  std::string_view name;
  int code;
};
constexpr named_key named_keys[] = {
    {"escape", WXK_ESCAPE}, {"return", WXK_RETURN}, {"up", WXK_UP}, {"down", WXK_DOWN}};

// The key code of the last part of <keys>; 0 when it names no key.
int key_code(std::string_view name) {
  for (const named_key& key : named_keys)
    if (key.name == name) return key.code;
  // A single letter or digit maps to its upper-case code, so "j" and "J" both give 'J'; "f1" or
  // "space" give 0.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  return 0;
}

// Parses "mod+mod+key" into `event`; false when a part is unknown.
bool parse_keys(std::string_view keys, wxKeyEvent& event) {
  // Each part before a '+' must be a modifier and the last part is the key: "ctrl+shift+f" sets
  // control and shift with key 'F'; "alt+" leaves an empty key, giving 0, and "+x" fails on the
  // empty modifier.
  for (;;) {
    const std::size_t plus = keys.find('+');
    if (plus == std::string_view::npos) break;
    const std::string_view modifier = keys.substr(0, plus);
    if (modifier == "ctrl") {
      // Both flags are set so handlers that test either the portable or the raw control state see
      // the key.
      event.SetControlDown(true);
      event.SetRawControlDown(true);
    } else if (modifier == "alt") {
      event.SetAltDown(true);
    } else if (modifier == "shift") {
      event.SetShiftDown(true);
    } else {
      return false;
    }
    keys.remove_prefix(plus + 1);
  }
  event.m_keyCode = key_code(keys);
  // Codes below WXK_START (letters, digits, escape, return) also serve as the Unicode character;
  // the arrow keys get WXK_NONE.
  event.m_uniChar = event.m_keyCode < WXK_START ? event.m_keyCode : static_cast<int>(WXK_NONE);
  return event.m_keyCode != 0;
}

// While the find line is open its field takes the keys; otherwise the input line's editor does, or
// nothing when there is no input window.
wxWindow* key_target(kesl_mw& window) {
  kesl_find_line& find = window.speech().find_line();
  if (find.is_open()) return find.field();
  kesl_input_window* input = window.input_window();
  return input ? input->editor() : nullptr;
}

void press_key(kesl_mw& window, std::string_view keys) {
  wxWindow* target = key_target(window);
  wxKeyEvent down(wxEVT_KEY_DOWN);
  if (!target || !parse_keys(keys, down)) {
    kesl_log_at(1, "test control: key wants keys such as alt+J, with an input line to press them on.\n");
    return;
  }
  down.SetEventObject(target);
  down.SetId(target->GetId());
  // The release is a copy of the press, so it has the same modifiers, key code, id and target.
  wxKeyEvent up(down);
  up.SetEventType(wxEVT_KEY_UP);
  target->ProcessWindowEvent(down);
  // The key down may have closed the find line and moved the focus; the
  // release goes where the press went, as long as that is still there.
  if (key_target(window) == target) target->ProcessWindowEvent(up);
}


}  // namespace

bool kesl_test_control_reading_line(kesl_mw& window, std::string_view line) {
  constexpr std::string_view key = "key ";
  constexpr std::string_view find_text = "findtext ";
  if (line.substr(0, key.size()) == key) {
    press_key(window, line.substr(key.size()));
  } else if (line.substr(0, find_text.size()) == find_text) {
    kesl_find_line& find = window.speech().find_line();
    if (!find.is_open()) {
      kesl_log_at(1, "test control: findtext wants the find line open.\n");
      // Still true: the line was a findtext line, only the find line was closed.
      return true;
    }
    // SetValue sends the text event a keystroke in the field would send.
    const std::string_view text = line.substr(find_text.size());
    find.field()->SetValue(wxString::FromUTF8(text.data(), text.size()));
  } else {
    return false;
  }
  return true;
}

std::string kesl_test_control_reading_dump(kesl_mw& window) {
  kesl_main_ansi_display* display = window.main_display();
  if (!display) return {};
  const kesl_text_model_lines lines(display->model());
  auto line_text = [&](std::size_t line) {
    return line < lines.line_count() ? std::string(lines.line_text(line)) : std::string();
  };
  std::string out = "view_following " + kesl_test_control_flag(display->is_following()) + "\n";
  const kesl_find_line& find = window.speech().find_line();
  const kesl_scrollback_search& search = find.search();
  out += "find_open " + kesl_test_control_flag(find.is_open()) + "\n";
  // Matches are counted over every line, 0 up to the line count, and only while a search is
  // active; otherwise 0.
  out += "find_matches " + std::to_string(search.active() ? search.matches_in(0, lines.line_count()).size() : 0) + "\n";
  const auto current = search.current();
  out += "find_current " + (current ? line_text(current->line) : std::string()) + "\n";
  const kesl_review_cursor& review = window.speech().review_cursor();
  out += "review_following " + kesl_test_control_flag(review.following()) + "\n";
  out += "review_index " + std::to_string(review.line()) + "\n";
  out += "review_line " + line_text(review.line()) + "\n";
  return out;
}
