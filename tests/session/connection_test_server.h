#pragma once
// A game server for the connection tests, built from the project's own RPC
// stack in the server role: it listens on 127.0.0.1 (a free port), accepts
// TLS with a certificate made at test time, answers the negotiation and the
// server side of the handshake with the development server key, and records
// what the client sends. Scripted misbehaviour: keepalive requests withheld,
// a corrupted frame, a different trust key (so the client's key is refused).

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kesl_rpc/channel_interface.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/server_rpc_socket.h"
#include "kesl_rpc/socket_listener.h"
#include "tests/kesl_rpc/socket_test_support.h"

// One accepted connection on the server's side.
class test_server_socket : public kesl_server_rpc_socket {
 public:
  test_server_socket(const kesl_rk* trust_key, kesl_socket_registry* registry)
      : kesl_server_rpc_socket(0, dev_server_key(), role_server, make_callback(this), trust_key, registry) {
    using text_block = kesl_client_rpc::text_block;
    using version_info = kesl_client_rpc::version_info;
    channel_interface().register_packet_handler(new kesl_rpc_channel_packet_handler<text_block>(
        "text_block", [this](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&, const text_block& message) {
          commands.push_back(message.text());
        }));
    channel_interface().register_packet_handler(new kesl_rpc_channel_packet_handler<version_info>(
        "versioninfo", [this](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&, const version_info& message) {
          versions.push_back(message);
        }));
  }

  std::vector<std::string> commands;  // text of each text_block received
  std::vector<kesl_client_rpc::version_info> versions;
  int status_calls = 0;
  bool authenticated_ok = false;
  std::string failure;
  // While set, the client's keepalive requests are dropped unanswered.
  bool withhold_keepalive = false;
  int withheld = 0;
  // Set: the next bytes written are a frame with wrong check bytes.
  bool corrupt_next = false;

  int send_text(const std::string& text) {
    kesl_client_rpc::text_block message;
    message.set_text(text);
    return channel_interface().tx_send_packet("text_block", message);
  }

 protected:
  void process_received() override {
    if (!channel().is_established()) return;
    std::unique_ptr<kesl_rpc_frame_info> info;
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    while (channel().rx_take_block(&info, &data, &size)) {
      bool keepalive_request = info->rpc_service_name() == kesl_rpc_channel_interface::keepalive_service &&
                               info->message_type() == kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST;
      if (withhold_keepalive && keepalive_request)
        ++withheld;
      else
        channel_interface().rx_store_block(*info, data.get(), size);
    }
    while (channel_interface().take_outgoing_block(&info, &data, &size)) channel().tx_send_block(*info, data.get(), size);
  }

  kesl_socket_buffer* next_outgoing_buffer() override {
    if (!corrupt_next) return kesl_server_rpc_socket::next_outgoing_buffer();
    corrupt_next = false;
    kesl_socket_buffer* buffer = kesl_socket_buffer::create();
    // A length of 4 with wrong check bytes, then 4 data bytes.
    const unsigned char frame[] = {4, 0, 0, 0, 1, 2, 3, 4, 5, 6, 'd', 'a', 't', 'a'};
    std::memcpy(buffer->data(), frame, sizeof frame);
    buffer->set_length(sizeof frame);
    return buffer;
  }

  // The server's own keepalive is not under test; a withheld request must
  // not make the server give up first.
  void keepalive_status(bool, int, int, int, int) override {}

 private:
  static status_callback make_callback(test_server_socket* self) {
    return [self](kesl_server_rpc_socket*, const char*, const char* failure) {
      ++self->status_calls;
      self->authenticated_ok = failure == nullptr;
      self->failure = failure ? failure : "";
    };
  }
};

class connection_test_server {
 public:
  // `trust_key` null: the built-in trust key, which signed the client's key.
  explicit connection_test_server(kesl_socket_registry* registry, const kesl_rk* trust_key = nullptr)
      : registry_(registry), trust_key_(trust_key) {
    auto* listener = new kesl_server_socket_listener(
        [this](kesl_network_socket& accepted, const char* address, int peer_port) {
          auto* socket = new test_server_socket(trust_key_, registry_);
          sockets.push_back(socket);
          holds_.emplace_back(std::make_unique<kesl_server_socket_ref>(socket));
          if (prepare) prepare(socket);
          socket->start_accepted(std::move(accepted), address, peer_port);
        },
        registry_);
    listening_ = listener->listen_on("127.0.0.1", 0) == 1;
    port_ = listener->port();
    listener_hold_.reset(listener);
  }
  ~connection_test_server() {
    if (auto* listener = static_cast<kesl_server_socket_listener*>(listener_hold_.get())) listener->close();
  }

  bool listening() const { return listening_; }
  int port() const { return port_; }
  // The newest accepted connection, or null.
  test_server_socket* last() const { return sockets.empty() ? nullptr : sockets.back(); }
  bool last_authenticated() const { return last() && last()->authenticated_ok; }

  std::vector<test_server_socket*> sockets;
  // Runs on each accepted socket before it starts.
  std::function<void(test_server_socket*)> prepare;

 private:
  kesl_socket_registry* registry_;
  const kesl_rk* trust_key_;
  bool listening_ = false;
  int port_ = 0;
  kesl_server_socket_ref listener_hold_;
  std::vector<std::unique_ptr<kesl_server_socket_ref>> holds_;
};
