/*
 * Runs the demo world's game server. It loads the trust and server keys, makes a throw-away TLS
 * identity and listens, then wraps each accepted socket in a connection that feeds the player's
 * text to a kesl_demo_player. One shared_state block is held by the server, by every connection
 * and by the listener's accept callback; it carries the keys, the settings and a pointer back to
 * the server, which the destructor nulls so later callbacks do nothing. The owner calls start()
 * before run_pass(). Each run_pass() drives the registry once, then drops references to
 * connections the registry no longer lists.
 */
#include "tools/demo/demo_server.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/log.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/server_rpc_socket.h"
#include "kesl_rpc/socket_listener.h"
#include "kesl_rpc/ssl_init.h"
#include "kesl_rpc/testing/self_signed_certificate.h"
#include "tools/demo/demo_colours.h"
#include "tools/dev_keys/dev_server_key.h"

namespace {

// Key files are a few kilobytes; anything far larger is not a key file.
constexpr std::streamsize max_key_file_size = 65536;

// Reads at most one byte more than max_key_file_size, so an oversize file is caught without
// reading all of it. Trailing newlines, carriage returns and spaces are stripped, so "abc \r\n"
// becomes "abc". On failure `text` is left as it was and `error` names the path.
bool read_key_file(const std::string& path, std::string* text, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  // The extra byte is the probe: a 65537-byte file fills it, gcount is 65537 and the file is
  // refused, while a 65536-byte file passes.
  std::string content(static_cast<std::size_t>(max_key_file_size) + 1, '\0');
  file.read(content.data(), max_key_file_size + 1);
  std::streamsize got = file.gcount();
  if (got > max_key_file_size) {
    *error = path + " is too large to be a key file";
    return false;
  }
  // A short read at end of file sets failbit, but only gcount is consulted, so any file within the
  // limit is accepted whole.
  content.resize(static_cast<std::size_t>(got));
  while (!content.empty() && (content.back() == '\n' || content.back() == '\r' || content.back() == ' '))
    content.pop_back();
  *text = content;
  return true;
}

}  // namespace

// `error` may be null, in which case messages go to a local string. Either branch must still pass
// the vpks check at the end.
bool kesl_demo_load_keys(const std::string& keys_dir, kesl_rk* trust_key, kesl_rk* server_key, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (keys_dir.empty()) {
    if (!kesl_rpc_load_builtin_trust_key(*trust_key)) {
      *error = "the built-in trust key cannot be loaded";
      return false;
    }
    if (!server_key->ivkt(kesl_dev_server_key_text)) {
      *error = "the development server key cannot be loaded";
      return false;
    }
  } else {
    std::string trust_text, server_text;
    // Both files are read before either is parsed, so a missing or oversize file is reported
    // before any complaint about its contents.
    if (!read_key_file(keys_dir + "/trust.pub", &trust_text, error)) return false;
    if (!read_key_file(keys_dir + "/server.key", &server_text, error)) return false;
    if (!trust_key->ipkt(trust_text.c_str())) {
      *error = keys_dir + "/trust.pub does not hold a public key text";
      return false;
    }
    if (!server_key->ivkt(server_text.c_str())) {
      *error = keys_dir + "/server.key does not hold a private key text";
      return false;
    }
  }
  // Runs for both branches: here the pair has loaded, but the clients' own check would refuse this
  // server key.
  if (!server_key->vpks(*trust_key)) {
    *error = "the server key is not signed by the trust key, so no client would accept it";
    return false;
  }
  return true;
}

// What the connections share with the server, kept alive by each of them: a
// connection may outlive the server object in a registry that is not its own.
struct kesl_demo_server::shared_state {
  kesl_demo_server* server = nullptr;  // null once the server is gone
  kesl_rk trust_key;
  kesl_rk server_key;
  // Copied from the settings by start() before the listener exists, so every connection reads the
  // final values when it is constructed.
  bool allow_flood = false;
  int flood_on_connect = 0;
  int clock_minute = -1;
};

// One per accepted socket. It owns its player and keeps shared_state and the roster alive, so it
// stays usable if the registry holds it after the server object is gone.
class kesl_demo_server::connection : public kesl_server_rpc_socket {
 public:
  // Text blocks of a flood queued per pass while the socket keeps up.
  static constexpr int flood_blocks_per_pass = 8;

  // The base class is built first, so it may use `state` before it is moved. The key pointers it
  // takes point into the shared block, which this connection keeps alive through state_. player_
  // is declared after state_ and roster_, so both are already set when player_ is made.
  connection(std::shared_ptr<shared_state> state, std::shared_ptr<kesl_demo_roster> roster, int accept_port,
             kesl_socket_registry* registry)
      : kesl_server_rpc_socket(accept_port, &state->server_key, role_server, status_function(this),
                               &state->trust_key, registry),
        state_(std::move(state)),
        roster_(std::move(roster)),
        player_(std::make_unique<kesl_demo_player>(&channel_interface(), roster_.get(), state_->allow_flood)) {
    // -1 leaves the game clock running; 0 to 1439 fixes it at that minute.
    player_->set_clock_minute(state_->clock_minute);
    using text_block = kesl_client_rpc::text_block;
    using version_info = kesl_client_rpc::version_info;
    // The handlers capture `this` and test player_, because leave_world resets it while the socket
    // may still process input.
    channel_interface().register_packet_handler(new kesl_rpc_channel_packet_handler<text_block>(
        "text_block", [this](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&, const text_block& message) {
          if (player_) player_->receive_text(message.text());
        }));
    channel_interface().register_packet_handler(new kesl_rpc_channel_packet_handler<version_info>(
        "versioninfo", [this](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&, const version_info& message) {
          kesl_log_at(2, "kesl_demo_server - %s runs client version '%s', protocol '%s'.\n", peer_address_text(),
                      message.client_version().c_str(), message.client_protocol().c_str());
        }));
  }

  // Read by kesl_demo_server::busy() to decide whether its owner should pause between passes.
  bool flooding() const { return player_ && player_->flood_remaining() > 0; }

  // Before closing, a player who is still there hears why.
  void close_with_notice(const char* notice, const char* reason) {
    // A player in stage_gone has already left the world, so no notice is sent.
    if (player_ && player_->stage() != kesl_demo_player::stage_gone) {
      kesl_client_rpc::text_block message;
      message.set_text(notice);
      channel_interface().tx_send_packet("text_block", message);
      kesl_server_rpc_socket::process_received();  // into the channel before the interface closes
    }
    // The actual close comes later through do_delayed_close, which also takes the player out of
    // the world.
    close_delayed(reason);
  }

  // The player ticks only after authentication and before closing, so nothing runs for it during
  // the key handshake.
  void tick_second() override {
    kesl_server_rpc_socket::tick_second();
    if (player_ && is_authenticated() && !is_closing()) player_->tick_second();
  }

 protected:
  // More flood text is made only when the channel and the socket have nothing left to write. The
  // second base pass moves the newly made blocks toward the socket within this same pass.
  void process_received() override {
    kesl_server_rpc_socket::process_received();
    if (!player_ || is_closing()) return;
    // Flood lines go out as fast as the connection takes them: more are
    // made only once everything made before has been written.
    if (player_->flood_remaining() > 0 && !channel().tx_has_data() && !has_requeued_buffer()) {
      player_->flood_some(flood_blocks_per_pass);
      kesl_server_rpc_socket::process_received();
    }
    if (player_->wants_close()) close_delayed("player quit");
  }

  // Both close paths call leave_world. It resets player_, so a second call returns early and the
  // player leaves the world once.
  void do_delayed_close(const char* reason) override {
    leave_world();
    kesl_server_rpc_socket::do_delayed_close(reason);
  }

  void do_transport_failed_close(const char* reason) override {
    kesl_log_at(2, "kesl_demo_server - connection from %s closed, '%s'.\n", peer_address_text(),
                reason ? reason : "(null)");
    leave_world();
    kesl_server_rpc_socket::do_transport_failed_close(reason);
  }

  // The server's own keepalive: three missed answers in a row end the
  // connection, as the client does.
  void keepalive_status(bool failed, int, int, int, int) override {
    if (!failed) {
      keepalive_failures_ = 0;
      return;
    }
    if (++keepalive_failures_ >= 3) transport_failed("rpc keepalive timeout");
  }

 private:
  // A non-null failure_reason means authentication was refused. Otherwise the player starts,
  // either with the login dialogue or, when flood_on_connect is above 0, as a guest with a flood
  // of that many lines.
  static status_callback status_function(connection* self) {
    return [self](kesl_server_rpc_socket*, const char* peer_name, const char* failure_reason) {
      if (failure_reason != nullptr) {
        kesl_log_at(1, "kesl_demo_server - refused a connection from %s, '%s'.\n", self->peer_address_text(),
                    failure_reason);
        return;
      }
      kesl_log_at(2, "kesl_demo_server - %s authenticated as '%s'.\n", self->peer_address_text(),
                  peer_name ? peer_name : "(null)");
      // player_ is already null if the connection has left the world.
      if (!self->player_) return;
      if (self->state_->flood_on_connect > 0)
        self->player_->begin_with_flood(self->state_->flood_on_connect);
      else
        self->player_->begin();
    };
  }

  // lost_link is called only for a player still in the world, then the player is destroyed.
  void leave_world() {
    if (!player_) return;
    if (player_->stage() != kesl_demo_player::stage_gone) player_->lost_link();
    player_.reset();
  }

  std::shared_ptr<shared_state> state_;
  std::shared_ptr<kesl_demo_roster> roster_;
  std::unique_ptr<kesl_demo_player> player_;
  int keepalive_failures_ = 0;
};

// own_registry_ is declared before registry_, so its pointer exists by the time registry_ is set.
// When a registry is passed in, the server owns none.
kesl_demo_server::kesl_demo_server(kesl_socket_registry* registry)
    : own_registry_(registry ? nullptr : std::make_unique<kesl_socket_registry>()),
      registry_(registry ? registry : own_registry_.get()),
      shared_(std::make_shared<shared_state>()),
      roster_(std::make_shared<kesl_demo_roster>()) {
  shared_->server = this;
}

kesl_demo_server::~kesl_demo_server() {
  // Nulled first, so an accept callback firing during teardown cannot reach a server being
  // destroyed.
  shared_->server = nullptr;
  for (auto& hold : connections_) {
    auto* socket = static_cast<connection*>(hold->get());
    // transport_failed ends each connection without the farewell text that stop() sends.
    if (!socket->is_closing()) socket->transport_failed("demo world stopped");
  }
  connections_.clear();
  if (auto* listener = static_cast<kesl_server_socket_listener*>(listener_.get())) listener->close();
  listener_.reset();
}

bool kesl_demo_server::start(const kesl_demo_settings& settings, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  // A live listener means start() already succeeded. Every failure below leaves listener_ empty,
  // so start() can be tried again.
  if (listener_) {
    *error = "already started";
    return false;
  }
  if (!kesl_demo_load_keys(settings.keys_dir, &shared_->trust_key, &shared_->server_key, error)) return false;
  shared_->allow_flood = settings.allow_flood;
  shared_->flood_on_connect = settings.flood_on_connect;
  shared_->clock_minute = settings.clock_minute;

  // A throw-away certificate: clients do not verify it, the key handshake
  // inside TLS is what proves who the server is.
  kesl_tls_identity identity;
  if (!kesl_make_self_signed_identity("vellmoor-demo", 30, &identity)) {
    *error = "cannot make a TLS certificate";
    return false;
  }
  kesl_ssl_settings ssl;
  ssl.certificate_pem = identity.certificate_pem;
  ssl.private_key_pem = identity.private_key_pem;
  // init_ssl reports success as 1.
  if (init_ssl(&ssl) != 1) {
    *error = "cannot set up TLS";
    return false;
  }

  // The callback captures the shared block, not `this`, and accepts only while state->server is
  // non-null.
  std::shared_ptr<shared_state> state = shared_;
  auto* listener = new kesl_server_socket_listener(
      [state](kesl_network_socket& accepted, const char* peer_address, int peer_port) {
        if (state->server) state->server->accept(accepted, peer_address, peer_port);
      },
      registry_);
  listener_.reset(listener);
  // On failure the listener is closed and released, leaving the server unstarted.
  if (listener->listen_on(settings.address.c_str(), settings.port) != 1) {
    *error = "cannot listen on " + settings.address + ":" + std::to_string(settings.port);
    listener->close();
    listener_.reset();
    return false;
  }
  // When settings.port is 0, this is the port the system picked.
  port_ = listener->port();
  return true;
}

void kesl_demo_server::accept(kesl_network_socket& accepted, const char* peer_address, int peer_port) {
  auto* socket = new connection(shared_, roster_, port_, registry_);
  // The reference is stored before start_accepted, so the connection counts for busy() and stop()
  // from the start.
  connections_.push_back(std::make_unique<kesl_server_socket_ref>(socket));
  kesl_log_at(2, "kesl_demo_server - connection from %s:%d.\n", peer_address, peer_port);
  socket->start_accepted(std::move(accepted), peer_address, peer_port);
}

void kesl_demo_server::run_pass() {
  registry_->run_pass();
  forget_closed_connections();
}

void kesl_demo_server::forget_closed_connections() {
  // A closed connection is left to the registry, which destroys it once its
  // output has gone.
  std::erase_if(connections_, [this](const std::unique_ptr<kesl_server_socket_ref>& hold) {
    // A connection stays listed until the registry has let it go, so its final output still counts
    // toward stop()'s wait.
    return !registry_->is_listed(hold->get());
  });
}

bool kesl_demo_server::busy() const {
  for (const auto& hold : connections_) {
    if (static_cast<const connection*>(hold->get())->flooding()) return true;
  }
  return false;
}

int kesl_demo_server::connection_count() const { return static_cast<int>(connections_.size()); }

bool kesl_demo_server::stop(int max_ms) {
  if (auto* listener = static_cast<kesl_server_socket_listener*>(listener_.get())) listener->close();
  listener_.reset();
  for (auto& hold : connections_) {
    auto* socket = static_cast<connection*>(hold->get());
    if (!socket->is_closing())
      socket->close_with_notice("\n" DEMO_BRIGHT_RED "The demo world is shutting down. Farewell!" DEMO_RESET "\n", "demo world stopping");
  }
  auto start = std::chrono::steady_clock::now();
  // Polls every 2 ms. With max_ms 0 no pass runs, and the result only says whether the list was
  // already empty.
  while (!connections_.empty() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(max_ms)) {
    run_pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return connections_.empty();
}
