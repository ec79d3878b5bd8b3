#pragma once
// The status display's values from the server: point bars, the opponent,
// experience and status icons. Each stores into the session's status values and
// repaints only when something it shows changed.

#include <cstddef>

#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "session/dispatch_context.h"

void kesl_update_hp_bars(kesl_session_context& context, const tessel_rpc::hpbar_data& bars);
void kesl_update_enemy(kesl_session_context& context, const tessel_rpc::enemy_hp_data& enemy);
// No opponent: an empty enemy name, or the end of combat.
void kesl_clear_enemy(kesl_session_context& context);
// Up to eight blank-separated integers; missing ones become 0; sorted largest first.
void kesl_update_experience(kesl_session_context& context, const char* data);
void kesl_update_icons(kesl_session_context& context, const tessel_rpc::icon_bar_data& icons);
