#pragma once
// A client-side TCP connection over IPv4, optionally wrapped in TLS, for
// blocking-style callers on background threads. The handle is non-blocking;
// every call waits with poll() for at most the time it is given, so a silent
// peer costs a bounded wait and nothing more.
//
// Unlike the game connection, whose peer is established by the authenticated
// channel inside TLS, nothing else vouches for the peer of this socket: with
// TLS on it uses a client context of its own that verifies the server's
// certificate against the system trust store (plus any certificates named
// trusted here), sends the peer name as SNI and checks it against the
// certificate. The process-wide context of init_ssl is not touched.

#include <cstdint>
#include <string>

#include "kesl_rpc/network_socket.h"

struct ssl_st;
struct ssl_ctx_st;

class kesl_tcp_socket {
 public:
  enum state_code : int { unconnected = 1, connecting = 2, ssl_handshake = 4, connected = 8 };

  kesl_tcp_socket();
  ~kesl_tcp_socket();
  kesl_tcp_socket(const kesl_tcp_socket&) = delete;
  kesl_tcp_socket& operator=(const kesl_tcp_socket&) = delete;

  // Allowed only while unconnected.
  bool enable_ssl();
  bool disable_ssl();
  // The name the server's certificate must carry (also sent as SNI). Without
  // one, only the certificate chain is checked.
  void set_ssl_peer_name(const char* host);
  // Certificates (PEM) trusted in addition to the system store.
  void add_ssl_trusted_certificate(const std::string& pem);

  // 1 when connected (and, with TLS, after a verified handshake); -1 on
  // failure with last_error() set. A negative timeout waits without limit.
  int nonblocking_connect(uint32_t address_network_order, int port, int timeout_ms);
  // Advances a pending connect without waiting; returns the state.
  int poll_state();
  // Bytes read; 0 when nothing arrived in time; -1 when closed or broken
  // (last_error() 0 after an orderly close by the peer).
  int read(void* buffer, int size, int timeout_ms);
  // Bytes written; 0 when the socket did not become writable in time; -1 when broken.
  int write(const void* data, int length, int timeout_ms);
  void close();

  int state() const { return state_; }
  int last_error() const { return last_error_; }
  bool ssl_wanted() const { return ssl_wanted_; }

 private:
  // 1 ready (events in *revents), 0 time out, or a negative network code.
  int wait_for(short events, int timeout_ms, short* revents);
  int finish_tcp_connect();
  int ssl_try_connect();
  int ssl_retry_connect();
  int ssl_handshake_until(int64_t deadline_ms);
  bool make_client_context();
  void report_ssl_error(const char* text, unsigned flags);
  int receive_step(void* buffer, int size);
  int orderly_close();
  int fail_with(int code);
  void free_ssl();

  kesl_network_socket socket_;
  ssl_st* ssl_ = nullptr;
  ssl_ctx_st* client_context_ = nullptr;
  std::string peer_name_;
  std::string trusted_pem_;
  uint32_t peer_address_ = 0;
  int peer_port_ = 0;
  int state_ = unconnected;
  bool ssl_wanted_ = false;
  int last_error_ = 0;
};
