#pragma once
// The five confirmations before leaving the game, as dialogs. Each is built
// once, hidden, as a child of the main window and lives as long as it;
// showing one centres it over the window and returns at once, so the game
// goes on while it is open. Its buttons act through a
// kesl_confirmation_host (app/confirmations.h) and then hide the dialog.

#include <wx/dialog.h>

#include "app/confirmations.h"

class kesl_confirmation_dialog : public wxDialog {
 public:
  kesl_confirmation_dialog(wxWindow* parent, kesl_confirmation which, kesl_confirmation_host& host);

  // Centred over the parent; hidden first if it is shown, then shown
  // without waiting.
  void show_centred();
  kesl_confirmation which() const { return which_; }

 private:
  void on_button(wxCommandEvent& event);
  void on_close(wxCloseEvent& event);

  kesl_confirmation which_;
  kesl_confirmation_host& host_;
};

class kesl_newbie_quit_dialog : public kesl_confirmation_dialog {
 public:
  kesl_newbie_quit_dialog(wxWindow* parent, kesl_confirmation_host& host)
      : kesl_confirmation_dialog(parent, kesl_confirmation::newbie_quit, host) {}
};

class kesl_save_quit_dialog : public kesl_confirmation_dialog {
 public:
  kesl_save_quit_dialog(wxWindow* parent, kesl_confirmation_host& host)
      : kesl_confirmation_dialog(parent, kesl_confirmation::save_quit, host) {}
};

class kesl_pgm_exit_dialog : public kesl_confirmation_dialog {
 public:
  kesl_pgm_exit_dialog(wxWindow* parent, kesl_confirmation_host& host)
      : kesl_confirmation_dialog(parent, kesl_confirmation::pgm_exit, host) {}
};

class kesl_newbie_disconnect_dialog : public kesl_confirmation_dialog {
 public:
  kesl_newbie_disconnect_dialog(wxWindow* parent, kesl_confirmation_host& host)
      : kesl_confirmation_dialog(parent, kesl_confirmation::newbie_disconnect, host) {}
};

class kesl_disconnect_dialog : public kesl_confirmation_dialog {
 public:
  kesl_disconnect_dialog(wxWindow* parent, kesl_confirmation_host& host)
      : kesl_confirmation_dialog(parent, kesl_confirmation::disconnect, host) {}
};

// The five dialogs of a main window, built hidden.
struct kesl_confirmation_dialogs {
  kesl_confirmation_dialogs(wxWindow* parent, kesl_confirmation_host& host)
      : newbie_quit(new kesl_newbie_quit_dialog(parent, host)),
        save_quit(new kesl_save_quit_dialog(parent, host)),
        pgm_exit(new kesl_pgm_exit_dialog(parent, host)),
        newbie_disconnect(new kesl_newbie_disconnect_dialog(parent, host)),
        disconnect(new kesl_disconnect_dialog(parent, host)) {}

  // The dialog for a confirmation, or null for none.
  kesl_confirmation_dialog* of(kesl_confirmation which) const;

  // Owned by the parent window, which destroys them with itself.
  kesl_confirmation_dialog* newbie_quit;
  kesl_confirmation_dialog* save_quit;
  kesl_confirmation_dialog* pgm_exit;
  kesl_confirmation_dialog* newbie_disconnect;
  kesl_confirmation_dialog* disconnect;
};
