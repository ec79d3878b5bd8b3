#pragma once
// The game connection as the client commands see it: connect, disconnect,
// latency figures and sending. Register one with kesl_set_connection_commands
// once the window holds its game_connection.

#include "app/connection_commands.h"

class game_connection;

class kesl_game_connection_commands : public kesl_connection_commands {
 public:
  explicit kesl_game_connection_commands(game_connection& connection) : connection_(connection) {}

  // A connection exists from the moment its socket is started.
  bool connected() const override;
  bool connect(int port) override;
  void disconnect(const char* reason) override;
  bool latency_figures(int* mine, int* my_average, int* peer, int* peer_average) const override;
  bool send_command(const char* text) override;

 private:
  game_connection& connection_;
};
