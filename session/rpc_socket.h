#pragma once
// The game connection's socket: an RPC socket in the client role that
// reports its progress, its keepalive results and its one close to the
// game_connection holding it.
//
// Beyond the RPC socket it keeps the keepalive failure count (three failed
// keepalives in a row end the connection), a close reason to show on the
// disconnected screen, and a deadline for the whole set-up: a server that
// accepts the TCP connection but never completes TLS or the handshake is
// given up after setup_deadline seconds instead of holding the connection
// for ever.

#include <string>

#include "kesl_rpc/server_rpc_socket.h"

class game_connection;

class rpc_socket : public kesl_server_rpc_socket {
 public:
  static constexpr int keepalive_failure_limit = 3;
  static constexpr int default_setup_deadline_seconds = 30;
  static constexpr const char* setup_timeout_reason = "connection setup timed out";

  // `holder` hears everything; `client_key` is the client's own key (not
  // owned). A null registry means the process-wide one.
  rpc_socket(game_connection* holder, const kesl_rk* client_key, kesl_socket_registry* registry = nullptr);
  ~rpc_socket() override;

  // The holder lets go: nothing is reported any more.
  void detach() { holder_ = nullptr; }
  game_connection* holder() const { return holder_; }

  // The text the disconnected screen shows when this socket closes.
  void set_close_reason(const char* reason);
  const char* close_reason() const { return has_close_reason_ ? close_reason_.c_str() : nullptr; }

  int keepalive_failures() const { return keepalive_failures_; }
  void set_setup_deadline_seconds(int seconds) { setup_deadline_seconds_ = seconds; }
  // Whether the close has begun (the socket ignores keepalive results then).
  bool closing() const { return closing_; }
  // Whether the handshake's outcome has been heard.
  bool authentication_reported() const { return authentication_reported_; }
  // The player ends this connection: a close before authentication is then
  // no failure to connect.
  void mark_ended_by_player() { ended_by_player_ = true; }

  void tick_second() override;

 protected:
  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  // TCP and TLS are up. (A failed start reaches the holder as the
  // handshake's failed outcome, through the status callback.)
  void start_connection_success() override;
  void keepalive_status(bool failed, int my_latency, int my_average, int peer_latency, int peer_average) override;

 private:
  void authentication_status(const char* peer_name, const char* failure_reason);
  void report_close();

  game_connection* holder_;
  int keepalive_failures_ = 0;
  bool has_close_reason_ = false;
  std::string close_reason_;
  bool closing_ = false;
  bool authentication_reported_ = false;
  bool ended_by_player_ = false;
  int setup_seconds_ = 0;
  int setup_deadline_seconds_ = default_setup_deadline_seconds;
};
