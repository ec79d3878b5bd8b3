/*
 * Presses game buttons and popup buttons by name or number for the control pipe, and writes their
 * state as dump lines. Each click function looks the part up through the window's popups or
 * buttons helper, either of which may be absent, and hands the result to press_found, which sends
 * a left press and release through the toolkit's event handling. The dump gives the popups in
 * model order, each followed by its display's source lines, then the popup menu's items, then the
 * direction, function-key and hint buttons in a fixed order.
 */
#include "app/wx/test_control_buttons.h"

#include <wx/event.h>

#include <cstdlib>

#include "app/wx/kesl_mw.h"
#include "app/wx/mw_buttons.h"
#include "app/wx/mw_popups.h"
#include "app/wx/test_control.h"
#include "core/log.h"
#include "display/wx/popup_window.h"
#include "widgets/wx/command_buttons.h"
#include "widgets/wx/fkey_button.h"

namespace {

// A left press and release, as the player's mouse gives them.
void press(wxWindow* window) {
  // The press carries m_leftDown and the release clears it, so handlers that test the button state
  // see an ordinary click at a point near the top-left corner.
  for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetPosition(wxPoint(2, 2));
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    window->ProcessWindowEvent(event);
  }
}

// The view is copied because it need not end in a null byte; atoi gives 0 for text that is not a
// number ("x" gives 0, "12abc" gives 12), and the lookup decides what 0 finds.
int number_of(std::string_view text) { return std::atoi(std::string(text).c_str()); }

// Presses `target` when there is one; false when the name found nothing.
bool press_found(wxWindow* target) {
  if (!target) return false;
  press(target);
  return true;
}

}  // namespace

bool kesl_test_control_click_popup(kesl_mw& window, std::string_view name) {
  return press_found(window.popups() ? window.popups()->button_of(std::string(name)) : nullptr);
}

bool kesl_test_control_click_hint(kesl_mw& window, std::string_view number) {
  return press_found(window.buttons() ? window.buttons()->hint_button(number_of(number)) : nullptr);
}

bool kesl_test_control_click_fkey(kesl_mw& window, std::string_view number) {
  return press_found(window.buttons() ? window.buttons()->fkey_button(number_of(number)) : nullptr);
}

bool kesl_test_control_click_direction(kesl_mw& window, std::string_view label) {
  return press_found(window.buttons() ? window.buttons()->direction_button(std::string(label).c_str()) : nullptr);
}

std::string kesl_test_control_dump_buttons(kesl_mw& window) {
  std::string out;
  if (kesl_mw_popups* popups = window.popups()) {
    for (kesl_popup_entry* entry : popups->model().all()) {
      kesl_popup_window* frame = popups->window_of(entry->name);
      // A popup in the model that has no window of its own gives no line at all.
      if (!frame) continue;
      const wxRect r = frame->GetRect();
      out += std::string("popup ") + kesl_test_control_flag(entry->open) + " " +
             std::to_string(entry->menu_id) + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
             std::to_string(r.width) + " " + std::to_string(r.height) + " " + entry->name + "\n";
      const kesl_text_model& model = frame->display()->model();
      for (std::size_t line = 0; line < model.source_line_count(); ++line)
        out += "popup_text " + std::string(model.source_line_text(line)) + "\n";
    }
    for (const kesl_popup_menu_item& item : popups->model().menu()) {
      // Separators carry no id or label worth a line, so they are left out.
      if (item.kind == kesl_popup_menu_kind::separator) continue;
      out += "popup_menu " + std::to_string(item.id) + " " + kesl_test_control_flag(item.checked) + " " +
             kesl_test_control_flag(item.enabled) + " " + item.label + "\n";
    }
  }
  if (kesl_mw_buttons* buttons = window.buttons()) {
    // A fixed order keeps the lines comparable from one dump to the next.
    for (const char* label : {"Up", "Down", "NW", "N", "NE", "W", "Out", "E", "SW", "S", "SE"}) {
      const kesl_command_button* b = buttons->direction_button(label);
      // Enabled means any state other than KESL_BUTTON_DISABLED; the same test is used for the
      // function keys and hints.
      out += std::string("direction ") + kesl_test_control_flag(b->state() != KESL_BUTTON_DISABLED) + " " +
             kesl_test_control_flag(b->lit()) + " " + kesl_test_control_flag(b->IsShown()) + " " + label +
             "\n";
    }
    for (int n = 1; n <= kesl_mw_buttons::fkey_count; ++n) {
      const kesl_fkey_button* b = buttons->fkey_button(n);
      out += "fkey " + std::to_string(n) + " " + kesl_test_control_flag(b->state() != KESL_BUTTON_DISABLED) +
             " " + kesl_test_control_flag(b->IsShown()) + " " + b->display_text() + "\n";
    }
    for (int n = 1; n <= kesl_hint_buttons_model::count; ++n) {
      const kesl_command_button* b = buttons->hint_button(n);
      out += "hint " + std::to_string(n) + " " + kesl_test_control_flag(b->state() != KESL_BUTTON_DISABLED) +
             " " + kesl_test_control_flag(b->IsShown()) + " " + b->label() + "\n";
    }
  }
  return out;
}
