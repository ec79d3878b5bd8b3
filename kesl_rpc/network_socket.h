#pragma once
// One TCP socket handle (IPv4) and the network error codes every socket call
// reports. Calls return 0 or a count on success and a negative code on
// failure; name_of() gives the code's text for log lines and close reasons.
//
// The handle is owned: it closes when the object is destroyed or closed.
// Sends never raise SIGPIPE (MSG_NOSIGNAL, and the signal is ignored once
// by check_socket_stack_startup for the TLS library's own writes).

#include <cstdint>

class kesl_network_socket {
 public:
  enum error_code : int {
    unknown_error = -1,
    no_error = -2,
    uninitialized = -10,
    bad_argument = -11,
    bad_address = -12,
    out_of_descriptors = -13,
    no_buffer_space = -14,
    data_too_big = -15,
    address_in_use = -16,
    broken_pipe = -20,
    connection_reset = -21,
    host_down = -22,
    host_unreachable = -23,
    network_down = -24,
    network_unreachable = -25,
    network_reset = -26,
    would_block = -30,
    in_progress = -31,
    interrupted = -32,
    connection_refused = -40,
    timed_out = -41,
    already_done = -42,
    already_connected = -43,
    not_connected = -44,
  };

  kesl_network_socket() = default;
  explicit kesl_network_socket(int fd) : fd_(fd) {}
  ~kesl_network_socket() { close(); }
  kesl_network_socket(kesl_network_socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  kesl_network_socket& operator=(kesl_network_socket&& other) noexcept;
  kesl_network_socket(const kesl_network_socket&) = delete;
  kesl_network_socket& operator=(const kesl_network_socket&) = delete;

  // The text of a code ("unknown error" for any code not in the table).
  static const char* name_of(int code);
  // A system error number as a network code (0 gives no_error).
  static int from_errno(int system_error);
  // Codes after which the same call may simply be tried again.
  static bool is_try_again(int code);

  // A new IPv4 TCP socket; the code when none could be made (handle stays -1).
  int create_tcp();
  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Gives the handle up without closing it.
  int release();
  void close();

  int set_non_blocking();
  int set_no_delay();

  // Starts or re-checks a connect to a dotted IPv4 address. 0 when connected;
  // in_progress / already_done while a non-blocking connect runs;
  // already_connected once it has completed; another code on failure.
  int connect_ipv4(const char* dotted_address, int port);
  // Outcome of a non-blocking connect that has finished: the pending error
  // as a code (no_error when there is none). Reading it clears it.
  int take_pending_error();

  // Received bytes (0 when the peer closed) or a negative code.
  int receive(void* buffer, int size);
  // Bytes sent or a negative code.
  int send(const void* data, int size);

  // Binds to a dotted IPv4 address and port (0: any free port) and listens.
  int listen_ipv4(const char* dotted_address, int port, int backlog);
  // Takes one pending connection into `accepted`; 0 or a negative code.
  int accept(kesl_network_socket* accepted, uint32_t* peer_address, int* peer_port);
  // The locally bound port, or a negative code.
  int local_port() const;

 private:
  int fd_ = -1;
};

// Prepares the process for sockets once: SIGPIPE is ignored, so a write to a
// closed connection fails with broken_pipe instead of ending the process.
// Returns 1 on success.
int check_socket_stack_startup();

// "a.b.c.d" for an IPv4 address in network byte order.
void kesl_format_ipv4(uint32_t network_order_address, char* out, int capacity);
