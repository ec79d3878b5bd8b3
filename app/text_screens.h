#pragma once
// The screens the client commands write into the main display: the command
// list, the keyboard list, the version screen, the history list, the
// colour-flash syntax and the latency report. The client colours its own
// text through SGR values on the main display.

struct kesl_command_ports;
class kesl_session_text_display;
class kesl_connection_commands;

inline constexpr const char* kesl_client_version_text = "1.102-w32-rc1";

// Bold off, yellow, white: the display ends in plain white.
void kesl_reset_colors(kesl_session_text_display& display);
void kesl_bright_yellow(kesl_session_text_display& display);
void kesl_bright_white(kesl_session_text_display& display);
void kesl_plain_white(kesl_session_text_display& display);

void kesl_show_command_list(const kesl_command_ports& ports);
// Also behind the menu item "&Keyboard Shortcuts".
void kesl_show_keyboard_list(const kesl_command_ports& ports);
// Also behind "&About". Asks the server for its version when logged in.
void kesl_show_version_screen(const kesl_command_ports& ports, kesl_connection_commands* connection);
void kesl_show_history_list(const kesl_command_ports& ports);
void kesl_show_colorflash_syntax(const kesl_command_ports& ports);
void kesl_show_lag_report(const kesl_command_ports& ports, kesl_connection_commands* connection);
// Behind "&Basic Commands" and "&More Commands" when the game's help cannot
// be asked for: not connected, or connected but not yet logged in.
void kesl_show_help_unavailable(const kesl_command_ports& ports, bool connected);
