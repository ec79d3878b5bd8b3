/*
 * Builds each leaving confirmation as a modeless dialog whose title, text and button labels come
 * from kesl_confirmation_texts_of. A button press becomes a kesl_confirmation_button, which is
 * handed with the dialog's confirmation to kesl_run_confirmation_button on the host, and the
 * dialog then hides. The close box hides it too, so the same window is reused each time.
 */
#include "app/wx/confirmation_dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

kesl_confirmation_dialog::kesl_confirmation_dialog(wxWindow* parent, kesl_confirmation which,
                                                   kesl_confirmation_host& host)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(kesl_confirmation_texts_of(which).title), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      which_(which),
      host_(host) {
  const kesl_confirmation_texts& texts = kesl_confirmation_texts_of(which);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(texts.text)), 0, wxALL, 10);
  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxString::FromUTF8(texts.ok_label)));
  // The No button exists only when the texts give it a label, so a dialog has two or three
  // buttons.
  if (texts.no_label) buttons->AddButton(new wxButton(this, wxID_NO, wxString::FromUTF8(texts.no_label)));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8(texts.cancel_label)));
  buttons->Realize();
  column->Add(buttons, 0, wxALL | wxEXPAND, 10);
  SetSizerAndFit(column);
  Bind(wxEVT_BUTTON, &kesl_confirmation_dialog::on_button, this);
  Bind(wxEVT_CLOSE_WINDOW, &kesl_confirmation_dialog::on_close, this);
  Hide();
}

void kesl_confirmation_dialog::show_centred() {
  if (wxWindow* parent = GetParent()) {
    wxPoint at = parent->GetPosition();
    wxSize room = parent->GetSize() - GetSize();
    // Centres by half the size difference: a 984 x 728 parent at (100, 50) and a 300 x 150 dialog
    // give (442, 339).
    Move(at.x + room.x / 2, at.y + room.y / 2);
  }
  if (IsShown()) Hide();
  Show(true);
}

void kesl_confirmation_dialog::on_button(wxCommandEvent& event) {
  kesl_confirmation_button button;
  switch (event.GetId()) {
    case wxID_OK: button = kesl_confirmation_button::ok; break;
    case wxID_NO: button = kesl_confirmation_button::no; break;
    case wxID_CANCEL: button = kesl_confirmation_button::cancel; break;
    // Any other button id is passed on untouched.
    default: event.Skip(); return;
  }
  kesl_run_confirmation_button(host_, which_, button);
  Hide();
}

// The close box only hides: the dialog is shown again the next time.
void kesl_confirmation_dialog::on_close(wxCloseEvent& event) {
  // A close that cannot be vetoed goes on to the default handling instead of being turned into a
  // hide.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  event.Veto();
  Hide();
}

kesl_confirmation_dialog* kesl_confirmation_dialogs::of(kesl_confirmation which) const {
  switch (which) {
    case kesl_confirmation::newbie_quit: return newbie_quit;
    case kesl_confirmation::save_quit: return save_quit;
    case kesl_confirmation::pgm_exit: return pgm_exit;
    case kesl_confirmation::newbie_disconnect: return newbie_disconnect;
    case kesl_confirmation::disconnect: return disconnect;
    case kesl_confirmation::none: break;
  }
  return nullptr;
}
