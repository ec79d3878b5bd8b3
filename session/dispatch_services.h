#pragma once
// The game's eleven packet services, registered on a connection's channel
// interface once it is authenticated, in this order: "text_block", "kvp",
// "skystate", "popup_window_create", "hpbar", "enemyhp", "iconbar", "sound",
// "music", "channelsend", "room_terrain_metadata". Each decodes its message
// (a wrong type or a failed parse is reported and dropped by the channel
// interface) and hands it to the dispatch, which must outlive the channel.

class kesl_rpc_channel_interface;
class kesl_session_dispatch;

// 1 when all eleven were registered; 0 when any was refused (for instance
// already registered), the others staying registered.
int kesl_register_game_services(kesl_rpc_channel_interface& channel, kesl_session_dispatch& dispatch);
