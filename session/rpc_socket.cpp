#include "session/rpc_socket.h"

#include "core/log.h"
#include "session/connection.h"
#include "session/connection_texts.h"

rpc_socket::rpc_socket(game_connection* holder, const kesl_rk* client_key, kesl_socket_registry* registry)
    : kesl_server_rpc_socket(
          0, client_key, role_client,
          [](kesl_server_rpc_socket* socket, const char* peer_name, const char* failure_reason) {
            static_cast<rpc_socket*>(socket)->authentication_status(peer_name, failure_reason);
          },
          nullptr, registry),
      holder_(holder) {}

rpc_socket::~rpc_socket() = default;

void rpc_socket::set_close_reason(const char* reason) {
  has_close_reason_ = reason != nullptr;
  close_reason_ = reason ? reason : "";
}

void rpc_socket::authentication_status(const char* peer_name, const char* failure_reason) {
  authentication_reported_ = true;
  if (failure_reason) {
    kesl_log_at(1, "rpc_channel_connected_callback reported connect fail, reason '%s'\n", failure_reason);
    // The socket fails right after this; its close shows the disconnected screen.
    if (holder_) holder_->connection_status(kesl_connect_progress::failed);
    return;
  }
  kesl_log_at(1, "Client got server username '%s'\n", peer_name ? peer_name : "(null)");
  if (holder_) holder_->connection_status(kesl_connect_progress::authenticated);
  if (holder_) holder_->register_game_services(this);
}

void rpc_socket::start_connection_success() {
  kesl_server_rpc_socket::start_connection_success();
  if (holder_) holder_->connection_status(kesl_connect_progress::transport_up);
}

void rpc_socket::tick_second() {
  kesl_server_rpc_socket::tick_second();
  if (closing_ || authentication_reported_) return;
  if (++setup_seconds_ < setup_deadline_seconds_) return;
  // Whatever stage it is stuck in (TCP, TLS, negotiation, handshake), the
  // connection ends with a reason the player can understand.
  set_close_reason(kesl_text_setup_timeout);
  start_connection_failed(setup_timeout_reason);
  transport_failed(setup_timeout_reason);
}

void rpc_socket::keepalive_status(bool failed, int my_latency, int my_average, int peer_latency, int peer_average) {
  // Closing a connection expires its pending keepalive; that is no network lag.
  if (closing_ || is_closing()) return;
  if (!failed) {
    keepalive_failures_ = 0;
    if (holder_) holder_->latency_update(my_latency, my_average, peer_latency, peer_average);
    return;
  }
  ++keepalive_failures_;
  if (keepalive_failures_ < keepalive_failure_limit) {
    if (holder_) holder_->show_network_message(kesl_text_network_lag);
    return;
  }
  set_close_reason(kesl_text_keepalive_timeout);
  transport_failed("rpc keepalive timeout");
}

void rpc_socket::do_delayed_close(const char* reason) {
  kesl_socket_debug_line("rpc_socket::do_delayed_close() - do_delayed_close on rpc socket");
  closing_ = true;
  kesl_server_rpc_socket::do_delayed_close(reason);
  report_close();
}

void rpc_socket::do_transport_failed_close(const char* reason) {
  kesl_socket_debug_line("rpc_socket::do_transport_failed_close() - do_failed_transport_close on rpc socket");
  closing_ = true;
  kesl_server_rpc_socket::do_transport_failed_close(reason);
  report_close();
}

void rpc_socket::report_close() {
  // A server that hangs up during TLS or the handshake (one refusing our key
  // does) has failed the connection as surely as one that says so.
  if (!authentication_reported_ && !ended_by_player_) {
    authentication_reported_ = true;
    if (holder_) holder_->connection_status(kesl_connect_progress::failed);
  }
  std::string reason = close_reason_;
  bool has_reason = has_close_reason_;
  set_close_reason(nullptr);
  if (holder_) holder_->socket_disconnect(has_reason ? reason.c_str() : nullptr);
}
