/*
 * Registers each of the game's packet services on a channel as a handler that calls one member of
 * the dispatch with the decoded message.
 */
#include "session/dispatch_services.h"

#include <memory>

#include "core/log.h"
#include "kesl_rpc/channel_interface.h"
#include "session/dispatch.h"

namespace {

template <class message_type>
int add(kesl_rpc_channel_interface& channel, const char* service, kesl_session_dispatch& dispatch,
        void (kesl_session_dispatch::*entry)(const message_type&)) {
  // The handler captures the dispatch by reference, so the dispatch must outlive the channel's use
  // of it.
  auto handler = std::make_unique<kesl_rpc_channel_packet_handler<message_type>>(
      service, [&dispatch, entry](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&,
                                  const message_type& message) { (dispatch.*entry)(message); });
  // On refusal the unique_ptr still owns the handler and deletes it on return.
  if (!channel.register_packet_handler(handler.get())) {
    kesl_log_at(1, "Error in kesl_register_game_services(), unable to register service '%s'.\n", service);
    return 0;
  }
  handler.release();  // the channel owns it now
  return 1;
}

}  // namespace

int kesl_register_game_services(kesl_rpc_channel_interface& channel, kesl_session_dispatch& dispatch) {
  using d = kesl_session_dispatch;
  int ok = 1;
  // The &= keeps registering after a refusal, so every service is tried, and ok ends 0 if any add
  // returned 0.
  ok &= add(channel, "text_block", dispatch, &d::rx_text_block);
  ok &= add(channel, "kvp", dispatch, &d::rx_kv_pair);
  ok &= add(channel, "skystate", dispatch, &d::rx_sky_and_time);
  ok &= add(channel, "popup_window_create", dispatch, &d::rx_popup_window);
  ok &= add(channel, "hpbar", dispatch, &d::rx_hpbar);
  ok &= add(channel, "enemyhp", dispatch, &d::rx_enemy_hp);
  ok &= add(channel, "iconbar", dispatch, &d::rx_icon_bar);
  ok &= add(channel, "sound", dispatch, &d::rx_sound);
  ok &= add(channel, "music", dispatch, &d::rx_music);
  ok &= add(channel, "channelsend", dispatch, &d::rx_channel_send);
  ok &= add(channel, "room_terrain_metadata", dispatch, &d::rx_room_terrain);
  return ok;
}
