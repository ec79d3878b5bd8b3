/*
 * Implements game_connection around at most one rpc_socket. socket_ is the pointer used for calls,
 * and socket_hold_ keeps a reference to the same socket. forget_socket detaches the socket and
 * drops both, and each ending path calls it last so a new connect can start. start_rpc_connect
 * checks, in order, that no socket is held, the port range, the host lookup and the client key
 * before it creates a socket. connect, disconnect, menu_connect and verify_disconnect wrap these
 * steps with screen updates. Every visible effect goes through owner_.
 */
#include "session/connection.h"

#include <cstdio>
#include <cstring>

#include "config/system_config.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "kesl_rpc/network_socket.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "session/connection_key.h"
#include "session/connection_owner.h"
#include "session/connection_texts.h"
#include "session/default_hosts.h"
#include "session/host_cache.h"
#include "session/rpc_socket.h"
#include "session/version_report.h"

namespace {

// Upper bound of the port check in start_rpc_connect; ports below 1 fail too.
constexpr int highest_port = 65535;

}  // namespace

// A null cache falls back to the process-wide host cache, while the registry is passed unchanged
// to every rpc_socket. The uuid is read from the system configuration each time a version report
// is sent.
game_connection::game_connection(kesl_connection_owner* owner, kesl_host_cache* cache, kesl_socket_registry* registry)
    : owner_(owner),
      cache_(cache ? cache : &kesl_host_cache::instance()),
      registry_(registry),
      server_host_(kesl_default_game_host),
      server_port_(kesl_default_game_port),
      key_source_(&kesl_game_connection_client_key),
      uuid_source_([] { return std::string(kesl_client_system_config::instance().get_uuid()); }),
      setup_deadline_seconds_(rpc_socket::default_setup_deadline_seconds) {}

// Fails the socket at once, without waiting for queued output, then drops both references.
game_connection::~game_connection() {
  if (!socket_) return;
  rpc_socket* socket = socket_;
  socket->detach();
  socket->transport_failed("game connection destroyed");
  forget_socket();
}

// A null host becomes empty, and a port of 0 or less falls back to default_port; for example,
// set_server("h", -1) keeps "h" and default_port.
void game_connection::set_server(const char* host, int port) {
  server_host_ = host ? host : "";
  server_port_ = port > 0 ? port : default_port;
}

void game_connection::forget_socket() {
  if (!socket_) return;
  socket_->detach();
  socket_ = nullptr;
  socket_hold_.reset();
}

bool game_connection::start_rpc_connect(const char* host, int port, std::string* failure_reason) {
  // Writes the reason only when a pointer was given, and always yields false.
  auto fail = [failure_reason](const char* reason) {
    if (failure_reason) *failure_reason = reason;
    return false;
  };
  // A second start while a socket is held is refused rather than replacing that socket.
  if (socket_) {
    kesl_log_at(1, "Error in start_rpc_connect(), connection already in progress?\n");
    return fail(kesl_text_lookup_failed);
  }
  // For example, port 70000 produces the formatted invalid-port text.
  if (port < 1 || port > highest_port) {
    char text[100];
    std::snprintf(text, sizeof text, kesl_text_invalid_port_format, port);
    kesl_log_at(1, "Error in start_rpc_connect(), port %d out of range.\n", port);
    return fail(text);
  }
  uint32_t address = 0;
  if (!cache_->lookup(host, &address)) {
    kesl_log_at(2, "Error in socket_helper_do_dns_lookup(), dns lookup failed.\n");
    return fail(kesl_text_lookup_failed);
  }
  // 20 bytes hold any dotted IPv4 text, which is at most 15 characters plus the terminator.
  char dotted[20];
  kesl_format_ipv4(address, dotted, sizeof dotted);

  // Without its key the client could only fail the handshake later, having
  // sent nothing; better to say so now.
  const kesl_rk* key = key_source_ ? key_source_() : nullptr;
  if (!key) return fail(kesl_text_no_client_key);

  // The socket is stored in both socket_ and socket_hold_ before it starts, so it is already held
  // if start_connection fails.
  auto* socket = new rpc_socket(this, key, registry_);
  socket->set_setup_deadline_seconds(setup_deadline_seconds_);
  socket_ = socket;
  socket_hold_.reset(socket);
  if (socket->start_connection(dotted, port)) return true;
  // A socket that could not start closes by itself; holding on to it would
  // block every later connect.
  forget_socket();
  return fail(kesl_text_lookup_failed);
}

// Connected means established, not merely held.
bool game_connection::is_connected() const { return socket_ && socket_->is_established(); }

bool game_connection::send_command(const char* text) {
  if (!socket_) {
    kesl_log_at(1, "Error in send_command(), no connection available?\n");
    return false;
  }
  const char* line = text ? text : "";
  // strnlen stops at max_command_length. For example, a 6000-character line sends 5998 characters
  // plus '\n', 5999 bytes in all.
  std::size_t length = strnlen(line, max_command_length);
  kesl_client_rpc::text_block block;
  std::string* bytes = block.mutable_text();
  bytes->assign(line, length);
  bytes->push_back('\n');
  // Only a result of 1 counts as sent.
  return socket_->channel_interface().tx_send_packet("text_block", block) == 1;
}

void game_connection::close_connection(const char* reason) {
  if (!socket_) return;
  rpc_socket* socket = socket_;
  socket->mark_ended_by_player();
  // The reason is set before the close is started.
  if (reason) socket->set_close_reason(reason);
  // An established connection first sends what is queued; one still being
  // set up has nothing worth waiting for.
  if (socket->is_established())
    socket->close_delayed("close_connection");
  else
    socket->transport_failed("close_connection");
  forget_socket();
}

void game_connection::socket_disconnect(const char* reason) {
  // The screen is shown first, even when no socket is held.
  kesl_show_disconnected_screen(*owner_, reason ? reason : kesl_text_connection_closed);
  if (!socket_) {
    kesl_log_at(1, "Error in socket_disconnect(), no connection available?\n");
    return;
  }
  socket_->close_delayed("socket_disconnect");  // ignored by a socket already closing
  forget_socket();
}

void game_connection::show_network_message(const char* text) { kesl_show_network_message(*owner_, text); }

// Each given pointer receives a value: the four figures on success, 0 otherwise.
bool game_connection::latency_figures(int* my_latency, int* my_average, int* peer_latency, int* peer_average) const {
  int figures[4] = {0, 0, 0, 0};
  bool ok = is_connected() && socket_->get_latency(&figures[0], &figures[1], &figures[2], &figures[3]) != 0;
  int* out[4] = {my_latency, my_average, peer_latency, peer_average};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = ok ? figures[i] : 0;
  return ok;
}

// Only my latency reaches the display; the other three figures are ignored.
void game_connection::latency_update(int my_latency, int, int, int) { owner_->update_ping_display(my_latency); }

bool game_connection::send_version_info() {
  if (!socket_) return false;
  // Without a source, the report carries an empty uuid.
  std::string uuid = uuid_source_ ? uuid_source_() : std::string();
  return kesl_send_version_info(&socket_->channel_interface(), uuid.c_str()) == 1;
}

void game_connection::register_game_services(rpc_socket* socket) {
  // Only the socket currently held registers services, so a call from any other socket does
  // nothing.
  if (socket && socket == socket_) owner_->register_game_services(&socket->channel_interface());
}

bool game_connection::connect(int port) {
  owner_->clear_hint_buttons();
  kesl_write_connecting(*owner_);
  std::string reason;
  // A port of 0 or less uses the chosen server_port_.
  bool started = start_rpc_connect(server_host_.c_str(), port > 0 ? port : server_port_, &reason);
  if (!started) {
    // When a connected socket was already held, the start fails and that connection is closed with
    // the reason. Otherwise the disconnected screen shows the reason.
    if (is_connected())
      close_connection(reason.c_str());
    else
      kesl_show_disconnected_screen(*owner_, reason.c_str());
  }
  owner_->display_refresh();
  return started;
}

void game_connection::disconnect(const char* reason) {
  // An established connection closes with the default text, after its queued output.
  if (is_connected()) {
    close_connection();
  } else if (socket_) {
    // Still being set up: ends now, and the screen says why.
    close_connection(reason);
  } else {
    kesl_show_disconnected_screen(*owner_, reason);
  }
}

void game_connection::menu_connect() {
  if (is_connected())
    kesl_write_already_connected(*owner_);
  else
    owner_->run_menu_command("connect");
  owner_->display_refresh();
}

void game_connection::verify_disconnect() {
  // The confirmation dialog appears only when connected and in character creation or logged in. A
  // socket in any other stage goes straight to the //disconnect command.
  kesl_session_state state = owner_->current_session_state();
  if (is_connected() &&
      (state == kesl_session_state::character_creation || state == kesl_session_state::logged_in)) {
    kesl_log_at(2, "kesl_mw::verify_disconnect\n");
    owner_->show_disconnect_dialog(state);
  } else if (socket_) {
    owner_->run_menu_command("//disconnect");
  } else {
    kesl_write_not_connected(*owner_);
  }
  owner_->display_refresh();
}

void game_connection::lag_report() {
  int figures[4];
  // The figures are handed on only when available; otherwise null is passed.
  bool available = latency_figures(&figures[0], &figures[1], &figures[2], &figures[3]);
  kesl_write_lag_report(*owner_, is_connected(), available ? figures : nullptr);
}

void game_connection::socket_update_start_connection_status(kesl_connect_progress code) {
  kesl_log_at(2, "kesl_mw::socket_update_start_connection_status() got status %d.\n", static_cast<int>(code));
  // Reset on every status change, so a half-read tag from an earlier connection cannot carry over.
  owner_->reset_tagged_text_parser();
  switch (code) {
    case kesl_connect_progress::failed:
      kesl_log_at(2, "connect status failed\n");
      kesl_write_connect_failed(*owner_);
      break;
    case kesl_connect_progress::transport_up:
      kesl_log_at(2, "connect status success\n");
      break;
    case kesl_connect_progress::authenticated:
      kesl_log_at(2, "connect status auth success\n");
      // Once authenticated, the version report is sent, the display refreshes and the input line
      // switches to the "connected" history.
      send_version_info();
      owner_->display_refresh();
      owner_->set_input_history("connected");
      break;
    default:
      break;
  }
}
