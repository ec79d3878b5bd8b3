#include "display/wx/popup_window.h"

#include <wx/event.h>

#include <algorithm>

#include "core/log.h"

kesl_popup_window::kesl_popup_window(wxWindow* parent, const std::string& title, tessel_ansi_window_hooks hooks,
                                     std::function<void()> close_box)
    // Floating on the main window: when the focus goes back to the input
    // line, the desktop raises the main window, and an open popup must stay
    // in sight above it.
    : kesl_frame(parent, "popup window", wxString::FromUTF8(title.c_str()), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      close_box_(std::move(close_box)) {
  display_ = new tessel_ansi_window(this, wxID_ANY);
  display_->SetName(wxString::FromUTF8(("popup window " + title + " display").c_str()));
  display_->set_lock_disabled(true);
  display_->set_hooks(std::move(hooks));
  Bind(wxEVT_CLOSE_WINDOW, &kesl_popup_window::on_close, this);
  Bind(wxEVT_SIZE, &kesl_popup_window::on_size, this);
  Bind(wxEVT_ICONIZE, &kesl_popup_window::on_iconize, this);
  place_display();
}

void kesl_popup_window::show_restored() {
  if (IsIconized()) Iconize(false);
  Show(true);
  Raise();
}

void kesl_popup_window::on_close(wxCloseEvent& event) {
  if (!event.CanVeto()) {
    // The toolkit insists (the session ends): the window goes.
    Destroy();
    return;
  }
  event.Veto();
  if (close_box_) {
    close_box_();
    return;
  }
  kesl_log_at(2, "Error in kesl_popup_window::close_handler(), no controller?\n");
  Hide();
}

// Not skipped: the frame's own handling would stretch its one child to the
// client area even below the display's smallest height.
void kesl_popup_window::on_size(wxSizeEvent&) { place_display(); }

void kesl_popup_window::on_iconize(wxIconizeEvent& event) {
  // Restoring a popup while the main window is minimised brings both back.
  if (!event.IsIconized()) {
    if (auto* parent = dynamic_cast<wxTopLevelWindow*>(GetParent()); parent && parent->IsIconized())
      parent->Iconize(false);
  }
  event.Skip();
}

void kesl_popup_window::place_display() {
  const wxSize client = GetClientSize();
  display_->set_rect(0, 0, std::max(client.GetWidth(), 1), std::max(client.GetHeight(), min_display_height));
}
