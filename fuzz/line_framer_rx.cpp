// fuzz-libs: vellmoor_rpc vellmoor_core
//
// The receive side of the line framer, fed by a hostile peer. Input layout:
//   byte 0        how many well-formed frames lead the stream (0-255, mod 8)
//   byte 1        piece size for delivery (1-256), so splits vary
//   then, per leading frame, one length byte and that many data bytes
//   the rest      raw bytes appended to the stream
// Leading frames are made by a real framer, so the fuzzer gets past the
// checksums and reaches what follows a good frame.
//
// Checked: every block handed over, framed again, gives exactly the bytes it
// came from, in order; after a failure no block is handed over.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/log.h"
#include "kesl_rpc/line_framer.h"

namespace {

std::string frame(const std::string& block) {
  kesl_line_framer_basic framer;
  framer.tx_store_data_block(block.data(), block.size());
  std::string out(block.size() + kesl_line_framer_basic::header_size, '\0');
  const int n = framer.tx_get_framed_bytes(out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kesl_set_debug_level(0);  // keep the reports out of the output
  if (size < 2) return 0;
  const int leading = data[0] % 8;
  const std::size_t piece = static_cast<std::size_t>(data[1]) + 1;
  std::size_t at = 2;

  std::string wire;
  for (int i = 0; i < leading && at < size; ++i) {
    const std::size_t length = data[at++];
    const std::size_t take = length < size - at ? length : size - at;
    wire += frame(std::string(reinterpret_cast<const char*>(data + at), take));
    at += take;
  }
  wire.append(reinterpret_cast<const char*>(data + at), size - at);

  kesl_line_framer_basic framer;
  std::size_t checked = 0;  // bytes of the stream accounted for by blocks
  std::unique_ptr<unsigned char[]> block;
  std::size_t block_size = 0;
  for (std::size_t sent = 0; sent < wire.size(); sent += piece) {
    const std::size_t count = piece < wire.size() - sent ? piece : wire.size() - sent;
    if (framer.rx_store_framed_bytes(wire.data() + sent, static_cast<int>(count)) != static_cast<int>(count)) {
      __builtin_trap();
    }
    while (framer.rx_get_data_block(&block, &block_size)) {
      if (framer.get_failure_reason() != nullptr) __builtin_trap();
      const std::string again = frame(std::string(reinterpret_cast<const char*>(block.get()), block_size));
      if (checked + again.size() > sent + count) __builtin_trap();
      if (std::memcmp(again.data(), wire.data() + checked, again.size()) != 0) __builtin_trap();
      checked += again.size();
    }
  }
  return 0;
}
