/*
 * Implements the scripted world on the RPC stack: a loopback listener wraps each accepted stream
 * in a connection that records the text blocks and client versions it receives, greets the client
 * once its key handshake succeeds, and can drop keepalive requests or flip a byte of its next
 * output. Nothing runs by itself: every socket advances only inside the registry's passes, which
 * the caller drives through run_pass. run_pass also drops the holds of sockets the registry no
 * longer lists. The send methods reach only connections that are authenticated and not closing.
 * start must succeed before any pass, and the destructor fails open connections and closes the
 * listener before running its last passes.
 */
#include "tests/e2e/scripted_world.h"

#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "kesl_rpc/server_rpc_socket.h"
#include "kesl_rpc/socket_buffer.h"
#include "kesl_rpc/socket_listener.h"
#include "kesl_rpc/ssl_init.h"
#include "kesl_rpc/testing/self_signed_certificate.h"
#include "tools/demo/demo_server.h"

class e2e_scripted_world::connection : public kesl_server_rpc_socket {
 public:
  // The handlers registered here write straight into the world's vectors, so received text and
  // versions stay readable after the connection is gone; `accept_port` is the world's listening
  // port.
  connection(e2e_scripted_world& world, int accept_port)
      : kesl_server_rpc_socket(accept_port, &world.server_key_, role_server, status_function(&world, this),
                               &world.trust_key_, &world.registry_),
        world_(world) {
    channel_interface().register_packet_handler(new kesl_rpc_channel_packet_handler<kesl_client_rpc::text_block>(
        "text_block", [this](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&,
                             const kesl_client_rpc::text_block& message) { world_.received_.push_back(message.text()); }));
    channel_interface().register_packet_handler(new kesl_rpc_channel_packet_handler<kesl_client_rpc::version_info>(
        "versioninfo", [this](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&,
                              const kesl_client_rpc::version_info& message) {
          world_.client_versions_.push_back(message.client_version());
        }));
  }

  void send_text(const std::string& text) {
    kesl_client_rpc::text_block message;
    message.set_text(text);
    channel_interface().tx_send_packet("text_block", message);
  }

  void send_event(const std::string& key, const std::string& value) {
    kesl_client_rpc::generic_kv_event message;
    message.set_key(key);
    message.set_kvalue(value);
    channel_interface().tx_send_packet("kvp", message);
  }

  void send_popup_window(const tessel_rpc::popup_window& message) {
    channel_interface().tx_send_packet("popup_window_create", message);
  }

 protected:
  // As the base does, except that withheld keepalive requests never reach
  // the channel interface, which would answer them.
  void process_received() override {
    if (!channel().is_established()) return;
    std::unique_ptr<kesl_rpc_frame_info> info;
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    while (channel().rx_take_block(&info, &data, &size)) {
      // Only transaction requests to the keepalive service count here; keepalive responses and
      // every other block pass through unchanged.
      const bool keepalive_request = info->rpc_service_name() == kesl_rpc_channel_interface::keepalive_service &&
                                     info->message_type() == kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST;
      // A withheld request is counted but never stored, so the channel interface has nothing to
      // answer.
      if (world_.withhold_keepalive_ && keepalive_request)
        ++world_.withheld_;
      else
        channel_interface().rx_store_block(*info, data.get(), size);
    }
    while (channel_interface().take_outgoing_block(&info, &data, &size)) channel().tx_send_block(*info, data.get(), size);
  }

  kesl_socket_buffer* next_outgoing_buffer() override {
    kesl_socket_buffer* buffer = kesl_server_rpc_socket::next_outgoing_buffer();
    // The flip waits for authentication so the key handshake itself stays intact; a last byte of
    // 0x41 leaves as 0xBE, and clearing the flag limits the flip to one buffer.
    if (buffer && world_.corrupt_pending_ && is_authenticated() && buffer->length() > 0) {
      buffer->data()[buffer->length() - 1] ^= 0xff;
      world_.corrupt_pending_ = false;
      world_.corruption_sent_ = true;
    }
    return buffer;
  }

 private:
  // A non-null failure reason means the handshake failed on this side and only counts a refusal;
  // success counts the client and sends the greeting on that connection alone.
  static status_callback status_function(e2e_scripted_world* world, connection* self) {
    return [world, self](kesl_server_rpc_socket*, const char*, const char* failure_reason) {
      if (failure_reason) {
        ++world->refused_;
        return;
      }
      ++world->authenticated_;
      self->send_text(greeting);
    };
  }

  e2e_scripted_world& world_;
};

e2e_scripted_world::e2e_scripted_world() = default;

e2e_scripted_world::~e2e_scripted_world() {
  // Connections that are already closing are left to finish by themselves; the others are failed
  // before their holds are released.
  for (auto& hold : connections_) {
    auto* socket = static_cast<connection*>(hold->get());
    if (!socket->is_closing()) socket->transport_failed("scripted world stopped");
  }
  connections_.clear();
  if (auto* listener = static_cast<kesl_server_socket_listener*>(listener_.get())) listener->close();
  listener_.reset();
  // Lets the registry finish the closes while everything they refer to lives.
  for (int i = 0; i < 20; ++i) registry_.run_pass();
}

bool e2e_scripted_world::start(bool refuse_clients, std::string* error) {
  if (!kesl_demo_load_keys("", &trust_key_, &server_key_, error)) return false;
  // With `refuse_clients`, the loaded trust key is replaced by a freshly generated stranger key,
  // so no key signed by the demo key verifies.
  if (refuse_clients) trust_key_.clear();
  if (refuse_clients && !trust_key_.generate(2048, "stranger", "stranger-1")) {
    *error = "cannot make a stranger key";
    return false;
  }
  kesl_tls_identity identity;
  if (!kesl_make_self_signed_identity("scripted-world", 1, &identity)) {
    *error = "cannot make a TLS certificate";
    return false;
  }
  kesl_ssl_settings ssl;
  ssl.certificate_pem = identity.certificate_pem;
  ssl.private_key_pem = identity.private_key_pem;
  if (init_ssl(&ssl) != 1) {
    *error = "cannot set up TLS";
    return false;
  }
  auto* listener = new kesl_server_socket_listener(
      [this](kesl_network_socket& accepted, const char* peer_address, int peer_port) {
        // The hold goes into `connections_` before start_accepted, so the socket is already
        // tracked when its first callbacks run.
        auto* socket = new connection(*this, port_);
        connections_.push_back(std::make_unique<kesl_server_socket_ref>(socket));
        socket->start_accepted(std::move(accepted), peer_address, peer_port);
      },
      &registry_);
  listener_.reset(listener);
  // Port 0 lets the system choose a free port, which is read back into `port_` below.
  if (listener->listen_on("127.0.0.1", 0) != 1) {
    *error = "cannot listen on loopback";
    return false;
  }
  port_ = listener->port();
  return true;
}

void e2e_scripted_world::run_pass() {
  registry_.run_pass();
  // Holds of sockets the registry has dropped are erased, so connection_count counts only sockets
  // the registry still lists.
  std::erase_if(connections_, [this](const std::unique_ptr<kesl_server_socket_ref>& hold) {
    return !registry_.is_listed(hold->get());
  });
}

void e2e_scripted_world::send_text(const std::string& text) {
  for (auto& hold : connections_) {
    auto* socket = static_cast<connection*>(hold->get());
    if (socket->is_authenticated() && !socket->is_closing()) socket->send_text(text);
  }
}

void e2e_scripted_world::send_event(const std::string& key, const std::string& value) {
  for (auto& hold : connections_) {
    auto* socket = static_cast<connection*>(hold->get());
    if (socket->is_authenticated() && !socket->is_closing()) socket->send_event(key, value);
  }
}

void e2e_scripted_world::send_popup_window(const std::string& name, const std::string& title,
                                           const std::string& command, const std::string& options) {
  tessel_rpc::popup_window message;
  message.set_name(name);
  message.set_display_name(title);
  message.set_command(command);
  message.set_options(options);
  for (auto& hold : connections_) {
    auto* socket = static_cast<connection*>(hold->get());
    if (socket->is_authenticated() && !socket->is_closing()) socket->send_popup_window(message);
  }
}

void e2e_scripted_world::close_clients(const char* reason) {
  for (auto& hold : connections_) {
    auto* socket = static_cast<connection*>(hold->get());
    // close_delayed lets queued output leave before the connection ends, unlike the immediate
    // transport_failed used by the destructor.
    if (!socket->is_closing()) socket->close_delayed(reason);
  }
}

// Counts the holds left by the last run_pass, so a closed connection still counts until the next
// pass.
int e2e_scripted_world::connection_count() const { return static_cast<int>(connections_.size()); }
