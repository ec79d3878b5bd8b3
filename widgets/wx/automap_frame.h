#pragma once
// The floating home of the map display: a small tool window with a black
// background. Closing it only hides it and tells the owner, which switches
// the map off; the display inside is never destroyed by a close, so the
// window that points at it can dock it again.

#include "widgets/automap_port.h"
#include "widgets/wx/kesl_frame.h"

class kesl_automap_display;
class wxCloseEvent;

class kesl_automap_frame : public kesl_frame {
 public:
  kesl_automap_frame(wxWindow* parent, kesl_automap_port* port, const wxString& title = "Vellmoor Map",
                     const wxPoint& position = wxDefaultPosition);

  // Moves the display into this frame and fits the frame around it.
  void hold(kesl_automap_display* display);
  // Fits the frame around the display it holds (after a zoom).
  void fit_to_display();
  kesl_automap_display* display() const { return display_; }

 private:
  void on_close(wxCloseEvent& event);

  kesl_automap_port* port_;
  kesl_automap_display* display_ = nullptr;
};
