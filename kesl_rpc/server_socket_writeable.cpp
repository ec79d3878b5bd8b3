/*
 * Drives one non-blocking TCP connection, optionally under TLS, from connect or accept through
 * handshake, reading, writing and close, one registry pass at a time. read_fd() and write_fd()
 * both dispatch on state_, so a pending connect or TLS handshake advances from whichever side the
 * pass reaches first. Output comes from a single held partial buffer, then from
 * next_outgoing_buffer(), until the queue empties; a pending delayed close then shuts TLS down and
 * moves the close to now. Every failure ends in close_delayed() or transport_failed(), which use
 * closing_ and close_reported_ so the derived close hooks run once. A read failure met inside
 * read_data() is held until process_pass() has run process_received().
 */
#include "kesl_rpc/server_socket_writeable.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstdio>

#include "core/log.h"
#include "core/string_buffer.h"
#include "kesl_rpc/ssl_init.h"

namespace {

// Every report is tagged with the server-socket module.
void report(const char* text, unsigned flags) { library_code_notify(text, flags, KESL_MOD_SERVER_SOCKET); }

void debug_with_reason(const char* format, const char* reason) {
  // The text is formatted only while socket debugging is on; a null reason prints as "(null)".
  if (!kesl_socket_debugging()) return;
  string_buffer text;
  text.append_format(format, reason ? reason : "(null)");
  kesl_socket_debug_line(text.c_str());
}

// Handshake failures that any stray client causes; not worth a report.
bool ordinary_handshake_failure(unsigned long error) {
  // Only errors raised by the SSL library itself qualify; ssl_try_accept() still fails the
  // connection on these, it just skips the report.
  if (ERR_GET_LIB(error) != ERR_LIB_SSL) return false;
  int reason = ERR_GET_REASON(error);
  return reason == SSL_R_HTTP_REQUEST || reason == SSL_R_WRONG_VERSION_NUMBER ||
         reason == SSL_R_NO_SHARED_CIPHER || reason == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

// The peer closed the TCP connection without ending TLS first: for a reader
// that is the same as a close at the system level.
bool peer_dropped_connection(int ssl_error) {
  // Peeks without popping, so the queue is left for the caller's ERR_clear_error().
  unsigned long error = ERR_peek_error();
  return ssl_error == SSL_ERROR_SSL && ERR_GET_LIB(error) == ERR_LIB_SSL &&
         ERR_GET_REASON(error) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

}  // namespace

kesl_server_socket_writeable::kesl_server_socket_writeable(int kind_flags, bool tls, kesl_socket_registry* registry)
    : kesl_server_socket(kind_flags, registry), tls_(tls) {
  // If no SSL object can be made, ssl_ stays null and a later start_accepted() or
  // start_ssl_connect() fails the connection.
  if (tls_) make_ssl_capable();
}

kesl_server_socket_writeable::~kesl_server_socket_writeable() {
  // Releases a buffer that was only partly written when the socket went.
  if (requeued_ != nullptr) requeued_->release();
  requeued_ = nullptr;
}

void kesl_server_socket_writeable::make_ssl_capable() {
  // A second call is refused rather than replacing the existing SSL object.
  if (ssl_ != nullptr) {
    report("Error in kesl_server_socket_writeable::make_ssl_capable(), socket already SSL enabled.", KESL_SOFTFAIL);
    return;
  }
  // The process context is created lazily; if that fails too, ssl_ stays null and only a soft
  // failure is reported.
  if (kesl_ssl_context() == nullptr) init_ssl();
  if (kesl_ssl_context() != nullptr) ssl_ = SSL_new(kesl_ssl_context());
  if (ssl_ == nullptr)
    report("Unable to allocate SSL struct in kesl_server_socket_writeable::make_ssl_capable()!", KESL_SOFTFAIL);
}

int kesl_server_socket_writeable::get_latency(int* my_latency, int* my_average, int* peer_latency,
                                              int* peer_average) const {
  // Null outputs are allowed; each non-null one is zeroed.
  for (int* figure : {my_latency, my_average, peer_latency, peer_average})
    if (figure) *figure = 0;
  return 0;
}

// --- starting ---------------------------------------------------------------------

int kesl_server_socket_writeable::start_connection(const char* dotted_address, int port) {
  if (port <= 0) {
    report("Invalid port number passed in to start_connection()", KESL_SOFTFAIL);
    return 0;
  }
  // A socket with an open handle or a close underway cannot be reused for a new connection.
  if (handle_.valid() || is_closing()) {
    report("Error in kesl_server_socket_writeable::start_connection(), socket already in use.", KESL_SOFTFAIL);
    return 0;
  }
  check_socket_stack_startup();
  if (handle_.create_tcp() != 0) {
    report("Error allocating socket in start_connection()", KESL_HARDFAIL);
    report("This is a critical error, please notify coder!", KESL_HARDFAIL);
    return 0;
  }
  handle_.set_no_delay();
  set_peer_address_text(dotted_address);
  // Kept for check_connection(), which repeats the connect; a null address becomes empty and text
  // past 19 characters is cut.
  std::snprintf(connect_address_, sizeof connect_address_, "%s", dotted_address ? dotted_address : "");
  connect_port_ = port;
  if (handle_.set_non_blocking() != 0)
    report("Warning, unable to set non-blocking flag on new connecting socket.", KESL_SOFTFAIL);

  // Set before connecting so connected() and the passes see the right state.
  state_ = state_tcp_connecting;
  int code = handle_.connect_ipv4(connect_address_, port);
  // An immediate connect goes straight to connected(); for TLS that only prepares the handshake,
  // which runs in later passes.
  if (code == 0 || code == kesl_network_socket::already_connected) {
    connected();
    return 1;
  }
  // Still in progress: with a start at 100 s the deadline is 110 s, and check_connection() fails
  // the start on the first pass at or after 110.
  if (kesl_network_socket::is_try_again(code) || code == kesl_network_socket::already_done) {
    connect_deadline_ = registry().now_seconds() + connect_timeout_seconds;
    return 1;
  }
  // Neither start_connection_failed() nor a close hook runs here: close_reported_ is set first,
  // and the caller learns of the failure only from the 0.
  last_connect_error_ = code;
  debug_with_reason("Error in kesl_server_socket_writeable::start_connection() - got non-retryable error '%s'.",
                    kesl_network_socket::name_of(code));
  // The caller hears the failure from the result; the socket closes quietly.
  handle_.close();
  state_ = state_idle;
  close_reported_ = true;
  schedule_close_now();
  return 0;
}

int kesl_server_socket_writeable::start_accepted(kesl_network_socket accepted, const char* peer_address,
                                                 int peer_port) {
  // An accepted socket is taken only by an unused socket; on refusal the caller gets 0.
  if (handle_.valid() || is_closing() || !accepted.valid()) return 0;
  handle_ = std::move(accepted);
  handle_.set_no_delay();
  if (handle_.set_non_blocking() != 0)
    report("Warning, unable to set non-blocking flag on new connecting socket.", KESL_SOFTFAIL);
  set_peer_address_text(peer_address);
  connect_port_ = peer_port;
  // Tells ssl_try_connect() to report a completed handshake as an accepted connection rather than
  // as start_connection_success().
  accepted_ = true;
  // Plain accepted connections are established at once; the server side never hears
  // start_connection_success().
  if (!tls_) {
    state_ = state_established;
    was_established_ = true;
    report_connection_accepted();
    return 1;
  }
  // close_reported_ is still false here, so the derived do_transport_failed_close() hears this.
  if (ssl_ == nullptr || SSL_set_fd(ssl_, handle_.fd()) != 1) {
    transport_failed("ssl set fd failed");
    return 0;
  }
  SSL_set_cipher_list(ssl_, kesl_ssl_cipher_list);
  // The handshake itself runs in ssl_try_accept(), driven by read_fd() and write_fd().
  SSL_set_accept_state(ssl_);
  state_ = state_tls_accepting;
  return 1;
}

void kesl_server_socket_writeable::connected() {
  if (tls_) {
    start_ssl_connect();
    return;
  }
  state_ = state_established;
  was_established_ = true;
  start_connection_success();
}

void kesl_server_socket_writeable::start_ssl_connect() {
  // Set first, so the passes treat the socket as handshaking even when a step below fails.
  state_ = state_tls_connecting;
  if (ssl_ == nullptr) {
    report("Error in kesl_server_socket_writeable::start_ssl_connect(), no ssl context?", KESL_SOFTFAIL);
    fail_start("no ssl context?");
    return;
  }
  // Resets the session so the SSL object can start a fresh handshake.
  SSL_clear(ssl_);
  if (SSL_set_cipher_list(ssl_, kesl_ssl_cipher_list) != 1) {
    report("Error in start_ssl_connect, unable to set cipher list?", KESL_SOFTFAIL);
    fail_start("ssl cipher list failure");
    return;
  }
  if (SSL_set_fd(ssl_, handle_.fd()) != 1) {
    report("Error in kesl_server_socket_writeable::start_ssl_connect(), set_fd failed?", KESL_SOFTFAIL);
    // ssl_ is left null, so this socket cannot start TLS again.
    SSL_free(ssl_);
    ssl_ = nullptr;
    fail_start("ssl set fd failed");
    return;
  }
  // No handshake yet; ssl_try_connect() performs it on the next read or write pass.
  SSL_set_connect_state(ssl_);
}

void kesl_server_socket_writeable::check_connection() {
  // The deferred connect result is read first; with none, repeating the connect tells whether it
  // has completed or is still pending.
  int code = handle_.take_pending_error();
  if (code == kesl_network_socket::no_error) code = handle_.connect_ipv4(connect_address_, connect_port_);
  if (code == 0 || code == kesl_network_socket::already_connected) {
    connected();
    return;
  }
  if (kesl_network_socket::is_try_again(code) || code == kesl_network_socket::already_done) {
    if (registry().now_seconds() >= connect_deadline_) {
      kesl_socket_debug_line("kesl_server_socket_writeable::check_connection() - timed out");
      last_connect_error_ = kesl_network_socket::timed_out;
      fail_start("connection start timed out");
    }
    return;
  }
  kesl_socket_debug_line("kesl_server_socket_writeable::check_connection() - failed");
  last_connect_error_ = code;
  fail_start(kesl_network_socket::name_of(code));
}

// Only starting connections fail through here, so the client hears start_connection_failed()
// before the close.
void kesl_server_socket_writeable::fail_start(const char* reason) {
  start_connection_failed(reason);
  // Whatever the handler did, a connection that failed to start goes.
  transport_failed(reason);
}

void kesl_server_socket_writeable::ssl_try_connect() {
  // Clearing the error queue and errno makes SSL_get_error() reflect only this handshake call.
  ERR_clear_error();
  errno = 0;
  int result = SSL_do_handshake(ssl_);
  if (result == 1) {
    state_ = state_established;
    was_established_ = true;
    if (accepted_)
      report_connection_accepted();
    else
      start_connection_success();
    return;
  }
  int error = SSL_get_error(ssl_, result);
  // Handshake not finished: retried on the next pass.
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return;
  ERR_clear_error();
  // A 0 result means the peer ended the handshake in an orderly way.
  if (result == 0) {
    fail_start("controlled close on connect");
    return;
  }
  report("Unexpected ssl close in kesl_server_socket_writeable::ssl_try_connect(), bailing.", KESL_INFO);
  fail_start("unexpected ssl close");
}

void kesl_server_socket_writeable::ssl_try_accept() {
  ERR_clear_error();
  errno = 0;
  int result = SSL_do_handshake(ssl_);
  if (result == 1) {
    state_ = state_established;
    was_established_ = true;
    report_connection_accepted();
    return;
  }
  int error = SSL_get_error(ssl_, result);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return;
  // errno and the library error are captured before ERR_clear_error() wipes them.
  int system_code = kesl_network_socket::from_errno(errno);
  unsigned long library_error = ERR_peek_error();
  string_buffer reason;
  bool has_reason = false;
  // An I/O failure; errno 0 means the peer closed without sending anything.
  if (error == SSL_ERROR_SYSCALL) {
    reason.append("ssl accept, ");
    reason.append(system_code == kesl_network_socket::no_error ? "no data read"
                                                               : kesl_network_socket::name_of(system_code));
    has_reason = true;
  } else if (error != SSL_ERROR_ZERO_RETURN && error != SSL_ERROR_NONE) {
    if (result == 0) {
      report("Unexpected ssl close in kesl_server_socket_writeable::ssl_try_accept(), bailing.", KESL_INFO);
    } else if (!ordinary_handshake_failure(library_error)) {
      string_buffer text;
      text.append("Unknown ssl error in kesl_server_socket_writeable::ssl_try_accept(), bailing.  Failure string was:");
      text.append(" ");
      kesl_ssl_append_errors(text);
      report(text.c_str(), KESL_INFO);
    }
    reason.append("ssl accept failed");
    has_reason = true;
  }
  ERR_clear_error();
  // An accepting socket has no start handler; only the close hook hears of the failure.
  transport_failed(has_reason ? reason.c_str() : nullptr);
}

// --- the passes -------------------------------------------------------------------

void kesl_server_socket_writeable::read_fd() {
  switch (state_) {
    case state_tcp_connecting:
      check_connection();
      return;
    case state_tls_connecting:
      ssl_try_connect();
      return;
    case state_tls_accepting:
      ssl_try_accept();
      return;
    case state_established:
      // Brackets read_data() so read failures inside it are held instead of closing mid-read; see
      // read_failed().
      reading_established_ = true;
      read_data();
      reading_established_ = false;
      return;
    default:
      break;
  }
  // Only idle sockets get here; a closing one drains input so the peer's close is seen early.
  if (is_closing()) {
    // Input of a closing connection is of no use any more; reading it notices
    // the peer's close early.
    discard_input();
    return;
  }
  char text[96];
  std::snprintf(text, sizeof text, "Error in read_fd(), read on unconnected socket?  Socket state %d.", state_);
  report(text, KESL_SOFTFAIL);
}

void kesl_server_socket_writeable::discard_input() {
  // At most 16 reads of 4096 bytes, 64 KiB per pass, stopping at the first empty read.
  unsigned char scratch[4096];
  for (int round = 0; round < 16; ++round)
    if (read_raw(scratch, sizeof scratch) <= 0) return;
}

void kesl_server_socket_writeable::process_pass() {
  // While a connect is pending it is polled every pass, so its deadline is checked even without a
  // read event.
  if (state_ == state_tcp_connecting && handle_.valid())
    check_connection();
  else
    process_received();
  // Comes after process_received(), so data read before the failure has been handed on before the
  // close.
  report_held_read_failure();
}

void kesl_server_socket_writeable::read_failed(const char* reason) {
  // Failures outside read_data(), such as during discard_input(), close at once.
  if (!reading_established_) {
    transport_failed(reason);
    return;
  }
  // Data read before the failure in this pass has not been handed on yet.
  if (read_failure_held_) return;
  read_failure_held_ = true;
  // Longer reasons are cut to 95 characters.
  std::snprintf(held_read_failure_, sizeof held_read_failure_, "%s", reason ? reason : "(null)");
}

void kesl_server_socket_writeable::report_held_read_failure() {
  if (!read_failure_held_) return;
  read_failure_held_ = false;
  transport_failed(held_read_failure_);
}

int kesl_server_socket_writeable::read_raw(void* buffer, int size) {
  if (!handle_.valid() || size <= 0 || read_failure_held_) return 0;
  // After TLS has been shut down, reads use the raw socket.
  if (ssl_ != nullptr && !tls_shut_down_) return read_raw_ssl(buffer, size);
  return read_raw_plain(buffer, size);
}

int kesl_server_socket_writeable::read_raw_ssl(void* buffer, int size) {
  ERR_clear_error();
  errno = 0;
  int result = SSL_read(ssl_, buffer, size);
  if (result > 0) {
    ++blocks_read_;
    bytes_read_ += result;
    return result;
  }
  int error = SSL_get_error(ssl_, result);
  int system_code = kesl_network_socket::from_errno(errno);
  char text[160];
  // SSL_ERROR_ZERO_RETURN is the peer's TLS close; a syscall error or an unexpected EOF is the TCP
  // connection dropped without one.
  if (result == 0) {
    if (error == SSL_ERROR_ZERO_RETURN) {
      read_failed("ssl close on read");
    } else if (error == SSL_ERROR_SYSCALL || peer_dropped_connection(error)) {
      read_failed("ssl close on read syscall");
    } else {
      std::snprintf(text, sizeof text,
                    "Warning - kesl_server_socket_writeable::read_fd_raw() zero read, ssl err %d, kesl err %d.", error,
                    system_code);
      report(text, KESL_SOFTFAIL);
      read_failed("ssl zero read fail");
    }
    ERR_clear_error();
    return 0;
  }
  // Negative result: either transient or a real failure.
  switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      return 0;
    case SSL_ERROR_SYSCALL:
      // An interrupted call is retried on the next pass.
      if (system_code == kesl_network_socket::interrupted) return 0;
      if (state_ == state_tls_connecting)
        fail_start("unknown read failure, ssl syscall");
      else
        read_failed(system_code == kesl_network_socket::no_error ? "ssl read fail"
                                                                 : kesl_network_socket::name_of(system_code));
      break;
    case SSL_ERROR_NONE:
    case SSL_ERROR_ZERO_RETURN:
      // No system error behind an SSL_ERROR_NONE or SSL_ERROR_ZERO_RETURN is reported as an
      // anomaly; with one, the default branch handles it.
      if (system_code == kesl_network_socket::no_error) {
        std::snprintf(text, sizeof text,
                      "Warning - kesl_server_socket_writeable::read_fd_raw() fallthrough, ssl err %d, kesl err %d.",
                      error, system_code);
        report(text, KESL_SOFTFAIL);
        read_failed("ssl2 read fail");
        break;
      }
      [[fallthrough]];
    default:
      report("Unexpected ssl close fail in kesl_server_socket_writeable::read_fd_raw(), bailing.", KESL_SOFTFAIL);
      if (state_ == state_tls_connecting)
        fail_start("unknown read failure, ssl other");
      else
        read_failed("ssl read failure");
      break;
  }
  ERR_clear_error();
  return 0;
}

int kesl_server_socket_writeable::read_raw_plain(void* buffer, int size) {
  // receive() gives a count, 0 for an orderly close, or a negative network code.
  int result = handle_.receive(buffer, size);
  if (result > 0) {
    ++blocks_read_;
    bytes_read_ += result;
    return result;
  }
  if (result == 0) {
    read_failed("read fail");
    return 0;
  }
  // Transient conditions leave the connection open; the next pass reads again.
  if (result == kesl_network_socket::interrupted || result == kesl_network_socket::would_block) return 0;
  string_buffer reason;
  const char* name = kesl_network_socket::name_of(result);
  if (result == kesl_network_socket::unknown_error) {
    report("Unknown failure, non-ssl read in kesl_server_socket_writeable::read_fd_raw()", KESL_SOFTFAIL);
    name = "unknown read failure, non-ssl";
  }
  // The reason carries both the code's name and the raw return value.
  reason.append_format("%s (ret %d)", name, result);
  read_failed(reason.c_str());
  return 0;
}

void kesl_server_socket_writeable::write_fd() {
  // A failure held by a read is reported by process_pass(); should a pass
  // skip that step, the close still comes before anything is written.
  report_held_read_failure();
  // A connection that has failed writes nothing more.
  if (is_closing() && close_time() <= registry().now_seconds()) return;
  // The derived class is asked on every write pass whether to drop the connection.
  if (const char* reason = check_failure()) {
    transport_failed(reason);
    return;
  }
  // Handshakes also advance from the write side, since they may be waiting to write.
  if (state_ == state_tls_connecting) {
    ssl_try_connect();
    return;
  }
  if (state_ == state_tls_accepting) {
    ssl_try_accept();
    return;
  }
  // Nothing goes out before the connection is known to stand, or after TLS
  // has been shut down.
  if (state_ == state_tcp_connecting || tls_shut_down_) return;
  // An established connection that closes has state_ idle but was_established_ set, so it keeps
  // draining below.
  if (!was_established_) {
    // Closed before it ever stood: there is no peer to drain output to.
    if (is_closing()) schedule_close_now();
    return;
  }
  for (;;) {
    // A partly written buffer goes first, keeping the output in order.
    kesl_socket_buffer* buffer = requeued_;
    requeued_ = nullptr;
    if (buffer == nullptr) buffer = next_outgoing_buffer();
    if (buffer == nullptr) {
      mark_outqueue_empty();
      return;
    }
    // try_write() gives a negative result on failure, a positive one when only part went out, and
    // 0 when the whole buffer was sent.
    int result = buffer->try_write(handle_, tls_ ? ssl_ : nullptr);
    if (result < 0) {
      buffer->release();
      transport_failed("write failed");
      return;
    }
    if (result > 0) {
      // The socket took only part, so the rest waits for the next write pass.
      requeue_outgoing_frame(buffer);
      return;
    }
    ++blocks_written_;
    bytes_written_ += buffer->length();
    buffer->release();
  }
}

void kesl_server_socket_writeable::requeue_outgoing_frame(kesl_socket_buffer* buffer) {
  // write_fd() takes requeued_ before each write, so from there a held buffer is never
  // overwritten.
  if (requeued_ != nullptr) {
    report("Error in kesl_server_socket_writeable::requeue_outgoing_frame(), requeued_packet was not null?",
           KESL_SOFTFAIL);
    requeued_->release();
  }
  requeued_ = buffer;
}

void kesl_server_socket_writeable::mark_outqueue_empty() {
  int64_t now = registry().now_seconds();
  // With a delayed close due at now+10 and the queue drained at now+3, the code below moves the
  // close to now.
  if (close_time() <= now) return;  // open, or already due
  // One TLS shutdown attempt per empty-queue pass; a want-read or want-write result returns and
  // retries, any other outcome marks TLS as shut down.
  if (ssl_ != nullptr && tls_ && !tls_shut_down_) {
    ERR_clear_error();
    errno = 0;
    int result = SSL_shutdown(ssl_);
    if (result < 0) {
      int error = SSL_get_error(ssl_, result);
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return;
      if (error == SSL_ERROR_SYSCALL) {
        int code = kesl_network_socket::from_errno(errno);
        // Timeouts, resets and broken pipes mean the peer has already gone, so they are not
        // reported.
        if (code != kesl_network_socket::timed_out && code != kesl_network_socket::connection_reset &&
            code != kesl_network_socket::broken_pipe) {
          string_buffer text;
          text.append("Ssl syscall error in kesl_server_socket_writeable::mark_outqueue_empty(), error string '");
          text.append(kesl_network_socket::name_of(code));
          text.append("'.");
          report(text.c_str(), KESL_SOFTFAIL);
        }
      } else {
        report("Unknown ssl error in kesl_server_socket_writeable::mark_outqueue_empty(), bailing.", KESL_SOFTFAIL);
      }
    }
    ERR_clear_error();
    SSL_clear(ssl_);
    // From here read_raw() reads the raw socket and write_fd() writes nothing.
    tls_shut_down_ = true;
  }
  schedule_close(now);
}

// --- closing ----------------------------------------------------------------------

void kesl_server_socket_writeable::close_delayed(const char* reason) {
  debug_with_reason("kesl_server_socket_writeable::close_delayed() - reason '%s'.", reason);
  // Blocks re-entry when a close hook itself calls close_delayed() or transport_failed().
  if (closing_) {
    kesl_socket_debug_line("kesl_server_socket_writeable::close_delayed() - ignoring recursive close notification");
    return;
  }
  // A second delayed close changes nothing; the first close time stands.
  if (close_reported_) return;  // already closing; the earlier close time stands
  closing_ = true;
  close_reported_ = true;
  do_delayed_close(reason);
  closing_ = false;
}

void kesl_server_socket_writeable::transport_failed(const char* reason) {
  debug_with_reason("kesl_server_socket_writeable::transport_failed() - reason '%s'.", reason);
  if (closing_) {
    kesl_socket_debug_line(
        "kesl_server_socket_writeable::transport_failed() - ignoring recursive close notification");
    return;
  }
  if (close_reported_) {
    // Reported once already: only bring the removal forward.
    kesl_server_socket_writeable::do_transport_failed_close(reason);
    return;
  }
  closing_ = true;
  close_reported_ = true;
  do_transport_failed_close(reason);
  closing_ = false;
}

void kesl_server_socket_writeable::do_delayed_close(const char*) {
  // state_ idle makes read_fd() only discard input while write_fd() drains the queue until the
  // close time.
  schedule_close(registry().now_seconds() + delayed_close_seconds);
  state_ = state_idle;
}

void kesl_server_socket_writeable::do_transport_failed_close(const char*) {
  schedule_close_now();
  state_ = state_idle;
}

void kesl_server_socket_writeable::report_connection_accepted() {
  // By default an accepted connection is only written to the debug log.
  if (!kesl_socket_debugging()) return;
  string_buffer text;
  text.append("kesl_server_socket_writeable::report_connection_accepted() - connection from ");
  text.append(peer_address_text());
  text.append(".");
  kesl_socket_debug_line(text.c_str());
}

void kesl_server_socket_writeable::start_connection_success() {
  // Derived sockets that start connections must override this; the base only reports a soft
  // failure.
  report("Error in kesl_server_socket_writeable::start_connection_success(), no handler defined.", KESL_SOFTFAIL);
}

void kesl_server_socket_writeable::start_connection_failed(const char*) {
  // Also called for failed starts; the socket closes afterwards whether or not this is overridden.
  report("Error in kesl_server_socket_writeable::start_connection_failed(), no handler defined.", KESL_SOFTFAIL);
}
