#pragma once
// The five confirmations before leaving the game: which one a close, a
// "Save and Quit" or a disconnect raises, and what each of their buttons
// does. Kept apart from the dialogs so the decisions run without a window.

#include <string>
#include <vector>

enum class kesl_confirmation {
  none,
  newbie_quit,        // "Quit Vellmoor?"
  save_quit,          // "Save and Leave Vellmoor?"
  pgm_exit,           // "Logoff Warning"
  newbie_disconnect,  // "Disconnect Warning" while the character is created
  disconnect,         // "Disconnect Warning" while logged in
};

// The standard button row: affirmative, negative, cancel (or the close box).
enum class kesl_confirmation_button { ok, no, cancel };

// What a confirmation shows. `no_label` is null where the dialog has only
// the affirmative and the cancel button.
struct kesl_confirmation_texts {
  const char* class_name;
  const char* title;
  const char* text;
  const char* ok_label;
  const char* no_label;
  const char* cancel_label;
};
const kesl_confirmation_texts& kesl_confirmation_texts_of(kesl_confirmation dialog);

// What a request to leave leads to: a command sent first, a dialog to show,
// or the orderly exit at once.
struct kesl_leave_decision {
  kesl_confirmation dialog = kesl_confirmation::none;
  bool send_quit_check = false;
  bool shutdown = false;
  bool operator==(const kesl_leave_decision&) const = default;
};

// Closing the window (or command 5).
kesl_leave_decision kesl_decide_program_exit(bool connected, int session_state);
// "Save and &Quit".
kesl_leave_decision kesl_decide_save_and_quit(bool connected, int session_state);
// The dialog a confirmed disconnect shows in a session state (1 or 2).
kesl_confirmation kesl_disconnect_dialog_for(int session_state);

struct kesl_confirmation_command {
  std::string text;
  bool echo = false;
  bool operator==(const kesl_confirmation_command&) const = default;
};

// What a button does once clicked. Every button hides its dialog after.
struct kesl_button_action {
  const char* log_line = nullptr;  // debug level 2; null for Cancel
  std::vector<kesl_confirmation_command> commands;
  bool shutdown = false;
};

// The action of `button` in `dialog`, given whether the game connection is
// still up at the moment of the click. The link may have dropped while the
// dialog was open: then nothing is sent, since "quit" typed into the
// disconnected screen would be read as leaving the program.
kesl_button_action kesl_confirmation_action(kesl_confirmation dialog, kesl_confirmation_button button,
                                            bool connected);

// Where the buttons act: the main window implements it.
class kesl_confirmation_host {
 public:
  virtual ~kesl_confirmation_host() = default;
  virtual bool connected() const = 0;
  virtual void process_command(const char* text, bool echo) = 0;
  virtual void system_shutdown_handler() = 0;
  // Centres the dialog over the main window and shows it without waiting.
  virtual void show_confirmation(kesl_confirmation dialog) = 0;
};

// The close box and command 5: raises the confirmation the session needs,
// or exits at once.
void kesl_verify_program_exit(kesl_confirmation_host& host, int session_state);
// "Save and &Quit".
void kesl_menu_file_save_and_quit(kesl_confirmation_host& host, int session_state);

// Logs and carries out the action of a click.
void kesl_run_confirmation_button(kesl_confirmation_host& host, kesl_confirmation dialog,
                                  kesl_confirmation_button button);
