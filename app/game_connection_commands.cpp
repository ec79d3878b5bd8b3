#include "app/game_connection_commands.h"

#include "session/connection.h"

// "Connected" is an established connection: while one is still being set up,
// typed text is read as the disconnected-mode words ("connect", "quit").
bool kesl_game_connection_commands::connected() const { return connection_.is_connected(); }

bool kesl_game_connection_commands::connect(int port) { return connection_.connect(port); }

void kesl_game_connection_commands::disconnect(const char* reason) { connection_.disconnect(reason); }

bool kesl_game_connection_commands::latency_figures(int* mine, int* my_average, int* peer, int* peer_average) const {
  return connection_.latency_figures(mine, my_average, peer, peer_average);
}

bool kesl_game_connection_commands::send_command(const char* text) { return connection_.send_command(text); }
