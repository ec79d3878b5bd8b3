#pragma once
// A TLS socket that carries one RPC connection: bytes read go up through the
// authenticated channel (which owns the channel base and both framers), and
// once the handshake has succeeded, blocks move each pass between the channel
// and the channel interface, where services are registered and packets and
// transactions are sent.
//
// Use (client):
//   auto* socket = new kesl_server_rpc_socket(0, kesl_rpc_client_key(),
//                                             kesl_server_rpc_socket::role_client, on_status);
//   kesl_server_socket_ref hold(socket);          // keep it while it is in use
//   socket->start_connection("127.0.0.1", 3103);  // dotted address; 0 when it cannot start
//   ... the registry's passes run the connection; on_status hears the
//   handshake's outcome once: register services on channel_interface() there.
//   socket->close_delayed("reason");              // or transport_failed()
// The registry owns the socket and destroys it after it closed and every
// reference has been released; derive and override do_delayed_close /
// do_transport_failed_close to hear of the close.
// Server side: a listener hands each accepted connection to start_accepted()
// of a socket made with role_server and the server's key.

#include <functional>
#include <string>

#include "kesl_rpc/auth_channel.h"
#include "kesl_rpc/channel_interface.h"
#include "kesl_rpc/server_socket_writeable.h"

class kesl_server_rpc_socket : public kesl_server_socket_writeable {
 public:
  enum role_value : int { role_client = 1, role_server = 2 };
  // Hears the handshake's outcome once: failure_reason null on success.
  // peer_name is the peer key's name when known, else null.
  using status_callback =
      std::function<void(kesl_server_rpc_socket* socket, const char* peer_name, const char* failure_reason)>;

  static constexpr int max_read_per_pass = 262144;
  static constexpr int kind_rpc = 0x10;

  // own_key and trust_key are not owned and must outlive the socket; a null
  // trust_key takes the process-wide one.
  kesl_server_rpc_socket(int accept_port, const kesl_rk* own_key, int role, status_callback callback,
                         const kesl_rk* trust_key = nullptr, kesl_socket_registry* registry = nullptr);
  ~kesl_server_rpc_socket() override;

  kesl_rpc_channel_interface& channel_interface() { return interface_; }
  kesl_rpc_channel_authenticated& channel() { return channel_; }
  int role() const { return role_; }
  // The first failure reason seen, or null.
  const char* failure_reason() const { return has_failure_ ? failure_.c_str() : nullptr; }
  bool is_authenticated() const { return channel_.is_established(); }

  const char* peer_name_for_logs() const override { return channel_.peer_name(); }
  const char* kind_name_for_logs() const override { return "rpc"; }
  void tick_second() override;
  void write_text(const char* text) override;
  int get_latency(int* my_latency, int* my_average, int* peer_latency, int* peer_average) const override;

 protected:
  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  void start_connection_success() override;
  void start_connection_failed(const char* reason) override;
  const char* check_failure() override;
  kesl_socket_buffer* next_outgoing_buffer() override;
  void read_data() override;
  void process_received() override;
  void keepalive_status(bool failed, int my_latency, int my_average, int peer_latency, int peer_average) override;

 private:
  static void channel_status(void* argument, const char* failure_reason);
  static void interface_status(void* argument, int failed, int my_latency, int my_average, int peer_latency,
                               int peer_average);
  void deliver_status(const char* failure_reason);
  void record_failure(const char* reason);

  int role_;
  kesl_rpc_channel_interface interface_;
  kesl_rpc_channel_authenticated channel_;
  status_callback callback_;
  bool status_delivered_ = false;
  bool has_failure_ = false;
  std::string failure_;
};
