/*
 * Wraps a POSIX descriptor as an owned IPv4 TCP socket and turns every failure into one of
 * kesl_network_socket's negative codes. A failing call reads errno through last_code, which
 * translates it with from_errno, and name_of turns a code back into text using the code_texts
 * table. Addresses are built by make_address, which both connect_ipv4 and listen_ipv4 use. A
 * non-blocking connect is started with connect_ipv4 and its result is read with
 * take_pending_error. check_socket_stack_startup ignores SIGPIPE once per process.
 */
#include "kesl_rpc/network_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/log.h"

namespace {

// Pairs a code with its log text. name_of searches the table linearly, so entry order does not
// matter, and unknown_error, which is not listed, falls through to "unknown error".
struct code_text {
  int code;
  const char* text;
};

constexpr code_text code_texts[] = {
    {kesl_network_socket::no_error, "no error"},
    {kesl_network_socket::uninitialized, "network socket subsystem uninitialized"},
    {kesl_network_socket::bad_argument, "bad function argument"},
    {kesl_network_socket::bad_address, "address/segmentation fault"},
    {kesl_network_socket::out_of_descriptors, "out of file descriptors"},
    {kesl_network_socket::no_buffer_space, "oom or buffer space"},
    {kesl_network_socket::data_too_big, "data too big for operation"},
    {kesl_network_socket::address_in_use, "address in use"},
    {kesl_network_socket::broken_pipe, "broken network pipe"},
    {kesl_network_socket::connection_reset, "connection aborted/reset"},
    {kesl_network_socket::host_down, "remote host down"},
    {kesl_network_socket::host_unreachable, "remote host unreachable"},
    {kesl_network_socket::network_down, "network down"},
    {kesl_network_socket::network_unreachable, "network unreachable"},
    {kesl_network_socket::network_reset, "network was reset"},
    {kesl_network_socket::would_block, "would block"},
    {kesl_network_socket::in_progress, "in progress"},
    {kesl_network_socket::interrupted, "interrupted"},
    {kesl_network_socket::connection_refused, "connection refused"},
    {kesl_network_socket::timed_out, "timeout"},
    {kesl_network_socket::already_done, "already done"},
    {kesl_network_socket::already_connected, "already is connected"},
    {kesl_network_socket::not_connected, "is not connected"},
};

// Must run straight after the failing system call, before anything else can overwrite errno.
int last_code() { return kesl_network_socket::from_errno(errno); }

bool make_address(const char* dotted_address, int port, sockaddr_in* address) {
  if (dotted_address == nullptr || port < 0 || port > 65535) return false;
  *address = sockaddr_in{};
  address->sin_family = AF_INET;
  address->sin_port = htons(static_cast<uint16_t>(port));
  return inet_pton(AF_INET, dotted_address, &address->sin_addr) == 1;
}

}  // namespace

// Closes this object's own handle before taking the other's, and sets the other to -1 so its
// destructor closes nothing. Self-assignment changes nothing.
kesl_network_socket& kesl_network_socket::operator=(kesl_network_socket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

const char* kesl_network_socket::name_of(int code) {
  for (const code_text& entry : code_texts)
    if (entry.code == code) return entry.text;
  return "unknown error";
}

// Several errno values fold into one code; for example, EPIPE and ESHUTDOWN both give broken_pipe.
// Anything not listed gives unknown_error.
int kesl_network_socket::from_errno(int system_error) {
  switch (system_error) {
    case 0: return no_error;
    case EBADF: case EINVAL: case ENOTSOCK: return bad_argument;
    case EFAULT: return bad_address;
    case EMFILE: case ENFILE: return out_of_descriptors;
    case ENOBUFS: case ENOMEM: return no_buffer_space;
    case EMSGSIZE: return data_too_big;
    case EADDRINUSE: return address_in_use;
    case EPIPE: case ESHUTDOWN: return broken_pipe;
    case ECONNABORTED: case ECONNRESET: return connection_reset;
    case EHOSTDOWN: return host_down;
    case EHOSTUNREACH: return host_unreachable;
    case ENETDOWN: return network_down;
    case ENETUNREACH: return network_unreachable;
    case ENETRESET: return network_reset;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN: return would_block;
    case EINPROGRESS: return in_progress;
    case EINTR: return interrupted;
    case ECONNREFUSED: return connection_refused;
    case ETIMEDOUT: return timed_out;
    case EALREADY: return already_done;
    case EISCONN: return already_connected;
    case ENOTCONN: return not_connected;
    default: return unknown_error;
  }
}

bool kesl_network_socket::is_try_again(int code) {
  // no_error counts as well, so a zero errno passed through from_errno also reads as "try again".
  return code == interrupted || code == in_progress || code == would_block || code == no_error;
}

int kesl_network_socket::create_tcp() {
  // Any handle already held is closed first. SOCK_CLOEXEC keeps the descriptor out of programs
  // started with exec.
  close();
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return last_code();
  fd_ = fd;
  return 0;
}

// The caller becomes responsible for closing the returned descriptor; this object then holds -1
// and closes nothing.
int kesl_network_socket::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void kesl_network_socket::close() {
  // A second call does nothing, since fd_ is already -1 after the first.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int kesl_network_socket::set_non_blocking() {
  // The existing status flags are read and kept; only O_NONBLOCK is added.
  int flags = ::fcntl(fd_, F_GETFL, 0);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) return last_code();
  return 0;
}

int kesl_network_socket::set_no_delay() {
  int on = 1;
  // TCP_NODELAY turns off Nagle's algorithm, so small frames go out without waiting to be
  // coalesced.
  if (::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) < 0) return last_code();
  return 0;
}

int kesl_network_socket::connect_ipv4(const char* dotted_address, int port) {
  sockaddr_in address;
  if (!make_address(dotted_address, port, &address)) return bad_argument;
  // 0 means the connect completed at once. On a non-blocking socket the usual first result is
  // EINPROGRESS, reported as in_progress.
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
  return last_code();
}

int kesl_network_socket::take_pending_error() {
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR reads and clears the socket's pending error; a stored 0 is returned as no_error, not
  // 0.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return last_code();
  return from_errno(error);
}

int kesl_network_socket::receive(void* buffer, int size) {
  // A negative size is refused before the cast to size_t would turn it into a huge length.
  if (size < 0) return bad_argument;
  ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(size), 0);
  if (n < 0) return last_code();
  return static_cast<int>(n);
}

int kesl_network_socket::send(const void* data, int size) {
  if (size < 0) return bad_argument;
  // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE, reported as broken_pipe, instead
  // of raising SIGPIPE.
  ssize_t n = ::send(fd_, data, static_cast<size_t>(size), MSG_NOSIGNAL);
  if (n < 0) return last_code();
  return static_cast<int>(n);
}

int kesl_network_socket::listen_ipv4(const char* dotted_address, int port, int backlog) {
  sockaddr_in address;
  if (!make_address(dotted_address, port, &address)) return bad_argument;
  int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) return last_code();
  if (::listen(fd_, backlog) < 0) return last_code();
  return 0;
}

int kesl_network_socket::accept(kesl_network_socket* accepted, uint32_t* peer_address, int* peer_port) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // accept4 sets close-on-exec in the same call as the accept.
  int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
  if (fd < 0) return last_code();
  *accepted = kesl_network_socket(fd);
  // The peer address stays in network byte order, which kesl_format_ipv4 expects; only the port is
  // converted to host order.
  if (peer_address) *peer_address = address.sin_addr.s_addr;
  if (peer_port) *peer_port = ntohs(address.sin_port);
  return 0;
}

// After listen_ipv4 with port 0, this reports the port the system chose.
int kesl_network_socket::local_port() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) < 0) return last_code();
  return ntohs(address.sin_port);
}

int check_socket_stack_startup() {
  static std::once_flag once;
  static int result = 1;
  // call_once runs the sigaction at most once, even when the first calls come concurrently; later
  // calls return the stored result.
  std::call_once(once, [] {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGPIPE, &ignore, nullptr) != 0) {
      library_code_notify("Error in check_socket_stack_startup(), unable to ignore SIGPIPE.", KESL_HARDFAIL,
                          KESL_MOD_SOCKET);
      result = 0;
    }
  });
  return result;
}

void kesl_format_ipv4(uint32_t network_order_address, char* out, int capacity) {
  if (out == nullptr || capacity <= 0) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&network_order_address);
  std::snprintf(out, static_cast<size_t>(capacity), "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
}
