#pragma once
// What the client commands need from the game connection. The main window
// hands the game session's connection to the command processor; a processor
// without one behaves as if no connection existed.

class kesl_connection_commands {
 public:
  virtual ~kesl_connection_commands() = default;
  virtual bool connected() const = 0;
  // Connects to the game server; port 0 means the default port.
  virtual bool connect(int port) = 0;
  virtual void disconnect(const char* reason) = 0;
  // My latency, my average, peer latency, peer average in milliseconds.
  // False when not connected.
  virtual bool latency_figures(int* mine, int* my_average, int* peer, int* peer_average) const = 0;
  // Sends the text as one command; false when it could not be queued.
  virtual bool send_command(const char* text) = 0;
};

// True when there is a connection (may be null) and it is connected.
bool kesl_is_connected(const kesl_connection_commands* connection);
// Sends through the connection; without a connected one it logs
// "Error in send_command(), no connection available?" and sends nothing.
bool kesl_send_command(kesl_connection_commands* connection, const char* text);
