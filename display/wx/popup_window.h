#pragma once
// A popup window: a top-level frame, titled with the popup's display name,
// whose whole client area is one ANSI display named "popup window <title>
// display". Its scroll lock is disabled: a popup always shows its text from
// where the server put it. The close box only hides it; whoever made it
// destroys it.

#include <functional>
#include <string>

#include "display/wx/ansi_display.h"
#include "widgets/wx/kesl_frame.h"

class wxCloseEvent;
class wxIconizeEvent;
class wxSizeEvent;

class kesl_popup_window : public kesl_frame {
 public:
  // Smallest height the display is given, in pixels.
  static constexpr int min_display_height = 24;

  // Built hidden. `close_box` runs when the player closes the window; null
  // logs and hides it.
  kesl_popup_window(wxWindow* parent, const std::string& title, tessel_ansi_window_hooks hooks,
                    std::function<void()> close_box);

  tessel_ansi_window* display() const { return display_; }

  // Shows the window, restored first when it is minimised.
  void show_restored();

 private:
  void on_close(wxCloseEvent& event);
  void on_size(wxSizeEvent& event);
  void on_iconize(wxIconizeEvent& event);
  void place_display();

  tessel_ansi_window* display_ = nullptr;
  std::function<void()> close_box_;
};
