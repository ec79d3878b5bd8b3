/*
 * Hosts the map display in a floating tool window: hold() moves the display into this frame at (0,
 * 0) and sizes the client area to display_size(), while a close request only hides the frame and
 * tells the port.
 */
#include "widgets/wx/automap_frame.h"

#include <wx/event.h>

#include "widgets/wx/automap_display.h"

kesl_automap_frame::kesl_automap_frame(wxWindow* parent, kesl_automap_port* port, const wxString& title,
                                       const wxPoint& position)
    : kesl_frame(parent, "automap", title, position, wxDefaultSize,
                 wxCAPTION | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT),
      port_(port) {
  SetBackgroundColour(*wxBLACK);
  Bind(wxEVT_CLOSE_WINDOW, &kesl_automap_frame::on_close, this);
}

void kesl_automap_frame::hold(kesl_automap_display* display) {
  display_ = display;
  if (display == nullptr) return;
  // Reparents only when needed, since the display may already live here from an earlier hold.
  if (display->GetParent() != this) display->Reparent(this);
  display->Move(0, 0);
  fit_to_display();
}

void kesl_automap_frame::fit_to_display() {
  // Once the display has been docked elsewhere, the frame leaves its own size alone.
  if (display_ == nullptr || display_->GetParent() != this) return;
  SetClientSize(display_->display_size());
}

void kesl_automap_frame::on_close(wxCloseEvent&) {
  // Not destroyed: the owner keeps pointing at the display inside and decides
  // when the frame goes.
  Hide();
  if (port_ != nullptr) port_->map_closed();
}
