// fuzz-libs: vellmoor_rpc vellmoor_core
//
// The negotiation line parser of the channel base, fed by a hostile peer in
// either role. Input layout:
//   byte 0  bit 0: role (0 client, 1 server); bit 1: start with a good line
//           ("REQUEST kesl_proto_rpc_1.0" to a server, "ACK ..." to a
//           client) so that data mode and the framers are reached;
//           bits 2-7: transmit buffer size step
//   byte 1  piece size for delivery (1-256)
//   the rest  raw bytes from the peer
// Between pieces the channel's transmit side is drained with a small or a
// large buffer. Checked: a failed channel hands over no block, and an
// established one keeps its state unless it fails.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "kesl_rpc/channel_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kesl_set_debug_level(0);
  if (size < 2) return 0;
  const bool server = data[0] & 1;
  const bool good_start = data[0] & 2;
  const int capacity = 1 + (data[0] >> 2) * 8;  // 1 to 505 bytes
  const std::size_t piece = static_cast<std::size_t>(data[1]) + 1;

  kesl_rpc_channel_base channel(server ? kesl_rpc_channel_base::role_server : kesl_rpc_channel_base::role_client);
  std::vector<char> out(static_cast<std::size_t>(capacity));

  std::string stream;
  if (server) {
    if (good_start) stream = "REQUEST kesl_proto_rpc_1.0\n";
  } else {
    // The client must have spoken before the peer answers.
    std::vector<char> first(64);
    channel.tx_get_bytes(first.data(), static_cast<int>(first.size()));
    if (good_start) stream = "ACK kesl_proto_rpc_1.0\n";
  }
  stream.append(reinterpret_cast<const char*>(data + 2), size - 2);

  for (std::size_t sent = 0; sent < stream.size(); sent += piece) {
    const std::size_t count = piece < stream.size() - sent ? piece : stream.size() - sent;
    const bool was_established = channel.is_established();
    const int taken = channel.rx_store_bytes(stream.data() + sent, static_cast<int>(count));
    if (taken < 0 || taken > static_cast<int>(count)) __builtin_trap();
    while (channel.tx_get_bytes(out.data(), capacity) > 0) {
    }
    while (channel.rx_get_block(nullptr, nullptr, nullptr)) {
      if (!channel.is_established()) __builtin_trap();
    }
    if (was_established && !channel.is_established()) __builtin_trap();
    if (channel.state() == kesl_rpc_channel_base::state_failed && channel.rx_get_block_available()) __builtin_trap();
    (void)channel.get_failure_reason();
  }
  return 0;
}
