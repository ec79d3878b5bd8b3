// fuzz-libs: vellmoor_rpc vellmoor_core
//
// The receive side of the proto framer, fed by a hostile peer. Input layout:
//   byte 0        piece size for delivery (1-256)
//   then chunks   one length byte and that many bytes, each sent as one
//                 well-formed line frame (so frame-info parsing sees
//                 arbitrary bytes), until a length byte of 255
//   the rest      raw bytes appended to the stream
// Checked: no block is handed over once the framer has failed, the failure
// stays the same once set, and every block has a frame info and a buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/log.h"
#include "kesl_rpc/line_framer.h"
#include "kesl_rpc/proto_framer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kesl_set_debug_level(0);
  if (size < 1) return 0;
  const std::size_t piece = static_cast<std::size_t>(data[0]) + 1;
  std::size_t at = 1;

  kesl_line_framer_basic framer_for_wire;
  while (at < size && data[at] != 255) {
    const std::size_t length = data[at++];
    const std::size_t take = length < size - at ? length : size - at;
    framer_for_wire.tx_store_data_block(data + at, take);
    at += take;
  }
  std::string wire(static_cast<std::size_t>(framer_for_wire.tx_bytes_available()), '\0');
  wire.resize(static_cast<std::size_t>(framer_for_wire.tx_get_framed_bytes(wire.data(), static_cast<int>(wire.size()))));
  if (at < size) wire.append(reinterpret_cast<const char*>(data + at + 1), size - at - 1);

  kesl_proto_framer framer;
  std::string first_failure;
  std::unique_ptr<kesl_proto_framer::frame_info> info;
  std::unique_ptr<unsigned char[]> block;
  std::size_t block_size = 0;
  for (std::size_t sent = 0; sent < wire.size(); sent += piece) {
    const std::size_t count = piece < wire.size() - sent ? piece : wire.size() - sent;
    framer.rx_store_framed_bytes(wire.data() + sent, static_cast<int>(count));
    while (framer.rx_take_block(&info, &block, &block_size)) {
      if (!info || !block || !first_failure.empty()) __builtin_trap();
      // What a frame info holds must serialize again.
      std::string again;
      if (!info->SerializeToString(&again)) __builtin_trap();
    }
    if (const char* reason = framer.get_failure_reason()) {
      if (first_failure.empty()) {
        first_failure = reason;
      } else if (first_failure != reason) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
