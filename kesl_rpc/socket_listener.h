#pragma once
// A listening socket in the registry: each pass it accepts the connections
// that are waiting and hands each to a function, which typically makes a
// socket for it and calls start_accepted(). The client never listens; servers
// (the demo world, tests) do.

#include <functional>

#include "kesl_rpc/socket_registry.h"

class kesl_server_socket_listener : public kesl_server_socket {
 public:
  // Takes the accepted connection; a connection left in `accepted` is closed.
  using accept_function = std::function<void(kesl_network_socket& accepted, const char* peer_address, int peer_port)>;

  static constexpr int kind_listener = 0x20;
  static constexpr int max_accepts_per_pass = 32;

  explicit kesl_server_socket_listener(accept_function on_accept, kesl_socket_registry* registry = nullptr);

  // Binds to a dotted IPv4 address and port (0: any free port) and listens.
  // 1 on success; the failure is reported and the listener stays closed.
  int listen_on(const char* dotted_address, int port, int backlog = 16);
  // The port listened on, 0 before listen_on succeeded.
  int port() const { return port_; }
  // Stops listening; the listener goes at the next pass.
  void close() { schedule_close_now(); }
  int accepted_count() const { return accepted_count_; }

  const char* kind_name_for_logs() const override { return "listener"; }
  void read_fd() override;

 private:
  accept_function on_accept_;
  int port_ = 0;
  int accepted_count_ = 0;
};
