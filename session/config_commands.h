#pragma once
// Configuration commands from the server ("automap enable", "exp_bar disable",
// "main_window flash", ...): the first word names the feature, the second the
// action, both compared without regard to case. Switches go through the
// configuration manager's setters, so they change the character's saved
// settings and the menu check marks exactly as the menu items do.

#include "session/dispatch_context.h"

void kesl_config_cmd_process(kesl_session_context& context, const char* command);
