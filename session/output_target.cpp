/*
 * Finds the current display by name through the displays port on every call. display() falls back
 * to the main display and forgets a popup that no longer exists. show_text writes to whatever
 * display() returns, and use_popup switches only to a popup that exists.
 */
#include "session/output_target.h"

#include "core/log.h"
#include "session/session_ports.h"

kesl_session_text_display* kesl_output_target::display() {
  if (!popup_name_.empty()) {
    if (kesl_session_text_display* popup = displays_.find_popup_display(popup_name_.c_str())) return popup;
    kesl_log_at(2, "kesl_output_target::display() - popup window '%s' is gone, back to the main display.\n",
                popup_name_.c_str());
    // Cleared, so later calls go straight to the main display without logging again.
    popup_name_.clear();
  }
  return displays_.main_display();
}

void kesl_output_target::show_text(const char* data, std::size_t length) {
  if (length == 0) return;
  if (kesl_session_text_display* target = display()) target->xdisplay_ansi_text(data, length);
}

bool kesl_output_target::use_popup(const char* name) {
  // A null or unknown name leaves the current target unchanged.
  if (!name || !displays_.find_popup_display(name)) return false;
  popup_name_ = name;
  return true;
}
