#pragma once
// Keyed events from the server ("kvp" packets): the key, compared exactly,
// selects the handler; value and number are its arguments. Unknown keys and
// malformed values are logged and ignored, never a reason to disconnect.

#include "session/dispatch_context.h"

// The first word of a login value is the character's name; at most this long.
constexpr int kesl_login_name_max = 5999;

// `value` is null when the server sent none (an empty value).
void kesl_process_rx_kv_pair(kesl_session_context& context, const char* key, const char* value, int number);

// "login": the session is logged in (and, with a name, the character's
// configuration selected and the title set).
void kesl_process_login(kesl_session_context& context, const char* value);
