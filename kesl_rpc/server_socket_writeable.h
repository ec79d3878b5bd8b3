#pragma once
// A TCP socket that connects (or is handed an accepted connection), optionally
// under TLS, reads what arrives, writes queued buffers and closes in an
// orderly way. Derived classes say what to do with the bytes: read_data()
// takes input, next_outgoing_buffer() supplies output, check_failure() names
// a reason to drop the connection.
//
// Connection states: 0 idle or closed, 1 TCP connecting, 3 TLS connecting,
// 4 TLS accepting, 9 established. Every failure ends in a reason text; a
// connection that fails to start hears start_connection_failed() and is then
// closed. A socket reports its close once: the first close_delayed() or
// transport_failed() reaches do_delayed_close() / do_transport_failed_close();
// a later transport_failed() only brings the removal forward. When a read
// finds the end of the connection after data, the close is reported after
// that pass's process_received() has handed the data on, so a peer's last
// words arrive before its close.

#include <cstdint>

#include "kesl_rpc/socket_buffer.h"
#include "kesl_rpc/socket_registry.h"

class kesl_server_socket_writeable : public kesl_server_socket {
 public:
  enum connection_state_value : int {
    state_idle = 0,
    state_tcp_connecting = 1,
    state_tls_connecting = 3,
    state_tls_accepting = 4,
    state_established = 9,
  };
  static constexpr int connect_timeout_seconds = 10;
  static constexpr int delayed_close_seconds = 10;

  // With `tls`, the socket gets a session from the process TLS context
  // (init_ssl is run if it has not been).
  kesl_server_socket_writeable(int kind_flags, bool tls, kesl_socket_registry* registry = nullptr);
  ~kesl_server_socket_writeable() override;

  // Connects to a dotted IPv4 address. 1 when connected or in progress (the
  // outcome arrives as start_connection_success / start_connection_failed),
  // 0 when it cannot start; the socket is then closed and goes at the next pass.
  int start_connection(const char* dotted_address, int port);
  // Takes a connection accepted by a listener: TLS sockets start the TLS
  // accept (state 4), others are established at once. 1 on success.
  int start_accepted(kesl_network_socket accepted, const char* peer_address, int peer_port);

  // Ends the connection once queued output has gone (at most 10 s from now).
  void close_delayed(const char* reason);
  // Ends the connection now.
  void transport_failed(const char* reason);

  int connection_state() const { return state_; }
  bool is_established() const { return state_ == state_established; }
  bool is_tls() const { return tls_; }
  bool has_requeued_buffer() const { return requeued_ != nullptr; }
  // The network code of the last connect failure (no_error when none).
  int last_connect_error() const { return last_connect_error_; }
  int64_t blocks_read() const { return blocks_read_; }
  int64_t bytes_read() const { return bytes_read_; }
  int64_t blocks_written() const { return blocks_written_; }
  int64_t bytes_written() const { return bytes_written_; }

  // Latency figures (my latency, my average, peer latency, peer average);
  // all 0 and a 0 result when the socket measures none.
  virtual int get_latency(int* my_latency, int* my_average, int* peer_latency, int* peer_average) const;

  void read_fd() override;
  void process_pass() override;
  void write_fd() override;
  void write_exception() override { transport_failed("write select exception"); }

 protected:
  virtual void do_delayed_close(const char* reason);
  virtual void do_transport_failed_close(const char* reason);
  virtual void report_connection_accepted();
  virtual void start_connection_success();
  virtual void start_connection_failed(const char* reason);
  // A reason to drop the connection, or null while it is sound.
  virtual const char* check_failure() { return nullptr; }
  // The next buffer to send (owned by the caller from then on), or null.
  virtual kesl_socket_buffer* next_outgoing_buffer() { return nullptr; }
  // The connection is established and readable: take the input.
  virtual void read_data() {}
  // Per-pass work on an established (or closing) connection.
  virtual void process_received() {}
  // Keepalive result (failed, then the four latency figures).
  virtual void keepalive_status(bool, int, int, int, int) {}

  // Reads up to `size` bytes: the count, or 0 when nothing came or the
  // connection failed (the socket is then closing, or its close is held until
  // the data read before it has been processed).
  int read_raw(void* buffer, int size);
  // Whether the close has been reported to the derived class.
  bool close_reported() const { return close_reported_; }

 private:
  void make_ssl_capable();
  void connected();
  void start_ssl_connect();
  void check_connection();
  void ssl_try_connect();
  void ssl_try_accept();
  void fail_start(const char* reason);
  void requeue_outgoing_frame(kesl_socket_buffer* buffer);
  void mark_outqueue_empty();
  void discard_input();
  int read_raw_ssl(void* buffer, int size);
  int read_raw_plain(void* buffer, int size);
  // A failure met while reading an established connection: held while the
  // read pass runs, reported at once otherwise.
  void read_failed(const char* reason);
  void report_held_read_failure();

  bool tls_;
  int state_ = state_idle;
  bool accepted_ = false;
  bool was_established_ = false;
  bool tls_shut_down_ = false;
  int64_t connect_deadline_ = 0;
  char connect_address_[20] = "";
  int connect_port_ = 0;
  bool closing_ = false;         // a close notification is being delivered
  bool close_reported_ = false;  // the close has been delivered once
  bool reading_established_ = false;  // inside read_data() of an established connection
  bool read_failure_held_ = false;
  char held_read_failure_[96] = "";
  int last_connect_error_ = kesl_network_socket::no_error;
  kesl_socket_buffer* requeued_ = nullptr;
  int64_t blocks_read_ = 0;
  int64_t bytes_read_ = 0;
  int64_t blocks_written_ = 0;
  int64_t bytes_written_ = 0;
};
