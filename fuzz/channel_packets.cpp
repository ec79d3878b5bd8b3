// fuzz-libs: vellmoor_rpc vellmoor_core
//
// Blocks from a hostile peer handed to the channel interface, as its socket
// does once the stream is unframed. Input: records of
//   byte 0   frame kind: bits 0-1 message type (packet, request, response,
//            bogus), bits 2-3 service name, bit 4 a wrong message type name
//   byte 1   data length, then that many data bytes.
// Checked: a packet handler sees exactly what a fresh parse of the same bytes
// gives (nothing of an earlier packet shows through), also when a handler
// takes in another packet before it returns.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/log.h"
#include "kesl_rpc/channel_interface.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"

namespace {

const char* const services[] = {"text_block", "kvp", "rpc/ping", "unknown"};

struct block {
  kesl_rpc_channel_interface::frame_info info;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

block make_block(const uint8_t kind, const unsigned char* data, std::size_t size, const std::string& type_name) {
  block b;
  const int types[] = {kesl_rpc::RPC_MESSAGE_TYPE_PACKET, kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST,
                       kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_RESPONSE, kesl_rpc::RPC_MESSAGE_TYPE_BOGUS};
  b.info.set_message_type(static_cast<kesl_rpc::rpc_message_type>(types[kind & 3]));
  b.info.set_rpc_service_name(services[(kind >> 2) & 3]);
  b.info.set_proto_name((kind & 16) ? "kesl_client_rpc.version_info" : type_name);
  b.info.set_transaction_id(kind >> 5);
  b.data = data;
  b.size = size;
  return b;
}

template <class message_type>
void check_same_as_fresh(const message_type& seen, const unsigned char* data, std::size_t size) {
  message_type fresh;
  if (size > 0 && !fresh.ParseFromArray(data, static_cast<int>(size))) __builtin_trap();  // handed over unreadable
  if (seen.SerializeAsString() != fresh.SerializeAsString()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kesl_set_debug_level(0);
  kesl_rpc_channel_interface channel;
  const block* current = nullptr;
  const block* next = nullptr;
  int depth = 0;

  channel.register_packet_handler(new kesl_rpc_channel_packet_handler<kesl_client_rpc::text_block>(
      "text_block", [&](kesl_rpc_channel_interface* self, const kesl_rpc_frame_info&,
                        const kesl_client_rpc::text_block& message) {
        const block* mine = current;
        check_same_as_fresh(message, mine->data, mine->size);
        // A handler that takes in the following block before it returns.
        if (next != nullptr && depth == 0 && !message.text().empty() && message.text()[0] == 'R') {
          ++depth;
          current = next;
          self->rx_store_block(next->info, next->data, next->size);
          current = mine;
          --depth;
          check_same_as_fresh(message, mine->data, mine->size);
        }
      }));
  channel.register_packet_handler(new kesl_rpc_channel_packet_handler<kesl_client_rpc::generic_kv_event>(
      "kvp", [&](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&,
                 const kesl_client_rpc::generic_kv_event& message) {
        check_same_as_fresh(message, current->data, current->size);
      }));

  const std::string text_type = kesl_client_rpc::text_block::default_instance().GetTypeName();
  const std::string kv_type = kesl_client_rpc::generic_kv_event::default_instance().GetTypeName();
  std::size_t at = 0;
  block previous;
  bool have_previous = false;
  while (at + 2 <= size) {
    const uint8_t kind = data[at];
    std::size_t length = data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    block b = make_block(kind, data + at, length, ((kind >> 2) & 3) == 1 ? kv_type : text_type);
    at += length;
    // The block before is offered again from inside a handler, when asked.
    next = have_previous ? &previous : nullptr;
    current = &b;
    channel.rx_store_block(b.info, b.data, b.size);
    previous = b;
    have_previous = true;
  }
  channel.disable();
  return 0;
}
