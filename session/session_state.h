#pragma once
// Where the player is in the game, and how far a connection has come. The
// numbers are the ones the log lines and the test control's dump show.

// The session state: the server's "newcreate" and "logoff" events and the
// login event move it; every end of a connection returns it to not_logged_in.
enum class kesl_session_state : int {
  not_logged_in = 0,
  character_creation = 1,
  logged_in = 2,
  logged_off = 3,
};

// What a connection's socket reports while it is set up.
enum class kesl_connect_progress : int {
  failed = 1,          // could not connect, or authentication failed
  transport_up = 2,    // TCP and TLS are up
  authenticated = 4,   // the peer is who it says: the game can start
};

constexpr int kesl_state_number(kesl_session_state state) { return static_cast<int>(state); }
