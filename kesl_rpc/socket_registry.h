#pragma once
// Every live socket of the transport, and the passes that drive them without
// threads. A socket registers itself when it is made; the registry owns it
// from then on and destroys it once its close time has come and nothing
// holds a reference to it any more.
//
// One main-loop pass calls, in this order: read_all (one poll with a zero
// time-out, then each readable socket reads), process_input_all (finish
// connects, run received data up the stack), once_a_second_all (only when a
// new second began), write_all (each writable socket sends what is queued,
// then the destruct chain runs). Nothing here blocks, and everything runs on
// the one thread that drives the passes.

#include <cstdint>

#include "kesl_rpc/main_loop_sockets.h"
#include "kesl_rpc/network_socket.h"

struct ssl_st;
class kesl_socket_registry;

// The base of every socket.
class kesl_server_socket {
 public:
  // Registers in `registry` (null: the process-wide one), newest first.
  explicit kesl_server_socket(int kind_flags, kesl_socket_registry* registry = nullptr);
  // Only the registry destroys sockets; frees the TLS session and closes the handle.
  virtual ~kesl_server_socket();
  kesl_server_socket(const kesl_server_socket&) = delete;
  kesl_server_socket& operator=(const kesl_server_socket&) = delete;

  // Names for log lines; null when there is none.
  virtual const char* peer_name_for_logs() const { return nullptr; }
  virtual const char* kind_name_for_logs() const { return nullptr; }
  // The socket is readable (or its TLS session holds buffered bytes).
  virtual void read_fd() {}
  // This pass's read stopped at the most a pass may read, so more may wait.
  // Cleared as each read pass begins, so a socket that reads nothing more
  // asks for no further passes.
  bool read_stopped_at_bound() const { return read_at_bound_; }
  // Once per pass, after reading.
  virtual void process_pass() {}
  // Once per new second, unless the socket is closing.
  virtual void tick_second() {}
  // Text output for sockets that carry text; others ignore it.
  virtual void write_text(const char* text);
  // The socket is writable.
  virtual void write_fd() {}
  // The poll reported an exception condition on the socket.
  virtual void write_exception() { schedule_close_now(); }

  int kind_flags() const { return kind_flags_; }
  const char* peer_address_text() const { return peer_address_; }
  int accept_port() const { return accept_port_; }
  // Seconds at which the socket is removed; 0 while open.
  int64_t close_time() const { return close_time_; }
  bool is_closing() const { return close_time_ != 0; }
  bool has_handle() const { return handle_.valid(); }
  const kesl_network_socket& handle() const { return handle_; }
  ssl_st* ssl() const { return ssl_; }
  kesl_socket_registry& registry() const { return *registry_; }

  // While the count is above 0 the socket is not destroyed; a holder that
  // keeps a pointer across passes takes a reference (see kesl_server_socket_ref).
  void add_reference() { ++reference_count_; }
  void release_reference() { --reference_count_; }
  int reference_count() const { return reference_count_; }

 protected:
  // Sets the close time unless an earlier one is set.
  void schedule_close(int64_t when);
  void schedule_close_now();
  void clear_close_time() { close_time_ = 0; }
  void set_peer_address_text(const char* text);
  void set_accept_port(int port) { accept_port_ = port; }
  void set_read_stopped_at_bound(bool on) { read_at_bound_ = on; }
  // Frees the TLS session and closes the handle.
  void release_connection();

  kesl_network_socket handle_;
  ssl_st* ssl_ = nullptr;

 private:
  bool read_at_bound_ = false;
  friend class kesl_socket_registry;

  kesl_server_socket* next_ = nullptr;
  kesl_socket_registry* registry_;
  int kind_flags_;
  char peer_address_[20] = "";
  int64_t close_time_ = 0;
  int accept_port_ = 0;
  int reference_count_ = 0;
  bool listed_ = false;
  short poll_events_ = 0;  // what the last poll of this pass reported
};

// A counted hold on a socket: the socket stays a valid object (though it may
// be closed) for as long as a holder exists.
class kesl_server_socket_ref {
 public:
  kesl_server_socket_ref() = default;
  explicit kesl_server_socket_ref(kesl_server_socket* socket) : socket_(socket) {
    if (socket_) socket_->add_reference();
  }
  ~kesl_server_socket_ref() { reset(); }
  kesl_server_socket_ref(const kesl_server_socket_ref&) = delete;
  kesl_server_socket_ref& operator=(const kesl_server_socket_ref&) = delete;
  void reset(kesl_server_socket* socket = nullptr) {
    if (socket) socket->add_reference();
    if (socket_) socket_->release_reference();
    socket_ = socket;
  }
  kesl_server_socket* get() const { return socket_; }
  explicit operator bool() const { return socket_ != nullptr; }

 private:
  kesl_server_socket* socket_ = nullptr;
};

class kesl_socket_registry : public kesl_main_loop_sockets {
 public:
  kesl_socket_registry();
  // Destroys every socket still registered or waiting in the destruct chain.
  ~kesl_socket_registry() override;
  kesl_socket_registry(const kesl_socket_registry&) = delete;
  kesl_socket_registry& operator=(const kesl_socket_registry&) = delete;

  // The registry that sockets join by default; kept until exit.
  static kesl_socket_registry& process();

  void read_all() override;
  void process_input_all() override;
  void once_a_second_all() override;
  void write_all() override;
  bool more_input_waiting() override;
  // The four passes in main-loop order, with the once-a-second step taken
  // when the clock has entered a new second; for processes without a main loop.
  void run_pass();

  int socket_count() const { return count_; }
  bool is_listed(const kesl_server_socket* socket) const;
  int destruct_chain_length() const;

  // The clocks as the last read pass saw them.
  int64_t now_seconds() const { return now_seconds_; }
  int64_t now_us() const { return now_us_; }
  void refresh_clock();

 private:
  friend class kesl_server_socket;

  void add(kesl_server_socket* socket);
  void unlink(kesl_server_socket* socket);
  void destroy(kesl_server_socket* socket);
  void destroy_socket_already_removed(kesl_server_socket* socket);
  void run_destruct_chain();
  // Polls every socket with a handle; false when the poll failed.
  bool poll_sockets(short wanted, const char* failure_text);

  kesl_server_socket* head_ = nullptr;
  int count_ = 0;
  kesl_server_socket* destruct_chain_ = nullptr;
  bool destruction_permitted_ = false;
  int64_t now_seconds_ = 0;
  int64_t now_us_ = 0;
  int64_t last_second_ = 0;
};

// Socket debugging: lifecycle lines (sockets added, connects, closes) and
// the destruct bookkeeping. Off by default.
void kesl_set_socket_debugging(bool lifecycle, bool destruct_chain);
bool kesl_socket_debugging();
bool kesl_socket_destruct_debugging();
// Writes a lifecycle line when socket debugging is on (server text goes
// through "%s" only).
void kesl_socket_debug_line(const char* text);

// What the main-loop pass is doing, for diagnostics ("read sockets", ...).
const char* kesl_server_phase();
void kesl_set_server_phase(const char* phase);
