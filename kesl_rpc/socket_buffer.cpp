/*
 * Buffers are built with placement new in a block from a process-wide pool by create(), and
 * release() destroys them in place and gives the block back. A caller fills data(), calls
 * set_length(), then calls try_write() on each writable pass. Each partial write advances
 * written_, so the next call resumes at data_ + written_. write_once() turns a plain send or a TLS
 * write into a byte count or a negative network code, and try_write() folds that into 0 (done), 1
 * (call again) or -1 (failed).
 */
#include "kesl_rpc/socket_buffer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "core/bulk_allocate.h"
#include "core/log.h"

namespace {

kesl_bulk_allocate& buffer_pool() {
  // The pool is looked up on first use and kept in a function-local static; each block is sized
  // and aligned for a whole buffer, including its data array.
  static kesl_bulk_allocate& pool = kesl_process_pool(
      kesl_pool_socket_buffer.type_name, sizeof(kesl_socket_buffer), kesl_pool_socket_buffer.chunk_size,
      alignof(kesl_socket_buffer));
  return pool;
}

constexpr int max_attempts = 5;

// One write of the rest: bytes written, or a negative network code.
int write_once(kesl_network_socket& socket, ssl_st* ssl, const unsigned char* data, int size) {
  // Without a TLS session, the socket's own result (a count or a negative code) passes straight
  // through.
  if (ssl == nullptr) return socket.send(data, size);
  // Clearing the error queue and errno first makes SSL_get_error and the errno read below reflect
  // only this write.
  ERR_clear_error();
  errno = 0;
  int n = SSL_write(ssl, data, size);
  if (n > 0) return n;
  switch (SSL_get_error(ssl, n)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      return 0;  // nothing went out this time
    case SSL_ERROR_SYSCALL: {
      int code = kesl_network_socket::from_errno(errno);
      // An interrupted write is handed back so the loop in try_write retries it.
      if (code == kesl_network_socket::interrupted) return code;
      // A session that failed at the system level cannot be written again.
      return code == kesl_network_socket::no_error ? kesl_network_socket::broken_pipe : code;
    }
    // Every other TLS failure is answered as a reset, after its queued errors are dropped.
    default:
      ERR_clear_error();
      return kesl_network_socket::connection_reset;
  }
}

}  // namespace

kesl_socket_buffer* kesl_socket_buffer::create() { return new (buffer_pool().take()) kesl_socket_buffer(); }

void kesl_socket_buffer::release() {
  // The explicit destructor call matches the placement new in create(); the block itself belongs
  // to the pool.
  this->~kesl_socket_buffer();
  buffer_pool().give(this);
}

void kesl_socket_buffer::set_length(int length) {
  // Clamped to 0..capacity: set_length(40000) stores 31996 and set_length(-5) stores 0. written_
  // is reset so sending restarts at byte 0.
  if (length < 0) length = 0;
  if (length > capacity) length = capacity;
  length_ = static_cast<uint16_t>(length);
  written_ = 0;
}

int kesl_socket_buffer::try_write(kesl_network_socket& socket, ssl_st* ssl) {
  int rest = remaining();
  // An empty buffer is reported and answered 0, as though it had all gone out.
  if (rest <= 0) {
    char text[128];
    std::snprintf(text, sizeof text, "Error in kesl_socket_buffer::try_write(), data size was zero?  xlen was %d.",
                  rest);
    library_code_notify(text, KESL_SOFTFAIL, KESL_MOD_SERVER_SOCKET);
    return 0;
  }
  int result = kesl_network_socket::interrupted;
  // Only an interrupted result is retried. For example, four interrupts followed by 100 bytes give
  // 100; five interrupts leave result interrupted, which the switch answers with 1.
  for (int attempt = 0; attempt < max_attempts && result == kesl_network_socket::interrupted; ++attempt)
    result = write_once(socket, ssl, data_ + written_, rest);
  if (result >= 0) {
    written_ = static_cast<uint16_t>(written_ + result);
    // With length 1000, 600 sent earlier and 400 now, 1000 >= 1000 gives 0. A TLS want-result of 0
    // leaves written_ unchanged and gives 1.
    return written_ >= length_ ? 0 : 1;
  }
  switch (result) {
    case kesl_network_socket::would_block:
    case kesl_network_socket::interrupted:
      return 1;
    case kesl_network_socket::timed_out:
    case kesl_network_socket::host_unreachable:
    case kesl_network_socket::connection_reset:
    case kesl_network_socket::broken_pipe:
      return -1;
    // Codes not listed above are logged as warnings and still count as a failed connection.
    default: {
      char text[128];
      std::snprintf(text, sizeof text,
                    "Error in kesl_socket_buffer::try_write(), write failed with kesl_network_socket error code %d.",
                    result);
      library_code_notify(text, KESL_PWARN, KESL_MOD_SERVER_SOCKET);
      return -1;
    }
  }
}
