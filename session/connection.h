#pragma once
// The client's one connection to the game server. game_connection holds at
// most one rpc_socket: it looks the server up, starts the socket, turns its
// progress into the main window's status texts, announces the client's
// version once authenticated, sends the player's commands, and turns every
// way a connection ends into one "disconnected" screen. The window's side of
// all this goes through a kesl_connection_owner.
//
// Everything runs on the GUI thread (the registry's passes call back into
// it); only the host-name cache's refresh runs elsewhere.

#include <functional>
#include <string>

#include "kesl_rpc/socket_registry.h"
#include "session/default_hosts.h"
#include "session/session_state.h"

class kesl_connection_owner;
class kesl_host_cache;
class kesl_rk;
class rpc_socket;

class game_connection {
 public:
  static constexpr int default_port = kesl_default_game_port;
  // Longest command sent; the line feed makes one more character.
  static constexpr int max_command_length = 5998;

  // The client's own key; null when it cannot be loaded.
  using key_source = std::function<const kesl_rk*()>;
  // The installation identifier sent in the version report.
  using uuid_source = std::function<std::string()>;

  // `owner` outlives the connection. Null cache: the process-wide one; null
  // registry: the process-wide one.
  explicit game_connection(kesl_connection_owner* owner, kesl_host_cache* cache = nullptr,
                           kesl_socket_registry* registry = nullptr);
  // Ends a held connection quietly.
  ~game_connection();
  game_connection(const game_connection&) = delete;
  game_connection& operator=(const game_connection&) = delete;

  // The server that connect() uses: host and the port taken when none is
  // given (the built-in host and port until changed).
  void set_server(const char* host, int port);
  const std::string& server_host() const { return server_host_; }
  int server_port() const { return server_port_; }

  // Test seams and settings.
  void set_key_source(key_source source) { key_source_ = std::move(source); }
  void set_uuid_source(uuid_source source) { uuid_source_ = std::move(source); }
  void set_setup_deadline_seconds(int seconds) { setup_deadline_seconds_ = seconds; }

  // --- the connection ------------------------------------------------------
  // Looks the host up and starts a socket to it. False when a socket is
  // already held, the port is not 1 to 65535, the host cannot be looked up,
  // the client key cannot be loaded or the socket cannot start; then
  // `failure_reason` (if given) holds the text for the disconnected screen
  // and no socket is held.
  bool start_rpc_connect(const char* host, int port, std::string* failure_reason = nullptr);
  // A socket exists and TCP and TLS are up.
  bool is_connected() const;
  // A socket exists, whatever its stage.
  bool has_socket() const { return socket_ != nullptr; }
  rpc_socket* socket() const { return socket_; }

  // One command line as one "text_block" packet: the text (cut to 5,998
  // characters) and a line feed. False, with a log line, without a socket.
  bool send_command(const char* text);
  // Ends the held connection (after its queued output when established). A
  // reason replaces the "Connection to server closed." of the screen.
  void close_connection(const char* reason = nullptr);
  // The socket closed: the disconnected screen, then the socket is forgotten.
  void socket_disconnect(const char* reason);
  // "\n", "\n", the text, "\n" at the end of the main display.
  void show_network_message(const char* text);
  // My latency, my average, peer latency, peer average; false unless
  // connected. Any pointer may be null.
  bool latency_figures(int* my_latency, int* my_average, int* peer_latency, int* peer_average) const;
  // Progress of the held socket.
  void connection_status(kesl_connect_progress code) { socket_update_start_connection_status(code); }
  // A keepalive answered: the ping display shows my latency.
  void latency_update(int my_latency, int my_average, int peer_latency, int peer_average);
  // The version report on the held socket; false without one.
  bool send_version_info();
  // The socket authenticated: the game's packet services are registered.
  void register_game_services(rpc_socket* socket);

  // --- the main window's connection operations ------------------------------
  // Connects to the chosen server on `port`, or on the chosen port when
  // `port` is 0 or less. True when the connection started.
  bool connect(int port);
  // Ends the connection at whatever stage it is; without one, shows the
  // disconnected screen with the reason.
  void disconnect(const char* reason);
  // The menu's "&Connect" and "&Disconnect".
  void menu_connect();
  void verify_disconnect();
  // The //lag report.
  void lag_report();
  void socket_update_start_connection_status(kesl_connect_progress code);

 private:
  void forget_socket();

  kesl_connection_owner* owner_;
  kesl_host_cache* cache_;
  kesl_socket_registry* registry_;
  std::string server_host_;
  int server_port_ = default_port;
  key_source key_source_;
  uuid_source uuid_source_;
  int setup_deadline_seconds_;
  rpc_socket* socket_ = nullptr;
  kesl_server_socket_ref socket_hold_;
};
