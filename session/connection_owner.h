#pragma once
// What the game connection needs from the session that holds it. The game
// session (session/game_session.h) implements this and carries each step out
// through the window's ports; connection tests use a recording fake. Every
// effect of a connection on the screen (progress texts, the disconnected
// screen, the ping display, the input line's history) goes through here, so
// the connection itself never touches a widget.

#include "session/session_state.h"

class kesl_rpc_channel_interface;

enum class kesl_text_colour {
  plain_white,    // not bold, colour 37
  bright_yellow,  // bold, colour 33
};

class kesl_connection_owner {
 public:
  virtual ~kesl_connection_owner() = default;

  // --- main display --------------------------------------------------------
  // Leave scroll lock and show the newest line.
  virtual void display_follow_end() = 0;
  // Bold off, colour 33, then colour 37: the display ends in plain white.
  virtual void display_reset_colours() = 0;
  virtual void display_write(const char* text, kesl_text_colour colour) = 0;
  virtual void display_refresh() = 0;

  // --- input line ----------------------------------------------------------
  // "disconnected", "connected" (and "logged_in", chosen elsewhere).
  virtual void set_input_history(const char* name) = 0;
  virtual void set_input_keep_last_command(bool on) = 0;
  // Password entry: typed text hidden and kept out of the histories.
  virtual void set_hidden_input(bool on) = 0;

  // --- main window ---------------------------------------------------------
  virtual kesl_session_state current_session_state() const = 0;
  virtual void set_session_state(kesl_session_state state) = 0;
  virtual void set_title(const char* title) = 0;
  // All hint buttons hidden, with empty labels and tooltips.
  virtual void clear_hint_buttons() = 0;
  // The game widgets go quiet: map menu items and automap visibility
  // updated, function-key buttons disabled, status bar icons cleared, status
  // display reset and repainted, group display cleared.
  virtual void reset_game_widgets() = 0;
  // The controls of a disconnected client: direction buttons disabled, hint
  // buttons cleared and showing "Connect" and "Quit", automap cleared, popup
  // windows' geometry recorded, the windows closed and the popup menu emptied.
  virtual void show_disconnected_controls() = 0;
  // Lay the window out and repaint it now.
  virtual void layout_and_refresh_now() = 0;
  // The tagged-text parser forgets any half-read tag of an earlier connection.
  virtual void reset_tagged_text_parser() = 0;
  // The status bar's ping display shows `my_latency` (ms) and is repainted.
  virtual void update_ping_display(int my_latency) = 0;
  // Runs a command line as the player's menu would (process_command without echo).
  virtual void run_menu_command(const char* text) = 0;
  // The confirmation before disconnecting: the character-creation form or
  // the logged-in form.
  virtual void show_disconnect_dialog(kesl_session_state session_state) = 0;

  // --- game services -------------------------------------------------------
  // Registers the game's packet services on a freshly authenticated
  // connection, in the order the server expects; their handlers reach the
  // window through the session's dispatch.
  virtual void register_game_services(kesl_rpc_channel_interface* services) = 0;
};
