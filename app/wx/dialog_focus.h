#pragma once
// Where the keyboard focus goes when a dialog of the main window closes:
// back to the input line, whatever the answer, so the player types on at
// once and a screen reader announces the line instead of nothing. Left to
// the toolkit, the focus stays on the closed dialog's button or nowhere
// until the window manager happens to reactivate the main window.
//
// A modal dialog is shown inside a kesl_dialog_focus_scope; a modeless
// dialog is handed once, when it is built, to kesl_return_focus_on_hide.

#include <wx/window.h>
// After the window header, which the tracking of weak references needs.
#include <wx/weakref.h>

class kesl_mw;

// The main window's input line, where the focus goes back to; null before
// the window has built it.
wxWindow* kesl_input_line_of(const kesl_mw& window);

// The focus goes to `input` (if it still exists) when the scope ends.
class kesl_dialog_focus_scope {
 public:
  explicit kesl_dialog_focus_scope(wxWindow* input) : input_(input) {}
  ~kesl_dialog_focus_scope();
  kesl_dialog_focus_scope(const kesl_dialog_focus_scope&) = delete;
  kesl_dialog_focus_scope& operator=(const kesl_dialog_focus_scope&) = delete;

 private:
  wxWeakRef<wxWindow> input_;
};

// Every time `dialog` is hidden (a button, the close box, Escape) the focus
// goes to `input`, if it still exists.
void kesl_return_focus_on_hide(wxWindow& dialog, wxWindow* input);
