/*
 * Decides which leave-the-game confirmation a request raises and what each button sends, as plain
 * values, then carries the result out through a kesl_confirmation_host. The two request handlers
 * turn connection and session state into a kesl_leave_decision; a click goes to
 * kesl_run_confirmation_button, which takes its log line, commands and shutdown flag from
 * kesl_confirmation_action.
 */
#include "app/confirmations.h"

#include "core/log.h"

namespace {

// Session-state codes the int parameters are compared against; any other state counts as neither
// and never raises a dialog.
constexpr int character_creation = 1;
constexpr int logged_in = 2;

// The safe way out: let the server log the character off. Twice, since the
// first "recall" or "quit" may be eaten by a prompt the player left open.
std::vector<kesl_confirmation_command> forced_logoff() {
  // An empty line goes first, then the recall and "quit -f" pair twice, none of them echoed.
  return {{"", false}, {"recall", false}, {"quit -f", false}, {"recall", false}, {"quit -f", false}};
}

// Indexed by the enum's value, so rows must stay in kesl_confirmation's order; the first row
// stands for none.
constexpr kesl_confirmation_texts texts[] = {
    {"", "", "", "", nullptr, "&Cancel"},
    {"kesl_newbie_quit_dialog", "Quit Vellmoor?",
     "Your new character is not yet fully created.\nIf you quit now, your work may be lost.\n\nAre you sure?", "&Quit",
     nullptr, "&Cancel"},
    {"kesl_save_quit_dialog", "Save and Leave Vellmoor?", "Log off and save your character?", "&Save and Quit", nullptr,
     "&Cancel"},
    {"kesl_pgm_exit_dialog", "Logoff Warning",
     "You are currently connected to the game.\n\nLog off and save your character?", "&Logoff", "&Exit Program",
     "&Cancel"},
    {"kesl_newbie_disconnect_dialog", "Disconnect Warning",
     "If you disconnect now, your new character may be lost!\n\nAre you sure?", "&Disconnect", nullptr, "&Cancel"},
    {"kesl_disconnect_dialog", "Disconnect Warning",
     "You are currently connected to the game.\n\n"
     "If possible, you should 'recall' and 'quit'\n"
     "to log off your character instead of disconnecting.\n"
     "Otherwise, your character may be stranded in\n"
     "the game world without you controlling it.\n\n"
     "To try to log off the game, click the 'Logoff' button.\n"
     "If you really just want to disconnect, click 'Disconnect'.",
     "&Logoff", "&Disconnect", "&Cancel"},
};

}  // namespace

const kesl_confirmation_texts& kesl_confirmation_texts_of(kesl_confirmation dialog) {
  return texts[static_cast<int>(dialog)];
}

kesl_leave_decision kesl_decide_program_exit(bool connected, int session_state) {
  // Connected during creation: ask first, send nothing. Connected and logged in: send "quit
  // -check" and show the logoff warning. Anything else, including logged in with the link down,
  // exits at once.
  if (connected && session_state == character_creation) return {kesl_confirmation::newbie_quit, false, false};
  if (connected && session_state == logged_in) return {kesl_confirmation::pgm_exit, true, false};
  return {kesl_confirmation::none, false, true};
}

// Save and Quit never sends "quit -check"; a request while disconnected, or in a state other than
// 1 or 2, exits the program.
kesl_leave_decision kesl_decide_save_and_quit(bool connected, int session_state) {
  if (connected && session_state == character_creation) return {kesl_confirmation::newbie_quit, false, false};
  if (connected && session_state == logged_in) return {kesl_confirmation::save_quit, false, false};
  return {kesl_confirmation::none, false, true};
}

// The connection is not looked at here; any state but 1 or 2 gives none.
kesl_confirmation kesl_disconnect_dialog_for(int session_state) {
  if (session_state == character_creation) return kesl_confirmation::newbie_disconnect;
  if (session_state == logged_in) return kesl_confirmation::disconnect;
  return kesl_confirmation::none;
}

kesl_button_action kesl_confirmation_action(kesl_confirmation dialog, kesl_confirmation_button button,
                                            bool connected) {
  using button_t = kesl_confirmation_button;
  kesl_button_action action;
  // Cancel always returns the empty action: no log line, no commands, no shutdown.
  if (button == button_t::cancel) return action;
  switch (dialog) {
    case kesl_confirmation::newbie_quit:
      // Only the affirmative button acts in the one-action dialogs; their "no" gives the same
      // empty action as Cancel.
      if (button != button_t::ok) break;
      action.log_line = "kesl_newbie_quit_dialog::quit_handler()\n";
      // Quitting during creation exits without sending anything to the server, even while
      // connected.
      action.shutdown = true;
      break;
    case kesl_confirmation::save_quit:
      if (button != button_t::ok) break;
      action.log_line = "kesl_save_quit_dialog::logoff_handler()\n";
      if (connected) action.commands = forced_logoff();
      break;
    case kesl_confirmation::pgm_exit:
      if (button == button_t::ok) {
        action.log_line = "kesl_pgm_exit_dialog::logoff_handler()\n";
        if (connected) action.commands = forced_logoff();
      } else {
        // Exit Program leaves without logging off, whether or not the link is up.
        action.log_line = "kesl_pgm_exit_dialog::quit_handler()\n";
        action.shutdown = true;
      }
      break;
    case kesl_confirmation::newbie_disconnect:
      if (button != button_t::ok) break;
      action.log_line = "kesl_newbie_disconnect_dialog::disconnect_handler()\n";
      if (connected) action.commands = {{"//disconnect", false}};
      break;
    case kesl_confirmation::disconnect:
      if (button == button_t::ok) {
        action.log_line = "kesl_disconnect_dialog::logoff_handler()\n";
        // This logoff uses plain "quit" and echoes only the last one, unlike forced_logoff.
        if (connected) action.commands = {{"", false}, {"recall", false}, {"quit", false}, {"recall", false}, {"quit", true}};
      } else {
        action.log_line = "kesl_disconnect_dialog::disconnect_handler()\n";
        if (connected) action.commands = {{"//disconnect", false}};
      }
      break;
    case kesl_confirmation::none:
      break;
  }
  return action;
}

void kesl_run_confirmation_button(kesl_confirmation_host& host, kesl_confirmation dialog,
                                  kesl_confirmation_button button) {
  // The connection is read once, at the click; then come the log line, the commands in order, and
  // the shutdown last, so commands are handed over before the exit starts.
  kesl_button_action action = kesl_confirmation_action(dialog, button, host.connected());
  if (action.log_line) kesl_log_at(2, "%s", action.log_line);
  for (const kesl_confirmation_command& c : action.commands) host.process_command(c.text.c_str(), c.echo);
  if (action.shutdown) host.system_shutdown_handler();
}

void kesl_verify_program_exit(kesl_confirmation_host& host, int session_state) {
  kesl_log_at(2, "kesl_mw::verify_program_exit()\n");
  kesl_leave_decision decision = kesl_decide_program_exit(host.connected(), session_state);
  if (decision.dialog == kesl_confirmation::newbie_quit)
    kesl_log_at(2, "kesl_mw::verify_program_exit() - raising dialog for newbie create mode\n");
  // The quit check is sent before the dialog appears; a decision with a dialog never also shuts
  // down.
  if (decision.send_quit_check) host.process_command("quit -check", false);
  if (decision.dialog != kesl_confirmation::none) host.show_confirmation(decision.dialog);
  if (decision.shutdown) host.system_shutdown_handler();
}

void kesl_menu_file_save_and_quit(kesl_confirmation_host& host, int session_state) {
  kesl_log_at(2, "kesl_mw::menu_file_save_and_quit()\n");
  kesl_leave_decision decision = kesl_decide_save_and_quit(host.connected(), session_state);
  if (decision.dialog != kesl_confirmation::none) host.show_confirmation(decision.dialog);
  if (decision.shutdown) host.system_shutdown_handler();
}
