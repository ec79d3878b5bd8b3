/*
 * Runs the menu, close and press lines and writes the dump's dialog and checked lines. Menu clicks
 * go through the window's menus helper, presses go to the button of the confirmation currently
 * shown, and close goes through the window's ordinary close request.
 */
#include "app/wx/test_control_menus.h"

#include <wx/button.h>
#include <wx/menu.h>

#include <cstdlib>
#include <set>

#include "app/wx/kesl_mw.h"
#include "app/wx/mw_confirmations.h"
#include "app/wx/mw_menus.h"
#include "core/log.h"

namespace {

// Any word other than ok, no or cancel leaves id at 0, so no button is looked up and the line is
// only logged.
void press(kesl_mw& window, std::string_view which) {
  int id = 0;
  if (which == "ok") id = wxID_OK;
  else if (which == "no") id = wxID_NO;
  else if (which == "cancel") id = wxID_CANCEL;
  kesl_confirmation_dialog* dialog = window.confirmations() ? window.confirmations()->shown() : nullptr;
  wxWindow* button = dialog && id ? dialog->FindWindow(id) : nullptr;
  if (!button) {
    kesl_log_at(1, "test control: press wants ok, no or cancel of a confirmation on screen.\n");
    return;
  }
  // As a click does, the button takes the focus first.
  button->SetFocus();
  // The button receives the same command event a click on it would send, carrying that standard
  // id.
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

// Walks submenus recursively; only items that are checkable and checked are collected.
void collect_checked(const wxMenu& menu, std::set<int>& ids) {
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSubMenu()) collect_checked(*item->GetSubMenu(), ids);
    else if (item->IsCheckable() && item->IsChecked()) ids.insert(item->GetId());
  }
}

}  // namespace

bool kesl_test_control_menu_line(kesl_mw& window, std::string_view line) {
  if (line.substr(0, 5) == "menu ") {
    // Text that is not a number gives id 0, which is then reported as a missing item if click
    // refuses it.
    const int id = std::atoi(std::string(line.substr(5)).c_str());
    if (!window.menus() || !window.menus()->click(id))
      kesl_log_at(1, "test control: no menu item %d to click.\n", id);
  } else if (line == "close") {
    // false lets the close handler veto the close, as the close box does.
    window.Close(false);
  } else if (line.substr(0, 6) == "press ") {
    press(window, line.substr(6));
  } else {
    return false;
  }
  return true;
}

std::string kesl_test_control_menu_dump(kesl_mw& window) {
  std::string out;
  if (kesl_mw_confirmations* confirmations = window.confirmations())
    if (kesl_confirmation_dialog* shown = confirmations->shown())
      out += "dialog " + shown->GetTitle().utf8_string() + "\n";
  if (kesl_mw_menus* menus = window.menus()) {
    std::set<int> ids;
    // The set keeps each id once, in ascending order, across all menus of the bar.
    for (size_t m = 0; m < menus->bar()->GetMenuCount(); m++) collect_checked(*menus->bar()->GetMenu(m), ids);
    out += "checked";
    for (int id : ids) out += " " + std::to_string(id);
    out += "\n";
  }
  return out;
}
