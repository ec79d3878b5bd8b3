/*
 * Receives each decoded server packet and routes it. Text blocks go through the tagged-text
 * parser, which calls back into this object's sink methods for plain text, hidden input, alerts,
 * refreshes and tagged data. Key-value pairs, tags, status bars and config commands go to free
 * functions together with the shared context, and the remaining packets go straight to a port. The
 * context binds references to this object's own state, status values and output target, so every
 * handler sees and changes the same session.
 */
#include "session/dispatch.h"

#include "config/system_config.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "session/config_commands.h"
#include "session/dispatch_status.h"
#include "session/dispatch_tags.h"
#include "session/keyed_events.h"
#include "session/session_ports.h"

// Members are built in declaration order: ports_ is copied first, so target_ can use its displays
// and context_ can bind to ports_, state_, values_ and target_. The parser gets this object as its
// sink. Because context_ and the parser point into this object, copying is deleted.
kesl_session_dispatch::kesl_session_dispatch(const kesl_session_ports& ports, TesselConfig& config,
                                             kesl_client_system_config& system)
    : ports_(ports),
      target_(*ports_.displays),
      context_{ports_, state_, values_, config, system, target_},
      parser_(this) {}

void kesl_session_dispatch::rx_text_block(const kesl_client_rpc::text_block& block) {
  process_game_text(block.text().data(), block.text().size());
}

void kesl_session_dispatch::rx_kv_pair(const kesl_client_rpc::generic_kv_event& event) {
  // An empty key is logged and the packet dropped; an empty string value is passed on as null.
  if (event.key().empty()) {
    kesl_log_at(1, "tessel_rpc_receive_kv_pair::do_packet_handler() - got null key?  Ignoring.\n");
    return;
  }
  process_rx_kv_pair(event.key().c_str(), event.kvalue().empty() ? nullptr : event.kvalue().c_str(),
                     event.ivalue());
}

void kesl_session_dispatch::rx_sky_and_time(const tessel_rpc::sky_and_time& sky) { ports_.status->set_sky_and_time(sky); }

void kesl_session_dispatch::rx_popup_window(const tessel_rpc::popup_window& popup) {
  ports_.popups->create(popup);
}

void kesl_session_dispatch::rx_hpbar(const tessel_rpc::hpbar_data& bars) { kesl_update_hp_bars(context_, bars); }

void kesl_session_dispatch::rx_enemy_hp(const tessel_rpc::enemy_hp_data& enemy) { kesl_update_enemy(context_, enemy); }

void kesl_session_dispatch::rx_icon_bar(const tessel_rpc::icon_bar_data& icons) { kesl_update_icons(context_, icons); }

void kesl_session_dispatch::rx_sound(const kesl_client_rpc::audio_playout_data& sound) {
  // Plays only when system audio is enabled and the clip name is non-empty.
  if (context_.system.system_audio_enable() && !sound.short_clip_filename().empty())
    ports_.audio->play_sound(sound.short_clip_filename());
}

void kesl_session_dispatch::rx_music(const kesl_soundpack_rpc::music_playout_data& music) {
  std::string reason;
  // music_operation fills reason when it fails; the failure is only logged.
  if (!ports_.audio->music_operation(music, &reason))
    kesl_log_at(1, "Error in kesl_mw::process_rx_music_playout_data(), failure reason '%s'.\n", reason.c_str());
}

void kesl_session_dispatch::rx_channel_send(const kesl_client_rpc::channel_send_data& message) {
  const std::string& text = message.sent_message();
  // The channel's own window always gets the text, after a newline.
  ports_.channels->tilde_text(message.channel_name(), "\n", 1);
  ports_.channels->tilde_text(message.channel_name(), text.data(), text.size());
  ports_.channels->repaint_tabs_with_new_text();
  const TesselConfig& config = context_.config;
  // Example: with the channel window enabled and dupe 0 this is true, so the text stays out of the
  // main display. With the window off or any nonzero dupe, it is copied there too, and the
  // announcements are told which case applies.
  const bool only_in_channel_window = config.get_channel_window_enable() && config.get_channel_window_dupe() == 0;
  ports_.announcements->channel_message(message.channel_name(), text, !only_in_channel_window);
  if (only_in_channel_window) return;
  if (kesl_session_text_display* main = ports_.displays->main_display()) {
    main->xdisplay_tilde_text("\n", 1);
    main->xdisplay_tilde_text(text.data(), text.size());
    main->refresh();
  }
}

void kesl_session_dispatch::rx_room_terrain(const tessel_rpc::room_terrain_metadata& terrain) {
  ports_.automap->set_terrain(terrain);
}

void kesl_session_dispatch::process_rx_kv_pair(const char* key, const char* value, int number) {
  kesl_process_rx_kv_pair(context_, key, value, number);
}

void kesl_session_dispatch::process_tagged_data(const char* tag, const char* data, std::size_t length) {
  kesl_process_tagged_data(context_, tag, data, length);
}

void kesl_session_dispatch::config_cmd_process(const char* command) { kesl_config_cmd_process(context_, command); }

void kesl_session_dispatch::show_game_text(const char* data, std::size_t length) { target_.show_text(data, length); }

void kesl_session_dispatch::set_hidden_input(bool on) { ports_.input->set_hidden(on); }

void kesl_session_dispatch::alert_sound() { ports_.window->alert_sound(); }

void kesl_session_dispatch::clear_text_received_flags() { ports_.displays->clear_text_received_flags(); }

void kesl_session_dispatch::refresh_displays_with_new_text() { ports_.displays->refresh_displays_with_new_text(); }
