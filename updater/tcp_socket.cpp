/*
 * Drives a client TCP connection through the unconnected, connecting, ssl_handshake and connected
 * states, with every wait done by poll on a non-blocking handle. nonblocking_connect starts the
 * TCP connect, waits for writability and reads the pending error, then either marks the socket
 * connected or builds an SSL object and runs the handshake until the same deadline; poll_state
 * advances the same steps without waiting. read and write move bytes through SSL when an SSL
 * object exists, else through the plain socket. Failures go through fail_with, which records the
 * code and closes; the client context survives closes.
 */
#include "updater/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/log.h"
#include "core/string_buffer.h"
#include "kesl_rpc/ssl_init.h"

namespace {

// Uses the steady clock so deadlines are not moved by changes to the wall clock.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void notify(const char* text, unsigned flags) { library_code_notify(text, flags, KESL_MOD_SOCKET); }

// The TLS library's queued error texts, or a verification failure, in the
// "%s - err code %d." form.
void report_library_error(ssl_st* ssl, int code) {
  string_buffer errors(1000);
  kesl_ssl_append_errors(errors);
  // The verify result is read only when an SSL object exists, so a certificate rejection names its
  // X509 reason, joined to any queued library texts by "; ".
  if (ssl != nullptr && SSL_get_verify_result(ssl) != X509_V_OK) {
    if (errors.length() > 0) errors.append("; ");
    errors.append(X509_verify_cert_error_string(SSL_get_verify_result(ssl)));
  }
  library_code_notifyf(KESL_INFO, KESL_MOD_SOCKET, "%s - err code %d.", errors.c_str(), code);
}

// Accepts dotted IPv4 or textual IPv6; 16 bytes holds the binary form of either. Decides whether
// the peer name is checked as an address or as a host name.
bool is_ip_literal(const std::string& host) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

kesl_tcp_socket::kesl_tcp_socket() = default;

// A socket still open here is reported as a soft failure but closed anyway; the client context
// outlives every connection and is freed only here.
kesl_tcp_socket::~kesl_tcp_socket() {
  if (socket_.valid()) {
    notify("Error in ~kesl_tcp_socket(), socket not closed.", KESL_SOFTFAIL);
    socket_.close();
  }
  free_ssl();
  if (client_context_ != nullptr) SSL_CTX_free(client_context_);
}

bool kesl_tcp_socket::enable_ssl() {
  if (state_ != unconnected) {
    notify("Error in kesl_tcp_socket::enable_ssl(), socket not in unconnected state.", KESL_SOFTFAIL);
    return false;
  }
  // A second enable is reported but still succeeds; the flag simply stays true.
  if (ssl_wanted_) notify("Error in kesl_server_socket_writeable::make_ssl_capable(), socket already SSL enabled.",
                          KESL_SOFTFAIL);
  ssl_wanted_ = true;
  return true;
}

bool kesl_tcp_socket::disable_ssl() {
  if (state_ != unconnected) {
    notify("Error in kesl_tcp_socket::disable_ssl(), socket not in unconnected state.", KESL_SOFTFAIL);
    return false;
  }
  ssl_wanted_ = false;
  free_ssl();
  return true;
}

void kesl_tcp_socket::set_ssl_peer_name(const char* host) { peer_name_ = host ? host : ""; }

// Certificates accumulate: each call appends PEM text, and the whole text is parsed again when the
// context is next built.
void kesl_tcp_socket::add_ssl_trusted_certificate(const std::string& pem) {
  trusted_pem_ += pem;
  if (client_context_ != nullptr) {  // rebuilt with the new trust on the next connect
    SSL_CTX_free(client_context_);
    client_context_ = nullptr;
  }
}

void kesl_tcp_socket::free_ssl() {
  if (ssl_ != nullptr) SSL_free(ssl_);
  ssl_ = nullptr;
}

void kesl_tcp_socket::close() {
  socket_.close();
  free_ssl();
  state_ = unconnected;
}

// Returns -1 so callers can return its result directly; last_error_ is set before close, which
// resets only the handle, the SSL object and state_.
int kesl_tcp_socket::fail_with(int code) {
  last_error_ = code;
  close();
  return -1;
}

// The deadline is fixed once, so a retry after EINTR waits only the remainder: timeout 500,
// interrupted after 200 ms, the next poll waits 300. A negative timeout passes -1 to poll, which
// waits without limit.
int kesl_tcp_socket::wait_for(short events, int timeout_ms, short* revents) {
  const int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  for (;;) {
    pollfd entry{socket_.fd(), events, 0};
    int wait = -1;
    if (deadline >= 0) {
      const int64_t left = deadline - now_ms();
      // Once the deadline has passed the wait is 0, so poll only checks and a timeout returns 0.
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    const int n = ::poll(&entry, 1, wait);
    if (n > 0) {
      *revents = entry.revents;
      return 1;
    }
    if (n == 0) return 0;
    // Other poll failures are translated to the network layer's negative codes.
    if (errno != EINTR) return kesl_network_socket::from_errno(errno);
    // Interrupted: wait again for the time that is left.
  }
}

int kesl_tcp_socket::nonblocking_connect(uint32_t address_network_order, int port, int timeout_ms) {
  // A connect already under way or finished is refused without touching the socket or the state.
  if (state_ == connecting || state_ == ssl_handshake) {
    last_error_ = kesl_network_socket::in_progress;
    return -1;
  }
  if (state_ == connected) {
    last_error_ = kesl_network_socket::already_connected;
    return -1;
  }
  // A handle left open in the unconnected state is reported and closed, so each connect starts on
  // a fresh socket.
  if (socket_.valid()) {
    notify("Error in kesl_tcp_socket::start_nonblocking_connect(), socket not closed.", KESL_SOFTFAIL);
    close();
  }
  check_socket_stack_startup();
  if (socket_.create_tcp() != 0) {
    notify("Error in kesl_tcp_socket::start_nonblocking_connect(), unable to create new socket?", KESL_HARDFAIL);
    last_error_ = kesl_network_socket::out_of_descriptors;
    return -1;
  }
  // The deadline is fixed before the TCP connect so the TCP wait and the TLS handshake share one
  // budget: with a timeout of 3000 and a TCP connect that takes 1000 ms, the handshake gets about
  // 2000.
  const int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  state_ = connecting;
  peer_address_ = address_network_order;
  peer_port_ = port;
  char dotted[20];
  // connect_ipv4 takes the dotted text; 20 bytes holds the longest form, 15 characters plus the
  // terminator.
  kesl_format_ipv4(address_network_order, dotted, sizeof dotted);
  int code = socket_.set_non_blocking();
  if (code == 0) code = socket_.connect_ipv4(dotted, port);

  bool wait = true;
  // An immediate success skips the wait; a try-again or already_done code means the connect is
  // under way, and any other code closes the socket and returns -1.
  if (code == 0 || code == kesl_network_socket::already_connected) {
    wait = false;
  } else if (!kesl_network_socket::is_try_again(code) && code != kesl_network_socket::already_done) {
    return fail_with(code);
  }
  if (wait) {
    short revents = 0;
    const int left = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - now_ms()));
    const int waited = wait_for(POLLOUT, left, &revents);
    // A timeout closes the socket, so the caller sees -1 with last_error() timed_out.
    if (waited == 0) return fail_with(kesl_network_socket::timed_out);
    if (waited < 0 && !kesl_network_socket::is_try_again(waited)) return fail_with(waited);
    // Linux reports a refused or failed connect as writable: the outcome is
    // the socket's pending error.
    const int outcome = finish_tcp_connect();
    if (outcome < 0) return -1;
  }
  // Returns 1 without TLS (the state is already connected) and -1 when setting up TLS fails; 0
  // means the first handshake step needs the socket again, so the handshake goes on under the
  // deadline.
  const int tls = ssl_try_connect();
  if (tls != 0) return tls;
  return ssl_handshake_until(deadline);
}

// Returns 1 when the socket reports no pending error; otherwise records that error, closes and
// returns -1.
int kesl_tcp_socket::finish_tcp_connect() {
  const int pending = socket_.take_pending_error();
  if (pending != kesl_network_socket::no_error) return fail_with(pending);
  return 1;
}

// Uses a zero timeout and never blocks: a TCP connect still under way leaves the state at
// connecting. Once TCP completes, the TLS setup and first handshake step run here, and each later
// call in ssl_handshake runs one more SSL_connect. A failure shows as unconnected with
// last_error() set.
int kesl_tcp_socket::poll_state() {
  if (state_ == connecting) {
    short revents = 0;
    const int waited = wait_for(POLLOUT, 0, &revents);
    if (waited > 0) {
      // With TLS the handshake starts here; later polls advance it.
      if (finish_tcp_connect() > 0) ssl_try_connect();
    } else if (waited < 0 && !kesl_network_socket::is_try_again(waited)) {
      fail_with(waited);
    }
  } else if (state_ == ssl_handshake) {
    ssl_retry_connect();
  }
  return state_;
}

// Built once per socket and reused by later connects until add_ssl_trusted_certificate drops it.
// Trust is the default verify paths plus every certificate in trusted_pem_; when the cipher list
// is refused, or PEM text was given but none of it was added, the context is freed and false
// returned, so ssl_try_connect fails rather than connect with less trust than was set.
bool kesl_tcp_socket::make_client_context() {
  if (client_context_ != nullptr) return true;
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) return false;
  bool ok = SSL_CTX_set_cipher_list(context, kesl_ssl_cipher_list) == 1;
  // A missing system store leaves only the named certificates trusted.
  SSL_CTX_set_default_verify_paths(context);
  if (ok && !trusted_pem_.empty()) {
    BIO* bio = BIO_new_mem_buf(trusted_pem_.data(), static_cast<int>(trusted_pem_.size()));
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    int added = 0;
    // PEM_read_bio_X509 returns null at the end of the text or on an error, which ends the loop; a
    // failed BIO allocation reads as no certificates.
    while (X509* certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr) {
      if (X509_STORE_add_cert(store, certificate) == 1) ++added;
      X509_free(certificate);
    }
    BIO_free(bio);
    ERR_clear_error();  // the end of the text reads as an error
    ok = added > 0;
  }
  // With SSL_VERIFY_PEER and no callback, a chain that does not verify fails the handshake, and
  // the reason stays readable through SSL_get_verify_result.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  // Partial writes let SSL_write return fewer bytes than asked, which write() passes on as its
  // count; the moving buffer lets a retry after WANT_WRITE pass a different pointer holding the
  // same bytes.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // A peer that drops the connection without a TLS close is treated like a
  // plain close; the HTTP layer decides whether the message was whole.
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  if (!ok) {
    SSL_CTX_free(context);
    return false;
  }
  client_context_ = context;
  return true;
}

void kesl_tcp_socket::report_ssl_error(const char* text, unsigned flags) {
  notify(text, flags);
  // ERR_peek_error leaves the queue intact so report_library_error can still list every queued
  // text.
  report_library_error(ssl_, static_cast<int>(ERR_peek_error()));
}

// Without TLS the connect ends here. With TLS, any SSL object from before is freed and a new one
// is bound to the socket's handle, with the cipher list set again on it.
int kesl_tcp_socket::ssl_try_connect() {
  if (!ssl_wanted_) {
    state_ = connected;
    return 1;
  }
  if (state_ != connecting) {
    notify("Error in kesl_tcp_socket::ssl_try_connect(), socket not in connecting state.", KESL_SOFTFAIL);
    return fail_with(kesl_network_socket::connection_reset);
  }
  free_ssl();
  if (make_client_context()) ssl_ = SSL_new(client_context_);
  if (ssl_ == nullptr) {
    report_ssl_error("Unable to allocate SSL struct in kesl_tcp_socket::ssl_try_connect(), did you run "
                     "kesl_ssl_network_startup()?",
                     KESL_SOFTFAIL);
    return fail_with(kesl_network_socket::connection_reset);
  }
  if (SSL_set_cipher_list(ssl_, kesl_ssl_cipher_list) != 1) {
    notify("Error in kesl_tcp_socket::ssl_try_connect(), unable to set cipher list?", KESL_SOFTFAIL);
    return fail_with(kesl_network_socket::connection_reset);
  }
  if (SSL_set_fd(ssl_, socket_.fd()) != 1) {
    notify("Error in kesl_tcp_socket::ssl_try_connect(), set_fd failed?", KESL_SOFTFAIL);
    return fail_with(kesl_network_socket::connection_reset);
  }
  if (!peer_name_.empty()) {
    bool named = true;
    // An IP literal is matched against the certificate's IP entries and not sent as SNI, which
    // carries host names only; a host name is both sent as SNI and required in the certificate.
    if (is_ip_literal(peer_name_)) {
      named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), peer_name_.c_str()) == 1;
    } else {
      named = SSL_set_tlsext_host_name(ssl_, peer_name_.c_str()) == 1 && SSL_set1_host(ssl_, peer_name_.c_str()) == 1;
    }
    if (!named) {
      notify("Error in kesl_tcp_socket::ssl_try_connect(), unable to set the peer name?", KESL_SOFTFAIL);
      return fail_with(kesl_network_socket::connection_reset);
    }
  }
  state_ = ssl_handshake;
  return ssl_retry_connect();
}

// One SSL_connect step: 1 once connected, 0 when it needs the socket readable or writable again,
// -1 after closing on any other outcome. Clearing the error queue first means SSL_get_error and
// the report see only this step's errors.
int kesl_tcp_socket::ssl_retry_connect() {
  if (ssl_ == nullptr) {
    notify("Error in kesl_tcp_socket::ssl_retry_connect(), NULL ssl context?", KESL_SOFTFAIL);
    return fail_with(kesl_network_socket::connection_reset);
  }
  ERR_clear_error();
  const int result = SSL_connect(ssl_);
  if (result == 1) {
    state_ = connected;
    return 1;
  }
  const int error = SSL_get_error(ssl_, result);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return 0;
  // ZERO_RETURN is the peer's TLS close during the handshake; a result of 0 is a shutdown at the
  // protocol level; a negative result is a fatal error. All three close with connection_reset.
  if (error == SSL_ERROR_ZERO_RETURN) {
    notify("Controlled ssl close in kesl_tcp_socket::ssl_retry_connect(), bailing.", KESL_PWARN);
  } else if (result == 0) {
    notify("Warning in kesl_tcp_socket::ssl_retry_connect(), SSL connect failed due to protocol issue.",
           KESL_PWARN);
    report_library_error(ssl_, error);
  } else {
    notify("SSL connect failed in kesl_tcp_socket::ssl_retry_connect().", KESL_PWARN);
    report_library_error(ssl_, error);
  }
  return fail_with(kesl_network_socket::connection_reset);
}

// The handshake on the non-blocking handle, bounded by the connect's deadline,
// so that a peer that accepts and then stays silent cannot hold the caller.
int kesl_tcp_socket::ssl_handshake_until(int64_t deadline_ms) {
  for (;;) {
    // SSL_want_write says the last step stopped on sending; otherwise it waits for input from the
    // server.
    const int want = SSL_want_write(ssl_) ? POLLOUT : POLLIN;
    const int left = deadline_ms < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline_ms - now_ms()));
    short revents = 0;
    const int waited = wait_for(static_cast<short>(want), left, &revents);
    if (waited == 0) return fail_with(kesl_network_socket::timed_out);
    if (waited < 0 && !kesl_network_socket::is_try_again(waited)) return fail_with(waited);
    const int result = ssl_retry_connect();
    // 1 or -1 ends the handshake; 0 loops back to wait again with whatever time is left.
    if (result != 0) return result;
  }
}

// Clearing last_error_ lets callers tell a peer's clean close (-1 with last_error() 0) from a
// failure.
int kesl_tcp_socket::orderly_close() {
  last_error_ = 0;
  close();
  return -1;
}

// One read attempt with no waiting: the byte count, 0 for nothing yet, or -1 after closing.
int kesl_tcp_socket::receive_step(void* buffer, int size) {
  if (ssl_ != nullptr) {
    ERR_clear_error();
    const int n = SSL_read(ssl_, buffer, size);
    if (n > 0) return n;
    const int error = SSL_get_error(ssl_, n);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return 0;
    // A TLS close, or a SYSCALL error with no errno reason behind it, counts as the peer's orderly
    // close.
    if (error == SSL_ERROR_ZERO_RETURN ||
        (error == SSL_ERROR_SYSCALL && kesl_network_socket::from_errno(errno) == kesl_network_socket::no_error))
      return orderly_close();
    notify("Unexpected ssl close in kesl_tcp_socket::nonblocking_read().", KESL_INFO);
    report_library_error(ssl_, error);
    return fail_with(kesl_network_socket::connection_reset);
  }
  const int n = socket_.receive(buffer, size);
  if (n > 0) return n;
  // A plain receive of 0 bytes is the peer's close.
  if (n == 0) return orderly_close();
  if (kesl_network_socket::is_try_again(n)) return 0;
  return fail_with(n);
}

int kesl_tcp_socket::read(void* buffer, int size, int timeout_ms) {
  if (state_ != connected) {
    last_error_ = kesl_network_socket::not_connected;
    return -1;
  }
  // An empty request returns 0 without waiting, the same as a read that timed out.
  if (buffer == nullptr || size < 1) return 0;
  if (ssl_ != nullptr) {
    const int already = receive_step(buffer, size);  // decrypted bytes may be waiting
    if (already != 0) return already;
  }
  short revents = 0;
  const int waited = wait_for(POLLIN, timeout_ms, &revents);
  if (waited == 0) return 0;
  if (waited < 0) return kesl_network_socket::is_try_again(waited) ? 0 : fail_with(waited);
  // POLLERR or POLLNVAL without data fails with the socket's pending error, or connection_reset
  // when none is pending; with POLLIN also set the read goes ahead so bytes already received are
  // delivered first.
  if ((revents & (POLLERR | POLLNVAL)) && !(revents & POLLIN)) {
    const int pending = socket_.take_pending_error();
    return fail_with(pending == kesl_network_socket::no_error ? kesl_network_socket::connection_reset : pending);
  }
  return receive_step(buffer, size);
}

// Sends at most one chunk per call, so the count may be less than length and callers loop. Unlike
// read, POLLERR or POLLNVAL fails the write even when POLLOUT is also set.
int kesl_tcp_socket::write(const void* data, int length, int timeout_ms) {
  if (state_ != connected) {
    last_error_ = kesl_network_socket::not_connected;
    return -1;
  }
  if (data == nullptr || length < 1) return 0;
  short revents = 0;
  const int waited = wait_for(POLLOUT, timeout_ms, &revents);
  if (waited == 0) return 0;
  if (waited < 0) return kesl_network_socket::is_try_again(waited) ? 0 : fail_with(waited);
  if (revents & (POLLERR | POLLNVAL)) {
    const int pending = socket_.take_pending_error();
    return fail_with(pending == kesl_network_socket::no_error ? kesl_network_socket::connection_reset : pending);
  }
  // A wake with only POLLHUP returns 0 without writing.
  if (!(revents & POLLOUT)) return 0;
  if (ssl_ != nullptr) {
    ERR_clear_error();
    const int n = SSL_write(ssl_, data, length);
    if (n > 0) return n;
    const int error = SSL_get_error(ssl_, n);
    // Either want means the record could not go out yet; the caller retries with the same data.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return 0;
    if (error == SSL_ERROR_ZERO_RETURN) {
      notify("Clean SSL shutdown in kesl_tcp_socket::nonblocking_write().", KESL_INFO);
      return orderly_close();
    }
    notify("Unexpected ssl close in kesl_tcp_socket::nonblocking_write().", KESL_INFO);
    report_library_error(ssl_, error);
    return fail_with(kesl_network_socket::connection_reset);
  }
  const int n = socket_.send(data, length);
  // A send of 0 bytes passes through as 0, the same as a timeout.
  if (n >= 0) return n;
  if (kesl_network_socket::is_try_again(n)) return 0;
  return fail_with(n);
}
