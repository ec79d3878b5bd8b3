/*
 * listen_on() builds a non-blocking IPv4 TCP socket, binds it and listens. Only when every step
 * succeeds is the socket moved into the base class handle, so the registry's passes start polling
 * it. On each pass where the poll finds it readable, read_fd() accepts up to max_accepts_per_pass
 * connections. It hands each one, with its peer address text and port, to the accept function
 * given at construction.
 */
#include "kesl_rpc/socket_listener.h"

#include <cstdio>

#include "core/log.h"
#include "core/string_buffer.h"

namespace {

// "kesl_server_listener" in the module table.
constexpr int module_server_listener = 302;

}  // namespace

kesl_server_socket_listener::kesl_server_socket_listener(accept_function on_accept, kesl_socket_registry* registry)
    : kesl_server_socket(kind_listener, registry), on_accept_(std::move(on_accept)) {}

int kesl_server_socket_listener::listen_on(const char* dotted_address, int port, int backlog) {
  check_socket_stack_startup();
  kesl_network_socket socket;
  int code = socket.create_tcp();
  if (code == 0) code = socket.set_non_blocking();
  if (code == 0) code = socket.listen_ipv4(dotted_address, port, backlog);
  // When port 0 asks for any free port, bound is the port the system picked. A non-positive
  // local_port() answer also counts as failure, and that value is the one named in the report.
  int bound = code == 0 ? socket.local_port() : code;
  if (code != 0 || bound <= 0) {
    string_buffer text;
    text.append_format("Error in kesl_server_socket_listener::listen_on(), unable to listen on %s:%d, '%s'.",
                       dotted_address ? dotted_address : "(null)", port,
                       kesl_network_socket::name_of(code != 0 ? code : bound));
    library_code_notify(text.c_str(), KESL_SOFTFAIL, module_server_listener);
    return 0;
  }
  // On any failure handle_ is never set, so it stays invalid and the registry's poll skips this
  // listener.
  handle_ = std::move(socket);
  port_ = bound;
  set_accept_port(bound);
  set_peer_address_text(dotted_address);
  return 1;
}

void kesl_server_socket_listener::read_fd() {
  // The cap keeps one burst of connects from filling a whole pass; connections still waiting keep
  // the socket readable and are accepted on the next pass.
  for (int i = 0; i < max_accepts_per_pass; ++i) {
    kesl_network_socket accepted;
    uint32_t address = 0;
    int peer_port = 0;
    int code = handle_.accept(&accepted, &address, &peer_port);
    if (code != 0) {
      // A try-again code only means no connection is waiting now, so the loop ends without a
      // report.
      if (!kesl_network_socket::is_try_again(code)) {
        string_buffer text;
        text.append_format("Warning in kesl_server_socket_listener::read_fd(), accept failed, '%s'.",
                           kesl_network_socket::name_of(code));
        library_code_notify(text.c_str(), KESL_SOFTFAIL, module_server_listener);
      }
      return;
    }
    ++accepted_count_;
    char peer[20];
    kesl_format_ipv4(address, peer, sizeof peer);
    if (on_accept_) on_accept_(accepted, peer, peer_port);
  }
}
