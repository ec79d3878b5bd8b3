#include "app/wx/dialog_focus.h"

#include <wx/toplevel.h>

#include "app/wx/kesl_mw.h"
#include "display/wx/command_line_input.h"

namespace {

void focus(wxWindow* input) {
  if (!input || input->IsBeingDeleted()) return;
  // A window manager usually gives the main window back its activation when
  // a dialog goes; where none does, the input line would hold the focus of
  // an inactive window, which the keyboard and a screen reader never reach.
  // The toolkit may still count the window active then, so it is always
  // presented (which changes nothing for a window that really is active).
  auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(input));
  if (top && top->IsShown()) top->Raise();
  input->SetFocus();
}

}  // namespace

wxWindow* kesl_input_line_of(const kesl_mw& window) {
  return window.input_window() ? window.input_window()->editor() : nullptr;
}

kesl_dialog_focus_scope::~kesl_dialog_focus_scope() { focus(input_); }

void kesl_return_focus_on_hide(wxWindow& dialog, wxWindow* input) {
  wxWeakRef<wxWindow> target(input);
  dialog.Bind(wxEVT_SHOW, [&dialog, target](wxShowEvent& event) {
    // Only the dialog's own hiding: its children send show events too.
    if (!event.IsShown() && event.GetEventObject() == &dialog) focus(target);
    event.Skip();
  });
}
