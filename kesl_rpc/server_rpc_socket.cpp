/*
 * Connects the authenticated RPC channel and the RPC interface to a writable server socket. Raw
 * bytes read from the socket go into the channel; complete blocks taken from the channel go to the
 * interface; outgoing blocks from the interface go back into the channel, which the socket drains
 * into send buffers. Channel and interface report through static trampolines into this object. The
 * first failure is kept as text, and the handshake result reaches the owner's callback only once;
 * with no callback the socket closes itself.
 */
#include "kesl_rpc/server_rpc_socket.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "core/log.h"
#include "core/string_buffer.h"

namespace {

void report(const char* text, unsigned flags) { library_code_notify(text, flags, KESL_MOD_SERVER_RPC_SOCKET); }

const char* text_or_null(const char* text) { return text ? text : "(null)"; }

}  // namespace

// Any role other than role_server is treated as a client, and the channel gets the matching
// channel role.
kesl_server_rpc_socket::kesl_server_rpc_socket(int accept_port, const kesl_rk* own_key, int role,
                                               status_callback callback, const kesl_rk* trust_key,
                                               kesl_socket_registry* registry)
    : kesl_server_socket_writeable(kind_rpc, true, registry),
      role_(role == role_server ? role_server : role_client),
      channel_(own_key, role_ == role_server ? kesl_rpc_channel_authenticated::role_server
                                             : kesl_rpc_channel_authenticated::role_client,
               trust_key),
      callback_(std::move(callback)) {
  set_accept_port(accept_port);
  // Both lower layers keep `this` as their callback argument, so the destructor clears them before
  // the object goes away.
  channel_.set_status_callback(&kesl_server_rpc_socket::channel_status, this);
  interface_.set_status_callback(&kesl_server_rpc_socket::interface_status, this);
}

kesl_server_rpc_socket::~kesl_server_rpc_socket() {
  // The layers below may still report while they are torn down; nobody listens now.
  channel_.set_status_callback(nullptr, nullptr);
  interface_.set_status_callback(nullptr, nullptr);
}

void kesl_server_rpc_socket::channel_status(void* argument, const char* failure_reason) {
  static_cast<kesl_server_rpc_socket*>(argument)->deliver_status(failure_reason);
}

void kesl_server_rpc_socket::interface_status(void* argument, int failed, int my_latency, int my_average,
                                              int peer_latency, int peer_average) {
  static_cast<kesl_server_rpc_socket*>(argument)->keepalive_status(failed != 0, my_latency, my_average,
                                                                   peer_latency, peer_average);
}

// Only the first failure is kept; later reasons never overwrite it.
void kesl_server_rpc_socket::record_failure(const char* reason) {
  if (has_failure_) return;
  has_failure_ = true;
  failure_ = text_or_null(reason);
}

void kesl_server_rpc_socket::deliver_status(const char* failure_reason) {
  const char* peer = channel_.peer_name();
  // A second delivery is only reported as a sanity error; the owner's callback runs at most once
  // per socket.
  if (status_delivered_) {
    string_buffer text;
    text.append("Error in kesl_server_rpc_socket, reentry of status callback, fail string '");
    text.append(text_or_null(failure_reason));
    text.append("', last fail string '");
    text.append(text_or_null(has_failure_ ? failure_.c_str() : nullptr));
    text.append("', peer '");
    text.append(text_or_null(peer));
    text.append("'.");
    report(text.c_str(), KESL_SANITY);
    return;
  }
  status_delivered_ = true;
  if (failure_reason != nullptr) record_failure(failure_reason);
  if (callback_) {
    callback_(this, peer, failure_reason);
    return;
  }
  string_buffer text;
  if (failure_reason != nullptr) {
    text.append("Warning in kesl_server_rpc_socket, connect failed, reason '");
    text.append(failure_reason);
    text.append("', no handler specified so closing socket.");
    report(text.c_str(), KESL_SOFTFAIL);
    // A failed handshake closes through the transport-failure path, while a successful one with no
    // handler closes with a delayed close.
    transport_failed(failure_reason);
  } else {
    text.append("Warning in kesl_server_rpc_socket, connect success, peer '");
    text.append(text_or_null(peer));
    text.append("', but no handler specified so closing socket.");
    report(text.c_str(), KESL_SOFTFAIL);
    close_delayed("no handler specified");
  }
}

void kesl_server_rpc_socket::start_connection_success() {}

void kesl_server_rpc_socket::start_connection_failed(const char* reason) {
  deliver_status(reason ? reason : "(unknown from start_connection_failed)");
}

void kesl_server_rpc_socket::do_delayed_close(const char* reason) {
  string_buffer text;
  text.append("kesl_server_rpc_socket::do_delayed_close(), reason '");
  text.append(text_or_null(reason));
  text.append("'.");
  kesl_socket_debug_line(text.c_str());
  // The interface is disabled first so that no service sees further traffic while the base class
  // closes.
  interface_.disable();
  kesl_server_socket_writeable::do_delayed_close(reason);
}

void kesl_server_rpc_socket::do_transport_failed_close(const char* reason) {
  string_buffer text;
  text.append("kesl_server_rpc_socket::do_transport_failed_close(), reason '");
  text.append(text_or_null(reason));
  text.append("'.");
  kesl_socket_debug_line(text.c_str());
  interface_.disable();
  kesl_server_socket_writeable::do_transport_failed_close(reason);
}

// Returns, in order, the kept failure, a new channel failure (which is then kept and reported),
// "channel closed", or null while the connection is sound.
const char* kesl_server_rpc_socket::check_failure() {
  if (has_failure_) return failure_.c_str();
  if (const char* reason = channel_.get_failure_reason()) {
    record_failure(reason);
    string_buffer text;
    text.append("Warning in kesl_server_rpc_socket, connect failed, reason '");
    text.append(reason);
    text.append("'.");
    report(text.c_str(), KESL_SOFTFAIL);
    return failure_.c_str();
  }
  // A delayed close disables the interface too, but its queued output must
  // still drain; only an interface disabled from outside ends the connection.
  if (interface_.is_disabled() && !is_closing()) return "channel closed";
  return nullptr;
}

kesl_socket_buffer* kesl_server_rpc_socket::next_outgoing_buffer() {
  if (!channel_.tx_has_data()) return nullptr;
  kesl_socket_buffer* buffer = kesl_socket_buffer::create();
  // When the channel returns nothing, the buffer is released rather than sent empty.
  int filled = channel_.tx_get_bytes(buffer->data(), kesl_socket_buffer::capacity);
  if (filled <= 0) {
    buffer->release();
    return nullptr;
  }
  buffer->set_length(filled);
  return buffer;
}

void kesl_server_rpc_socket::read_data() {
  int space = channel_.rx_get_remaining_space();
  // A negative remaining space is taken as no limit from the channel. For example, a space of 1000
  // limits this pass to 1000 bytes.
  int limit = space < 0 ? max_read_per_pass : std::min(space, max_read_per_pass);
  // A full receive queue is a bound too: processing empties it.
  set_read_stopped_at_bound(limit <= 0);
  if (limit <= 0) return;
  // One buffer per thread that reads (a process may drive registries on
  // several threads), made on its first read.
  thread_local std::unique_ptr<unsigned char[]> read_buffer;
  if (!read_buffer) read_buffer.reset(new unsigned char[max_read_per_pass]);
  unsigned char* buffer = read_buffer.get();
  // Reads are placed one after another in the buffer, so a later record does not overwrite an
  // earlier one.
  int total = 0;
  while (total < limit) {
    int n = read_raw(buffer + total, limit - total);
    if (n <= 0) break;
    total += n;
    if (!is_tls()) break;  // TLS hands out one record per read; plain TCP gives all at once
  }
  if (total > 0) channel_.rx_store_bytes(buffer, total);
  // Tells the base class whether this pass stopped at the limit, in which case more data may still
  // be waiting, rather than because the socket had nothing more.
  set_read_stopped_at_bound(total >= limit);
}

void kesl_server_rpc_socket::process_received() {
  // Before the handshake completes, no block is passed in either direction.
  if (!channel_.is_established()) return;
  std::unique_ptr<kesl_rpc_frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  // Once the close has been reported (possibly by a block handled just
  // before), nothing more of this connection reaches the services.
  while (!close_reported() && channel_.rx_take_block(&info, &data, &size)) {
    interface_.rx_store_block(*info, data.get(), size);
    info.reset();
    data.reset();
  }
  // Replies produced while handling the inbound blocks are sent in the same pass.
  while (interface_.take_outgoing_block(&info, &data, &size)) {
    channel_.tx_send_block(*info, data.get(), size);
    info.reset();
    data.reset();
  }
}

void kesl_server_rpc_socket::tick_second() {
  // Before the handshake nothing can travel, so no keepalive can be answered.
  if (channel_.is_established()) interface_.tick_second();
}

// RPC sockets send only framed blocks, so a text write is reported and discarded.
void kesl_server_rpc_socket::write_text(const char* text) {
  string_buffer message;
  message.append("Error in kesl_server_rpc_socket, write() should never be called.  String '");
  message.append(text_or_null(text));
  message.append("'.");
  report(message.c_str(), KESL_SOFTFAIL);
}

int kesl_server_rpc_socket::get_latency(int* my_latency, int* my_average, int* peer_latency,
                                        int* peer_average) const {
  // Returns 1 when the interface has latency figures and 0 otherwise.
  return interface_.get_latency(my_latency, my_average, peer_latency, peer_average) ? 1 : 0;
}

// The latency figures are not used here; only a keepalive failure matters, and it closes the
// socket through the transport-failure path.
void kesl_server_rpc_socket::keepalive_status(bool failed, int, int, int, int) {
  if (failed) transport_failed("rpc keepalive timeout");
}
