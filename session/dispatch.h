#pragma once
// The client's side of everything the game server sends once the connection
// is authenticated: one entry per packet service, the tagged-text parser that
// splits game text from tagged data, and the output target that receives the
// text. It owns no widget; it reaches the window through the ports it was
// given (session/session_ports.h), and it keeps the session state and the
// status values those messages change. The game session owns one dispatch
// for its whole life; the packet handlers registered on each connection
// refer to it (see dispatch_services.h).

#include <cstddef>
#include <string>

#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/proto/kesl_soundpack_rpc.pb.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "session/dispatch_context.h"
#include "session/output_target.h"
#include "session/telnet_protocol_parser.h"

class TesselConfig;
class kesl_client_system_config;

class kesl_session_dispatch : private kesl_tagged_text_sink {
 public:
  kesl_session_dispatch(const kesl_session_ports& ports, TesselConfig& config, kesl_client_system_config& system);
  kesl_session_dispatch(const kesl_session_dispatch&) = delete;
  kesl_session_dispatch& operator=(const kesl_session_dispatch&) = delete;

  // --- packet services ---------------------------------------------------
  void rx_text_block(const kesl_client_rpc::text_block& block);
  void rx_kv_pair(const kesl_client_rpc::generic_kv_event& event);
  void rx_sky_and_time(const tessel_rpc::sky_and_time& sky);
  void rx_popup_window(const tessel_rpc::popup_window& popup);
  void rx_hpbar(const tessel_rpc::hpbar_data& bars);
  void rx_enemy_hp(const tessel_rpc::enemy_hp_data& enemy);
  void rx_icon_bar(const tessel_rpc::icon_bar_data& icons);
  void rx_sound(const kesl_client_rpc::audio_playout_data& sound);
  void rx_music(const kesl_soundpack_rpc::music_playout_data& music);
  void rx_channel_send(const kesl_client_rpc::channel_send_data& message);
  void rx_room_terrain(const tessel_rpc::room_terrain_metadata& terrain);

  // Game text bytes as they arrive in text blocks.
  void process_game_text(const char* data, std::size_t length) { parser_.process_tagged_rx_text(data, length); }
  // The same entries the parser uses, for callers that hold decoded values.
  void process_rx_kv_pair(const char* key, const char* value, int number);
  void process_tagged_data(const char* tag, const char* data, std::size_t length) override;
  void config_cmd_process(const char* command);

  // The connection changed: forget any half-read tag.
  void reset_parser() { parser_.reset(); }
  // The popup windows were closed (disconnect, exit): text goes to the main display again.
  void popup_windows_closed() { target_.use_main_display(); }

  kesl_session_state state() const { return state_; }
  void set_state(kesl_session_state state) { state_ = state; }
  kesl_status_values& status() { return values_; }
  const kesl_status_values& status() const { return values_; }

  kesl_output_target& output_target() { return target_; }
  const telnet_protocol_parser& parser() const { return parser_; }

 private:
  // What the parser hands over.
  void show_game_text(const char* data, std::size_t length) override;
  void set_hidden_input(bool on) override;
  void alert_sound() override;
  void clear_text_received_flags() override;
  void refresh_displays_with_new_text() override;

  kesl_session_ports ports_;
  kesl_session_state state_ = kesl_session_state::not_logged_in;
  kesl_status_values values_;
  kesl_output_target target_;
  kesl_session_context context_;
  telnet_protocol_parser parser_;
};
