#pragma once
// Base of the client's top-level windows (main window, map frame, popup
// windows): a toolkit frame named "kesl frame <name>" that carries the
// application's icon.

#include <wx/frame.h>
#include <wx/icon.h>

class kesl_frame : public wxFrame {
 public:
  kesl_frame(wxWindow* parent, const char* name, const wxString& title, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE);

  // The icon every frame built afterwards gets; set once at start-up.
  static void set_application_icon(const wxIcon& icon);
  static const wxIcon& application_icon();
};
