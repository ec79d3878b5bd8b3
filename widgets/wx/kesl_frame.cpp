/*
 * Gives each top-level frame the window name "kesl frame <name>" and the stored application icon.
 * The icon lives in a function-local static, so it exists before any frame is built.
 */
#include "widgets/wx/kesl_frame.h"

namespace {

wxIcon& stored_icon() {
  static wxIcon icon;
  return icon;
}

}  // namespace

// A null name gives the window name "kesl frame (null)".
kesl_frame::kesl_frame(wxWindow* parent, const char* name, const wxString& title, const wxPoint& position,
                       const wxSize& size, long style)
    : wxFrame(parent, wxID_ANY, title, position, size, style,
              wxString("kesl frame ") + wxString::FromUTF8(name != nullptr ? name : "(null)")) {
  // Frames built before an icon is stored keep the toolkit's default icon.
  if (stored_icon().IsOk()) SetIcon(stored_icon());
}

void kesl_frame::set_application_icon(const wxIcon& icon) { stored_icon() = icon; }

const wxIcon& kesl_frame::application_icon() { return stored_icon(); }
