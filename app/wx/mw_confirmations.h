#pragma once
// The main window's confirmations before leaving the game: the five dialogs,
// built hidden as the window's children, and what their buttons act on (the
// window's game connection, its command line and its orderly exit). Closing
// the window, "Save and Quit" and "Disconnect" come here.

#include "app/confirmations.h"
#include "app/wx/confirmation_dialogs.h"

class kesl_mw;

class kesl_mw_confirmations : public kesl_confirmation_host {
 public:
  explicit kesl_mw_confirmations(kesl_mw& window);
  kesl_mw_confirmations(const kesl_mw_confirmations&) = delete;
  kesl_mw_confirmations& operator=(const kesl_mw_confirmations&) = delete;

  // The close box and command 5.
  void verify_program_exit();
  // "Save and &Quit".
  void menu_file_save_and_quit();
  // A disconnect the player asked for while creating a character or logged in.
  void show_disconnect_dialog(int session_state);

  // Whether the game connection is up at this moment (not merely being set up).
  bool connected() const override;
  void process_command(const char* text, bool echo) override;
  void system_shutdown_handler() override;
  void show_confirmation(kesl_confirmation dialog) override;

  const kesl_confirmation_dialogs& dialogs() const { return dialogs_; }
  // The confirmation on screen, or null when none is.
  kesl_confirmation_dialog* shown() const;

 private:
  kesl_mw& window_;
  kesl_confirmation_dialogs dialogs_;
};
