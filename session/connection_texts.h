#pragma once
// The texts a game connection writes into the main display: progress while
// connecting, network warnings, the latency report, and the one
// "disconnected" screen that every end of a connection shows.

class kesl_connection_owner;

// Reasons and messages shown on the screens below.
inline constexpr const char* kesl_text_connection_closed = "Connection to server closed.\n";
inline constexpr const char* kesl_text_lookup_failed = "Unable to look up address for game server.";
inline constexpr const char* kesl_text_keepalive_timeout = "Network connection timed out.";
inline constexpr const char* kesl_text_network_lag = "Warning - network lag, unable contact server.  Retrying.";
// A server that accepted the connection but never finished setting it up.
inline constexpr const char* kesl_text_setup_timeout = "The server did not complete the connection in time.";
// The client's own key could not be loaded (the log says why).
inline constexpr const char* kesl_text_no_client_key = "Unable to load the client key; see the debug log.";
// Followed by the port given: "Invalid port 70000; ports run from 1 to 65535."
inline constexpr const char* kesl_text_invalid_port_format = "Invalid port %d; ports run from 1 to 65535.";

// "Connecting to server..." at the end of the main display.
void kesl_write_connecting(kesl_connection_owner& owner);

// A network message: "\n", "\n", the text, "\n" at the end of the display.
void kesl_show_network_message(kesl_connection_owner& owner, const char* text);

// The two lines written when a connection could not be made or authenticated.
void kesl_write_connect_failed(kesl_connection_owner& owner);

// The disconnected screen: the input line, session state, title and game
// widgets return to their disconnected forms, hidden input is switched off,
// and the display shows the reason and how to connect again.
void kesl_show_disconnected_screen(kesl_connection_owner& owner, const char* reason);

// The //lag report. `figures` (my latency, my average, peer latency, peer
// average) is null when no figures are available yet.
void kesl_write_lag_report(kesl_connection_owner& owner, bool connected, const int* figures);

// The menu's answers when there is nothing to connect or disconnect.
void kesl_write_already_connected(kesl_connection_owner& owner);
void kesl_write_not_connected(kesl_connection_owner& owner);
