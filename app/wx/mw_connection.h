#pragma once
// The main window's side of the game connection: it carries out what the
// connection asks of the window (texts in the main display, the input line's
// history and hidden mode, title, session state, the disconnected screen's
// widgets), hands the connection to the client commands, and registers the
// session dispatch's packet services on each authenticated connection. The
// window creates one at the end of its delayed initialization, which connects.

#include <functional>
#include <memory>

#include "app/game_connection_commands.h"
#include "app/wx/mw_session.h"
#include "session/connection.h"
#include "session/connection_owner.h"

class kesl_mw;

class kesl_mw_connection : public kesl_connection_owner {
 public:
  // Registers the connection with the client commands until destroyed.
  explicit kesl_mw_connection(kesl_mw& window);
  ~kesl_mw_connection() override;
  kesl_mw_connection(const kesl_mw_connection&) = delete;
  kesl_mw_connection& operator=(const kesl_mw_connection&) = delete;

  game_connection& connection() { return connection_; }
  kesl_mw_session& session() { return *session_; }

  void display_follow_end() override;
  void display_reset_colours() override;
  void display_write(const char* text, kesl_text_colour colour) override;
  void display_refresh() override;
  void set_input_history(const char* name) override;
  void set_input_keep_last_command(bool on) override;
  void set_hidden_input(bool on) override;
  int current_session_state() const override;
  void set_session_state(int state) override;
  void set_title(const char* title) override;
  void clear_hint_buttons() override;
  void reset_game_widgets() override;
  void show_disconnected_controls() override;
  void layout_and_refresh_now() override;
  void reset_tagged_text_parser() override;
  void update_ping_display(int my_latency) override;
  void run_menu_command(const char* text) override;
  void show_disconnect_dialog(int session_state) override;
  void register_game_services(kesl_rpc_channel_interface* services) override;

 private:
  kesl_mw& window_;
  // Declared first, so it outlives the connection whose services refer to it.
  std::unique_ptr<kesl_mw_session> session_;
  game_connection connection_;
  kesl_game_connection_commands commands_;
};

// The window's start-up step: points the socket registry's passes into the
// main loop, the key settings at the configuration directory, the
// connection at the --server choice, and connects.
void kesl_mw_start_game_connection(kesl_mw& window, kesl_mw_connection& connection);
