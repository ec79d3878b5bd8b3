#pragma once
// The game as the client plays it: the one connection to the server, the
// dispatch of what the server sends (with its tagged-text parser), the
// session state and the status values. The connection and the dispatch both
// ask for their effects on the window through this object, so each step
// (title, state, history, keep-last, hidden input) is carried out in one
// place, and the window is reached only through the ports it handed over.
//
// The parser is reset at every progress report of a connection, and the
// game's packet services are registered here once a connection is
// authenticated.

#include "session/connection.h"
#include "session/connection_owner.h"
#include "session/dispatch.h"
#include "session/session_owner.h"
#include "session/session_ports.h"
#include "session/session_state.h"

class TesselConfig;
class kesl_client_system_config;
class kesl_host_cache;
class kesl_socket_registry;

class kesl_game_session : private kesl_session_owner, private kesl_connection_owner {
 public:
  // Null cache or registry: the process-wide ones.
  kesl_game_session(const kesl_session_ports& ports, TesselConfig& config, kesl_client_system_config& system,
                    kesl_host_cache* cache = nullptr, kesl_socket_registry* registry = nullptr);
  ~kesl_game_session() override;
  kesl_game_session(const kesl_game_session&) = delete;
  kesl_game_session& operator=(const kesl_game_session&) = delete;

  game_connection& connection() { return connection_; }
  kesl_session_dispatch& dispatch() { return dispatch_; }
  kesl_session_state state() const { return state_; }
  const kesl_status_values& status() const { return values_; }

 private:
  // --- the steps both the connection and the dispatch ask for ----------------
  void set_title(const char* title) override;
  void set_session_state(kesl_session_state state) override;
  void set_input_history(const char* name) override;
  void set_input_keep_last_command(bool on) override;
  void set_hidden_input(bool on) override;
  void clear_hint_buttons() override;

  // --- what only the dispatch asks for ---------------------------------------
  void alert_sound() override;
  void update_map_menu_items() override;
  void request_relayout() override;
  void flash_widget(kesl_session_widget which) override;
  kesl_session_text_display* main_display() override;
  kesl_session_text_display* find_popup_display(const char* name) override;
  void clear_text_received_flags() override;
  void refresh_displays_with_new_text() override;
  void show_status_bar(bool on) override;
  void show_sky_bar(bool on) override;
  void show_status_display(bool on) override;
  void status_display_settings_changed() override;
  void hide_opponent_bar() override;
  kesl_status_values& status_values() override { return values_; }
  void repaint_status_display() override;
  void set_sky_and_time(const tessel_rpc::sky_and_time& sky) override;
  void set_status_icons(const int (&icons)[5]) override;
  void repaint_status_bar() override;
  void enable_direction_buttons(bool on) override;
  void light_direction_buttons(int exit_mask) override;
  void enable_fkey_buttons(bool on) override;
  void setup_fkey_button(int n, const char* data, std::size_t length) override;
  void setup_hint_button(int n, const char* data, std::size_t length) override;
  void show_automap(bool on) override;
  void automap_parse_map(const char* data, std::size_t length) override;
  void automap_set_exits(int exit_mask) override;
  void automap_set_area_name(const char* name) override;
  void automap_walk_fail(int direction) override;
  void automap_set_combat(bool in_combat) override;
  void automap_set_terrain(const tessel_rpc::room_terrain_metadata& terrain) override;
  void create_popup_window(const tessel_rpc::popup_window& popup) override;
  void group_parse(const char* data, std::size_t length) override;
  void channel_tilde_text(const std::string& channel, const char* data, std::size_t length) override;
  void repaint_channel_tabs_with_new_text() override;
  void play_sound(const std::string& name) override;
  bool music_operation(const kesl_soundpack_rpc::music_playout_data& operation, std::string* failure_reason) override;

  // --- what only the connection asks for -------------------------------------
  void display_follow_end() override;
  void display_reset_colours() override;
  void display_write(const char* text, kesl_text_colour colour) override;
  void display_refresh() override;
  kesl_session_state current_session_state() const override { return state_; }
  void reset_game_widgets() override;
  void show_disconnected_controls() override;
  void layout_and_refresh_now() override;
  void reset_tagged_text_parser() override;
  void update_ping_display(int my_latency) override;
  void run_menu_command(const char* text) override;
  void show_disconnect_dialog(kesl_session_state state) override;
  void register_game_services(kesl_rpc_channel_interface* services) override;

  kesl_session_ports ports_;
  kesl_session_state state_ = kesl_session_state::not_logged_in;
  kesl_status_values values_;
  // Declared before the connection, so it outlives the connection whose
  // packet services refer to it.
  kesl_session_dispatch dispatch_;
  game_connection connection_;
};
