// fuzz-libs: vellmoor_rpc vellmoor_core
//
// The handshake handler of the authenticated channel, fed by a hostile peer.
// The first byte picks the scene:
//   0  raw bytes to a server, after a good request line
//   1  raw bytes to a client, after a good acknowledgement
//   2  framed blocks to a server; bit 2 of the first byte first sends a valid
//      CLIENT_NONCE, so the proof and later steps are reached
//   3  framed blocks to a client; bit 2 first sends a valid SERVER_NONCE_HASH
// Framed scenes read the rest as chunks: two length bytes (little-endian),
// a flag byte (bit 0: owned by the handshake, bit 1: wrong type name) and
// the block's data. Frames are made by a real channel base, so they pass the
// checksums and reach the message handling.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/string_buffer.h"
#include "kesl_rpc/auth_channel.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/channel_base.h"
#include "tools/dev_keys/dev_server_key.h"

namespace {

using kesl_rpc::kesl_rpc_channel_auth;
using channel = kesl_rpc_channel_authenticated;

constexpr const char* fixed_client_nonce = "0123456789abcdef";

struct fixture {
  kesl_rk server_key;
  const kesl_rk* client_key = nullptr;
  const kesl_rk* trust_key = nullptr;
  std::string valid_client_nonce;  // serialized CLIENT_NONCE
  std::string valid_server_reply;  // serialized SERVER_NONCE_HASH for fixed_client_nonce

  fixture() {
    kesl_set_debug_level(0);
    server_key.ivkt(kesl_dev_server_key_text);
    client_key = kesl_rpc_client_key();
    trust_key = kesl_rpc_trust_key();
    string_buffer client_text(8000), server_text(8000), signature(2000);
    client_key->epkt(client_text);
    server_key.epkt(server_text);
    server_key.ss(fixed_client_nonce, signature);

    kesl_rpc_channel_auth hello;
    hello.set_message_type(kesl_rpc::CLIENT_NONCE);
    hello.set_client_nonce("fedcba9876543210");
    hello.set_client_public_key(client_text.c_str());
    valid_client_nonce = hello.SerializeAsString();

    kesl_rpc_channel_auth reply;
    reply.set_message_type(kesl_rpc::SERVER_NONCE_HASH);
    reply.set_server_nonce("0123456789abcdef");
    reply.set_server_hash(signature.c_str());
    reply.set_server_public_key(server_text.c_str());
    valid_server_reply = reply.SerializeAsString();
  }
};

const fixture& keys() {
  static fixture* f = new fixture;
  return *f;
}

void send_block(kesl_rpc_channel_base& peer, bool auth_owned, bool wrong_name, const uint8_t* data, size_t size) {
  kesl_rpc_channel_base::frame_info info;
  if (auth_owned) info.set_owner(kesl_rpc::OWNER_AUTH);
  info.set_proto_name(wrong_name ? "kesl_client_rpc.text_block" : channel::handshake_type_name);
  info.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
  peer.tx_send_block(info, data, size);
}

// Moves bytes both ways until quiet, then takes what the channel offers.
void exchange(channel& under_test, kesl_rpc_channel_base& peer) {
  static unsigned char buffer[65536];
  for (int round = 0; round < 8; ++round) {
    int moved = 0;
    int n = peer.tx_get_bytes(buffer, sizeof buffer);
    if (n > 0) under_test.rx_store_bytes(buffer, n);
    moved += n > 0 ? n : 0;
    n = under_test.tx_get_bytes(buffer, sizeof buffer);
    if (n > 0) peer.rx_store_bytes(buffer, n);
    moved += n > 0 ? n : 0;
    if (moved == 0) break;
  }
  std::unique_ptr<channel::frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  size_t size = 0;
  while (under_test.rx_take_block(&info, &data, &size)) {
  }
  while (peer.rx_get_block(&info, &data, &size)) {
  }
  (void)under_test.get_failure_reason();
  (void)under_test.peer_name();
}

void raw_scene(int role, const uint8_t* data, size_t size) {
  const fixture& f = keys();
  const kesl_rk* own = role == channel::role_server ? &f.server_key : f.client_key;
  channel under_test(own, role, f.trust_key);
  unsigned char buffer[4096];
  if (role == channel::role_server) {
    static const char request[] = "REQUEST kesl_proto_rpc_1.0\n";
    under_test.rx_store_bytes(request, sizeof request - 1);
  } else {
    under_test.tx_get_bytes(buffer, sizeof buffer);
    static const char ack[] = "ACK kesl_proto_rpc_1.0\n";
    under_test.rx_store_bytes(ack, sizeof ack - 1);
  }
  under_test.rx_store_bytes(data, static_cast<int>(size));
  std::unique_ptr<channel::frame_info> info;
  std::unique_ptr<unsigned char[]> block;
  size_t block_size = 0;
  while (under_test.rx_take_block(&info, &block, &block_size)) {
  }
  while (under_test.tx_get_bytes(buffer, sizeof buffer) > 0) {
  }
  (void)under_test.get_failure_reason();
}

void framed_scene(int role, bool valid_prefix, const uint8_t* data, size_t size) {
  const fixture& f = keys();
  const kesl_rk* own = role == channel::role_server ? &f.server_key : f.client_key;
  channel::nonce_source nonce = [](std::string* out) {
    *out = fixed_client_nonce;
    return true;
  };
  channel under_test(own, role, f.trust_key, nonce);
  kesl_rpc_channel_base peer(role == channel::role_server ? kesl_rpc_channel_base::role_client
                                                         : kesl_rpc_channel_base::role_server);
  if (valid_prefix) {
    const std::string& first = role == channel::role_server ? f.valid_client_nonce : f.valid_server_reply;
    send_block(peer, true, false, reinterpret_cast<const uint8_t*>(first.data()), first.size());
  }
  exchange(under_test, peer);
  while (size >= 3) {
    size_t length = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
    uint8_t flags = data[2];
    data += 3;
    size -= 3;
    if (length > size) length = size;
    send_block(peer, flags & 1, flags & 2, data, length);
    data += length;
    size -= length;
    exchange(under_test, peer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t scene = data[0];
  ++data;
  --size;
  switch (scene & 3) {
    case 0: raw_scene(channel::role_server, data, size); break;
    case 1: raw_scene(channel::role_client, data, size); break;
    case 2: framed_scene(channel::role_server, scene & 4, data, size); break;
    default: framed_scene(channel::role_client, scene & 4, data, size); break;
  }
  return 0;
}
