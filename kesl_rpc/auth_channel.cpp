/*
 * Wraps a lower framed channel in a challenge-response handshake before any data may pass. The
 * client sends its nonce and public key. The server checks that key against the trust key, signs
 * the client nonce, and returns its own nonce and key. The client checks that signature and signs
 * the server nonce, and the server's verdict ends the exchange. Handshake frames carry the auth
 * owner and are consumed inside rx_get_block_available. Every failure goes through
 * general_auth_failure, which wipes the nonce and peer key, sets the failed state and reports one
 * lasting reason to the status callback.
 */
#include "kesl_rpc/auth_channel.h"

#include <openssl/crypto.h>

#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/string_buffer.h"
#include "kesl_rpc/builtin_keys.h"

namespace {

using kesl_rpc::kesl_rpc_channel_auth;

// Tags every report with this module's id so that log filtering can pick it out.
void notify(const char* text, unsigned flags) {
  library_code_notify(text, flags, KESL_MOD_RPC_AUTH_CHANNEL);
}

// The secure default: 32 symbols drawn, the first 16 kept.
bool secure_nonce(std::string* nonce) {
  char symbols[33];
  if (!kesl_secure_random_text(symbols, 32)) return false;
  nonce->assign(symbols, kesl_rpc_channel_authenticated::nonce_length);
  OPENSSL_cleanse(symbols, sizeof symbols);
  return true;
}

// handle_auth_packet looks up the text for message type t at index t. The abort type returns
// before any lookup.
const char* const wrong_state_reports[] = {
    nullptr,
    "Error in kesl_rpc_channel_authenticated::handle_auth_packet(), not in cnonce wait state.",
    "Error in kesl_rpc_channel_authenticated::handle_auth_packet(), not in snonce wait state.",
    "Error in kesl_rpc_channel_authenticated::handle_auth_packet(), not in hash wait state.",
    "Error in kesl_rpc_channel_authenticated::handle_auth_packet(), not in verdict wait state.",
};

}  // namespace

// When no nonce source is given, secure_nonce is used; tests can pass a fixed source instead.
kesl_rpc_channel_authenticated::kesl_rpc_channel_authenticated(const kesl_rk* own_key, int role,
                                                               const kesl_rk* trust_key,
                                                               nonce_source make_nonce)
    : role_(role),
      base_(role),
      own_key_(own_key),
      trust_key_(trust_key),
      make_nonce_(make_nonce ? std::move(make_nonce) : nonce_source(secure_nonce)) {
  // The server sends nothing until the client's nonce arrives.
  if (role == role_server) {
    state_ = state_awaiting_client_nonce;
    return;
  }
  if (role != role_client) {
    notify("kesl_rpc_channel_authenticated created with bogus server/client flag.", KESL_SANITY);
    state_ = state_failed;
    return;
  }
  // The state is set before any step that can fail, so that general_auth_failure can override it
  // with the failed state.
  state_ = state_awaiting_server_nonce;
  string_buffer key_text(max_handshake_message_size);
  // The client needs a private key because it will later sign the server nonce. Exporting the
  // public key, or making the nonce, failing ends the channel before anything is sent.
  if (!own_key_ || !own_key_->has_private_key() || !own_key_->epkt(key_text) || !make_own_nonce()) {
    general_auth_failure("Internal Error");
    return;
  }
  kesl_rpc_channel_auth message;
  message.set_message_type(kesl_rpc::CLIENT_NONCE);
  message.set_client_nonce(own_nonce_);
  message.set_client_public_key(key_text.c_str());
  send_oob_auth_proto(message);
}

// The callback is cleared first, so nothing is called back while the object is being destroyed;
// the nonce is then wiped.
kesl_rpc_channel_authenticated::~kesl_rpc_channel_authenticated() {
  status_callback_ = nullptr;
  OPENSSL_cleanse(own_nonce_.data(), own_nonce_.size());
}

void kesl_rpc_channel_authenticated::set_status_callback(status_callback callback, void* argument) {
  status_callback_ = callback;
  status_argument_ = argument;
}

const char* kesl_rpc_channel_authenticated::peer_name() const {
  return peer_key_ ? peer_key_->name() : nullptr;
}

bool kesl_rpc_channel_authenticated::make_own_nonce() {
  own_nonce_.clear();
  return make_nonce_(&own_nonce_);
}

// Falls back to the built-in trust key on first use. A null result is not cached, so the lookup
// runs again on the next call.
const kesl_rk* kesl_rpc_channel_authenticated::trust_key() {
  if (!trust_key_) trust_key_ = kesl_rpc_trust_key();
  return trust_key_;
}

// While the handshake is running, incoming blocks are processed at once, so that replies go out
// without waiting for the caller to ask for data.
int kesl_rpc_channel_authenticated::rx_store_bytes(const void* bytes, int count) {
  int taken = base_.rx_store_bytes(bytes, count);
  if (state_ != state_established) rx_get_block_available();
  return taken;
}

// Returns 1 while a data block is held. Handshake frames are handled and dropped in the loop, and
// the loop goes on because more frames may be queued. A data frame that arrives before the channel
// is established is a protocol error.
int kesl_rpc_channel_authenticated::rx_get_block_available() {
  if (get_failure_reason()) return 0;
  // At most one block is held; it is reported again until rx_take_block moves it out.
  if (held_info_) return 1;
  std::unique_ptr<frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  while (base_.rx_get_block(&info, &data, &size)) {
    if (info->owner() == kesl_rpc::OWNER_AUTH) {
      handle_auth_packet(*info, data.get(), size);
      info.reset();
      data.reset();
      // A handshake message that failed the channel stops the loop; any frames still queued stay
      // unread.
      if (state_ == state_failed) return 0;
      continue;
    }
    if (state_ == state_established) {
      held_info_ = std::move(info);
      held_data_ = std::move(data);
      held_size_ = size;
      return 1;
    }
    notify("Error in kesl_rpc_channel_authenticated::rx_get_block_available(), got data frame in non-data mode?",
           KESL_PERR);
    general_auth_failure("Protocol Error");
    return 0;
  }
  return 0;
}

int kesl_rpc_channel_authenticated::rx_take_block(std::unique_ptr<frame_info>* out_info,
                                                  std::unique_ptr<unsigned char[]>* out_data,
                                                  std::size_t* out_size) {
  // Null out-pointers simply drop the matching part of the block.
  if (state_ != state_established || !rx_get_block_available()) return 0;
  if (out_info) *out_info = std::move(held_info_);
  if (out_data) *out_data = std::move(held_data_);
  if (out_size) *out_size = held_size_;
  // Emptying held_info_ makes the next rx_get_block_available read a fresh block from the lower
  // channel.
  held_info_.reset();
  held_data_.reset();
  held_size_ = 0;
  return 1;
}

int kesl_rpc_channel_authenticated::tx_send_block(const frame_info& info, const void* data, std::size_t size) {
  if (state_ != state_established) return 0;
  // The auth owner is reserved for handshake frames, which only send_oob_auth_proto may produce.
  if (info.owner() == kesl_rpc::OWNER_AUTH) {
    notify("kesl_rpc_channel_authenticated upper layer attempted to send frame owned by us", KESL_SANITY);
    // A layer above that forges handshake blocks is broken: end the connection.
    general_auth_failure("Internal Error");
    return 0;
  }
  return base_.tx_send_block(info, data, size);
}

// Sends through base_ directly, which skips the established-state check of tx_send_block; this is
// how handshake messages can go out before data is allowed. The message must fit in
// max_handshake_message_size and is serialized to exactly its own size.
bool kesl_rpc_channel_authenticated::send_oob_auth_proto(const kesl_rpc_channel_auth& message) {
  std::size_t size = message.ByteSizeLong();
  if (size > static_cast<std::size_t>(max_handshake_message_size)) {
    string_buffer text(200);
    text.append_format("Error in kesl_rpc_channel_authenticated::send_oob_auth_proto(), proto frame size %d is too large.",
                       static_cast<int>(size));
    notify(text.c_str(), KESL_SANITY);
    general_auth_failure("Internal Error");
    return false;
  }
  std::vector<unsigned char> buffer(max_handshake_message_size);
  if (!message.SerializeToArray(buffer.data(), static_cast<int>(size))) {
    notify("Error in kesl_rpc_channel_authenticated::send_oob_auth_proto(), proto serialize failed?", KESL_SANITY);
    general_auth_failure("Internal Error");
    return false;
  }
  frame_info info;
  info.set_owner(kesl_rpc::OWNER_AUTH);
  info.set_proto_name(handshake_type_name);
  if (!base_.tx_send_block(info, buffer.data(), size)) {
    general_auth_failure("Internal Error");
    return false;
  }
  return true;
}

void kesl_rpc_channel_authenticated::handle_auth_packet(const frame_info& info, const unsigned char* data,
                                                        std::size_t size) {
  if (info.proto_name() != handshake_type_name) {
    string_buffer text;
    text.set_quiet(true);  // the peer's type name may be long; the start says enough
    text.append(
            "Error in kesl_rpc_channel_authenticated::handle_auth_packet(), expected proto type "
            "kesl_rpc.kesl_rpc_channel_auth, got type ")
        .append(info.proto_name().c_str())
        .append(".");
    notify(text.c_str(), KESL_PERR);
    general_auth_failure("Protocol Error");
    return;
  }
  kesl_rpc_channel_auth message;
  // An empty payload skips parsing, so the default message type then faces the same range check.
  bool parsed = size == 0 || message.ParseFromArray(data, static_cast<int>(size));
  int type = message.message_type();
  if (!parsed || type < kesl_rpc::CLIENT_NONCE || type > kesl_rpc::MESSAGE_TYPE_ABORT) {
    notify("Error in kesl_rpc_channel_authenticated::handle_auth_packet(), parse failed.", KESL_PERR);
    general_auth_failure("Protocol Error");
    return;
  }
  // An abort from the peer is accepted in any state.
  if (type == kesl_rpc::MESSAGE_TYPE_ABORT) {
    general_auth_failure("Peer Requested Close");
    return;
  }
  // Each awaiting state equals the type of the message it waits for, so any message out of order
  // fails here.
  if (type != state_) {
    notify(wrong_state_reports[type], KESL_PERR);
    general_auth_failure("Protocol Error");
    return;
  }
  switch (type) {
    case kesl_rpc::CLIENT_NONCE: server_handle_client_nonce(message); break;
    case kesl_rpc::SERVER_NONCE_HASH: client_handle_server_nonce_hash(message); break;
    case kesl_rpc::CLIENT_HASH: try_finish_3way_handshake(message); break;
    case kesl_rpc::SERVER_RESPONSE: client_handle_verdict(message); break;
    default: break;
  }
}

// peer_key_ is replaced only when the key text imports within max_peer_key_bits and verifies
// against the trust key. Empty text, or having no trust key, is refused.
bool kesl_rpc_channel_authenticated::accept_peer_key(const std::string& text) {
  const kesl_rk* trust = trust_key();
  if (text.empty() || !trust) return false;
  auto key = std::make_unique<kesl_rk>();
  if (!key->ipkt(text.c_str(), max_peer_key_bits) || !key->vpks(*trust)) return false;
  peer_key_ = std::move(key);
  return true;
}

// A nonce longer than nonce_length is accepted; a shorter one is not.
void kesl_rpc_channel_authenticated::server_handle_client_nonce(const kesl_rpc_channel_auth& message) {
  if (message.client_nonce().size() < static_cast<std::size_t>(nonce_length)) {
    general_auth_failure("Bad Client Nonce");
    return;
  }
  if (!accept_peer_key(message.client_public_key())) {
    general_auth_failure("Bad Client Public Key");
    return;
  }
  string_buffer signature(max_handshake_message_size);
  string_buffer key_text(max_handshake_message_size);
  // The server signs the client's nonce to prove its own key, and sends its public key so that the
  // client can check that signature.
  if (!own_key_ || !own_key_->ss(message.client_nonce().c_str(), signature) || !own_key_->epkt(key_text) ||
      !make_own_nonce()) {
    general_auth_failure("Internal Error");
    return;
  }
  kesl_rpc_channel_auth reply;
  reply.set_message_type(kesl_rpc::SERVER_NONCE_HASH);
  reply.set_server_hash(signature.c_str());
  reply.set_server_nonce(own_nonce_);
  reply.set_server_public_key(key_text.c_str());
  // The state advances only if the reply went out; a failed send has already set the failed state.
  if (send_oob_auth_proto(reply)) state_ = state_awaiting_client_hash;
}

void kesl_rpc_channel_authenticated::client_handle_server_nonce_hash(const kesl_rpc_channel_auth& message) {
  if (message.server_nonce().size() < static_cast<std::size_t>(nonce_length)) {
    general_auth_failure("Bad Server Nonce");
    return;
  }
  if (!accept_peer_key(message.server_public_key())) {
    general_auth_failure("Bad Server Public Key");
    return;
  }
  // The server must have signed the exact nonce this client sent. If sending the abort fails, its
  // "Internal Error" becomes the recorded reason, and "Invalid Login" is only logged.
  if (!peer_key_->vss(own_nonce_.c_str(), message.server_hash().c_str())) {
    kesl_rpc_channel_auth abort;
    abort.set_message_type(kesl_rpc::MESSAGE_TYPE_ABORT);
    send_oob_auth_proto(abort);
    general_auth_failure("Invalid Login");
    return;
  }
  string_buffer signature(max_handshake_message_size);
  // Signing the server's nonce is what proves the client's key to the server.
  if (!own_key_ || !own_key_->ss(message.server_nonce().c_str(), signature)) {
    general_auth_failure("Internal Error");
    return;
  }
  kesl_rpc_channel_auth reply;
  reply.set_message_type(kesl_rpc::CLIENT_HASH);
  reply.set_client_hash(signature.c_str());
  if (send_oob_auth_proto(reply)) state_ = state_awaiting_verdict;
}

void kesl_rpc_channel_authenticated::try_finish_3way_handshake(const kesl_rpc_channel_auth& message) {
  kesl_rpc_channel_auth verdict;
  verdict.set_message_type(kesl_rpc::SERVER_RESPONSE);
  // The state becomes established before the verdict is sent. If the send fails, the channel is
  // failed and the success report is skipped.
  if (peer_key_ && peer_key_->vss(own_nonce_.c_str(), message.client_hash().c_str())) {
    state_ = state_established;
    verdict.set_connect_status(kesl_rpc::CONNECT_SUCCESS);
    if (send_oob_auth_proto(verdict)) report_status(nullptr);
    return;
  }
  notify("Error in kesl_rpc_channel_authenticated::try_finish_3way_handshake(), bad hash compare.", KESL_PERR);
  // The failure wipes the nonce and the peer key first; the failure verdict still goes out,
  // because it uses base_ directly.
  general_auth_failure("Invalid Client Credentials");
  verdict.set_connect_status(kesl_rpc::CONNECT_FAIL);
  send_oob_auth_proto(verdict);
}

void kesl_rpc_channel_authenticated::client_handle_verdict(const kesl_rpc_channel_auth& message) {
  // Any status other than success is a rejection.
  if (message.connect_status() == kesl_rpc::CONNECT_SUCCESS) {
    state_ = state_established;
    report_status(nullptr);
    return;
  }
  notify("kesl_rpc_channel_authenticated::client_handle_auth_failure(), server rejected us.", KESL_PERR);
  general_auth_failure("Client Credentials Rejected");
}

void kesl_rpc_channel_authenticated::general_auth_failure(const char* reason) {
  // Secrets are wiped on every failure, even repeated ones.
  OPENSSL_cleanse(own_nonce_.data(), own_nonce_.size());
  own_nonce_.clear();
  peer_key_.reset();
  state_ = state_failed;
  // The first reason sticks. Later calls only log the new reason and report the first one again.
  if (has_failure_reason_) {
    string_buffer text;
    text.append("kesl_rpc_channel_authenticated::general_auth_failure(), already got failure reason '")
        .append(failure_reason_.c_str())
        .append("', new fail string '")
        .append(reason)
        .append("'.");
    notify(text.c_str(), KESL_SANITY);
    report_status(failure_reason_.c_str());
    return;
  }
  // A lower-level failure is appended to this layer's reason: "Protocol Error" with a lower reason
  // "X" gives "Protocol Error - X". A null reason keeps the lower text alone.
  const char* lower = base_.get_failure_reason();
  if (lower) {
    failure_reason_ = reason ? std::string(reason) + " - " + lower : std::string(lower);
  } else if (!reason) {
    notify("kesl_rpc_channel_authenticated double null failure string?", KESL_SANITY);
    failure_reason_ = "internal failure - double null(?)";
  } else {
    failure_reason_ = reason;
  }
  has_failure_reason_ = true;
  report_status(failure_reason_.c_str());
}

const char* kesl_rpc_channel_authenticated::get_failure_reason() {
  if (has_failure_reason_) return failure_reason_.c_str();
  // Even a query can fail the channel here: it records the lower failure, sets the failed state
  // and fires the callback.
  if (base_.get_failure_reason()) {
    general_auth_failure(nullptr);
    return failure_reason_.c_str();
  }
  return nullptr;
}

// A null reason tells the callback that the handshake succeeded.
void kesl_rpc_channel_authenticated::report_status(const char* failure_reason) {
  if (status_callback_) status_callback_(status_argument_, failure_reason);
}
