#pragma once
// The authenticated channel: sits on the channel base and lets no application
// block through until both ends have proved, in a three-way handshake, that
// each holds the private half of an RSA key signed by the trust key. Each
// side signs the other's random nonce:
//
//   client -> CLIENT_NONCE       (client nonce, client public key)
//   server -> SERVER_NONCE_HASH  (server nonce, signature of the client nonce, server public key)
//   client -> CLIENT_HASH        (signature of the server nonce)   or MESSAGE_TYPE_ABORT
//   server -> SERVER_RESPONSE    (the verdict)
//
// Handshake messages travel in blocks owned by this layer (OWNER_AUTH); after
// the verdict, blocks pass through unchanged. Every fault is final: the
// channel fails with one reason, which its status callback hears and which
// the owning socket reads to close the connection.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "kesl_rpc/channel_base.h"
#include "kesl_rpc/proto/kesl_rpc.pb.h"
#include "kesl_rpc/rk_keys.h"

class kesl_rpc_channel_authenticated {
 public:
  using frame_info = kesl_proto_framer::frame_info;
  // Called with null on success, or with the failure reason.
  using status_callback = void (*)(void* argument, const char* failure_reason);
  // Test seam: makes the own nonce. The default draws 32 symbols of
  // "0"-"9", "a"-"v" from the secure random source and keeps 16.
  using nonce_source = std::function<bool(std::string* nonce)>;

  enum role_value : int { role_client = 1, role_server = 2 };

  // Each handshake message type is accepted only in the state of its number.
  enum state_value : int {
    state_awaiting_client_nonce = 1,  // server
    state_awaiting_server_nonce = 2,  // client
    state_awaiting_client_hash = 3,   // server
    state_awaiting_verdict = 4,       // client
    state_established = 5,
    state_failed = 6,
  };

  static constexpr int nonce_length = 16;
  static constexpr int max_handshake_message_size = 8192;
  // Largest peer key taken in the handshake: checking and using a larger one
  // would stall the thread that runs the connection for a second or more.
  static constexpr int max_peer_key_bits = 8192;
  static constexpr const char* handshake_type_name = "kesl_rpc.kesl_rpc_channel_auth";

  // own_key: this side's key pair (not owned, must outlive the channel).
  // trust_key: the key that must have signed the peer's key (not owned); null
  // takes the process-wide trust key (builtin_keys.h) when it is needed.
  // A client queues its CLIENT_NONCE at once; it goes out after negotiation.
  kesl_rpc_channel_authenticated(const kesl_rk* own_key, int role, const kesl_rk* trust_key = nullptr,
                                 nonce_source make_nonce = {});
  ~kesl_rpc_channel_authenticated();
  kesl_rpc_channel_authenticated(const kesl_rpc_channel_authenticated&) = delete;
  kesl_rpc_channel_authenticated& operator=(const kesl_rpc_channel_authenticated&) = delete;

  // Bytes read from the connection; handshake blocks among them are handled
  // at once. Returns the number taken.
  int rx_store_bytes(const void* bytes, int count);
  // Bytes to write to the connection (the channel base's).
  int tx_get_bytes(void* buffer, int capacity) { return base_.tx_get_bytes(buffer, capacity); }
  bool tx_has_data() const { return base_.tx_has_data(); }
  // How much the receive side can take: 0 once the channel base failed, -1
  // when unbounded.
  int rx_get_remaining_space() const { return base_.rx_get_remaining_space(); }

  // Application blocks, established channel only. 1 when one can be taken.
  int rx_get_block_available();
  // Hands the held application block over (1), else 0.
  int rx_take_block(std::unique_ptr<frame_info>* out_info, std::unique_ptr<unsigned char[]>* out_data,
                    std::size_t* out_size);
  // Sends an application block; established channel only. Returns 1 or 0.
  int tx_send_block(const frame_info& info, const void* data, std::size_t size);

  // Null while sound. A failure of the layers below fails this channel too.
  const char* get_failure_reason();
  // The peer key's name once the peer key is known, else null.
  const char* peer_name() const;
  bool is_established() const { return state_ == state_established; }
  int state() const { return state_; }
  int role() const { return role_; }

  void set_status_callback(status_callback callback, void* argument);

  kesl_rpc_channel_base& channel_base() { return base_; }

 private:
  bool make_own_nonce();
  const kesl_rk* trust_key();
  bool send_oob_auth_proto(const kesl_rpc::kesl_rpc_channel_auth& message);
  void handle_auth_packet(const frame_info& info, const unsigned char* data, std::size_t size);
  void server_handle_client_nonce(const kesl_rpc::kesl_rpc_channel_auth& message);
  void client_handle_server_nonce_hash(const kesl_rpc::kesl_rpc_channel_auth& message);
  void try_finish_3way_handshake(const kesl_rpc::kesl_rpc_channel_auth& message);
  void client_handle_verdict(const kesl_rpc::kesl_rpc_channel_auth& message);
  // Imports and checks the peer's public key text; false when unusable.
  bool accept_peer_key(const std::string& text);
  void general_auth_failure(const char* reason);
  void report_status(const char* failure_reason);

  int role_;
  int state_ = state_failed;
  kesl_rpc_channel_base base_;
  const kesl_rk* own_key_;
  const kesl_rk* trust_key_;
  nonce_source make_nonce_;
  std::string own_nonce_;
  std::unique_ptr<kesl_rk> peer_key_;
  std::string peer_name_;
  bool has_failure_reason_ = false;
  std::string failure_reason_;
  std::unique_ptr<frame_info> held_info_;
  std::unique_ptr<unsigned char[]> held_data_;
  std::size_t held_size_ = 0;
  status_callback status_callback_ = nullptr;
  void* status_argument_ = nullptr;
};
