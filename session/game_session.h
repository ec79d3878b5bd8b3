#pragma once
// The game as the client plays it: the one connection to the server, the
// dispatch of what the server sends (with its tagged-text parser), the
// session state and the status values. The dispatch drives the window's
// ports directly; the connection asks for its effects through this object,
// which carries each out on the same ports, so the window is reached only
// through the ports it handed over.
//
// The parser is reset at every progress report of a connection, and the
// game's packet services are registered here once a connection is
// authenticated.

#include "session/connection.h"
#include "session/connection_owner.h"
#include "session/dispatch.h"
#include "session/session_ports.h"
#include "session/session_state.h"

class TesselConfig;
class kesl_client_system_config;
class kesl_host_cache;
class kesl_socket_registry;

class kesl_game_session : private kesl_connection_owner {
 public:
  // Null cache or registry: the process-wide ones.
  kesl_game_session(const kesl_session_ports& ports, TesselConfig& config, kesl_client_system_config& system,
                    kesl_host_cache* cache = nullptr, kesl_socket_registry* registry = nullptr);
  ~kesl_game_session() override;
  kesl_game_session(const kesl_game_session&) = delete;
  kesl_game_session& operator=(const kesl_game_session&) = delete;

  game_connection& connection() { return connection_; }
  kesl_session_dispatch& dispatch() { return dispatch_; }
  kesl_session_state state() const { return dispatch_.state(); }
  const kesl_status_values& status() const { return dispatch_.status(); }

 private:
  // --- what the connection asks for ------------------------------------------
  void display_follow_end() override;
  void display_reset_colours() override;
  void display_write(const char* text, kesl_text_colour colour) override;
  void display_refresh() override;
  void set_input_history(const char* name) override;
  void set_input_keep_last_command(bool on) override;
  void set_hidden_input(bool on) override;
  kesl_session_state current_session_state() const override { return dispatch_.state(); }
  void set_session_state(kesl_session_state state) override { dispatch_.set_state(state); }
  void set_title(const char* title) override;
  void clear_hint_buttons() override;
  void reset_game_widgets() override;
  void show_disconnected_controls() override;
  void layout_and_refresh_now() override;
  void reset_tagged_text_parser() override;
  void update_ping_display(int my_latency) override;
  void run_menu_command(const char* text) override;
  void show_disconnect_dialog(kesl_session_state state) override;
  void register_game_services(kesl_rpc_channel_interface* services) override;

  kesl_session_text_display* main_display() { return ports_.displays->main_display(); }

  kesl_session_ports ports_;
  // Declared before the connection, so it outlives the connection whose
  // packet services refer to it.
  kesl_session_dispatch dispatch_;
  game_connection connection_;
};
