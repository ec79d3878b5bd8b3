/*
 * Builds the five dialogs hidden and acts as their host. The shared confirmation logic is handed
 * this object and the session state as a number; it opens a dialog through show_confirmation, and
 * the dialogs' buttons call back into the window's connection, command processing and shutdown.
 */
#include "app/wx/mw_confirmations.h"

#include "app/wx/dialog_focus.h"
#include "app/wx/kesl_mw.h"
#include "session/connection.h"

namespace {

// Used both to hook every dialog's focus return and to search for the one shown; when more than
// one is shown, the earliest in this list wins.
constexpr kesl_confirmation all_confirmations[] = {
    kesl_confirmation::newbie_quit, kesl_confirmation::save_quit, kesl_confirmation::pgm_exit,
    kesl_confirmation::newbie_disconnect, kesl_confirmation::disconnect};

}  // namespace

kesl_mw_confirmations::kesl_mw_confirmations(kesl_mw& window) : window_(window), dialogs_(&window, *this) {
  // Hiding is how every one of them closes: a button, the close box.
  for (kesl_confirmation which : all_confirmations)
    kesl_return_focus_on_hide(*dialogs_.of(which), kesl_input_line_of(window));
}

void kesl_mw_confirmations::verify_program_exit() {
  // The shared logic decides from the state number whether to confirm and which dialog to show.
  kesl_verify_program_exit(*this, kesl_state_number(window_.session_state()));
}

void kesl_mw_confirmations::menu_file_save_and_quit() {
  kesl_menu_file_save_and_quit(*this, kesl_state_number(window_.session_state()));
}

void kesl_mw_confirmations::show_disconnect_dialog(int session_state) {
  show_confirmation(kesl_disconnect_dialog_for(session_state));
}

bool kesl_mw_confirmations::connected() const { return window_.connection().is_connected(); }

void kesl_mw_confirmations::process_command(const char* text, bool echo) { window_.process_command(text, echo); }

void kesl_mw_confirmations::system_shutdown_handler() { window_.system_shutdown_handler(); }

void kesl_mw_confirmations::show_confirmation(kesl_confirmation dialog) {
  // A kind with no dialog built is skipped.
  if (kesl_confirmation_dialog* shown = dialogs_.of(dialog)) shown->show_centred();
}

kesl_confirmation_dialog* kesl_mw_confirmations::shown() const {
  for (kesl_confirmation which : all_confirmations) {
    kesl_confirmation_dialog* dialog = dialogs_.of(which);
    if (dialog && dialog->IsShown()) return dialog;
  }
  return nullptr;
}
