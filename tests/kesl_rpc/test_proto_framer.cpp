// The proto framer: a block is two frames (frame info, then data) on the
// wire byte for byte, blocks survive any split of the stream, and the first
// failure is kept in words.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/proto_framer.h"
#include "support/log_capture.h"
#include "wire_bytes.h"

namespace {

using frame_info = kesl_proto_framer::frame_info;

// Builds the frame info of a plain packet. It sets the proto name and service name as given and
// the message type to PACKET, and leaves every other field at its default.
frame_info packet_info(const std::string& type, const std::string& service) {
  frame_info info;
  info.set_proto_name(type);
  info.set_rpc_service_name(service);
  info.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
  return info;
}

// Pulls queued transmit bytes out in 4096-byte chunks until tx_get_framed_bytes returns 0. The
// result is the whole framed stream of every block sent so far, however many calls that takes.
std::string drain(kesl_proto_framer& framer) {
  std::string out;
  char chunk[4096];
  while (int n = framer.tx_get_framed_bytes(chunk, sizeof chunk)) out.append(chunk, static_cast<std::size_t>(n));
  return out;
}

// Feeds bytes to the receive side, narrowing the length to the int that rx_store_framed_bytes
// takes. The callers here ignore the return value.
int store(kesl_proto_framer& framer, const std::string& bytes) {
  return framer.rx_store_framed_bytes(bytes.data(), static_cast<int>(bytes.size()));
}

// One received or expected block. Data is held as a std::string so that empty data, zero bytes and
// non-text bytes all compare exactly.
struct block {
  frame_info info;
  std::string data;
};

// Takes every complete block the framer holds, in order. rx_take_block returns nonzero while a
// block is ready and fills info, data and size with newly owned buffers. An empty result means
// only that no whole block is ready; it says nothing about whether the stream failed.
std::vector<block> take_all(kesl_proto_framer& framer) {
  std::vector<block> blocks;
  std::unique_ptr<frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  while (framer.rx_take_block(&info, &data, &size)) {
    // Both pointers must be set even for empty data; the empty-data test below also checks that
    // data is non-null.
    EXPECT_NE(info, nullptr);
    EXPECT_NE(data, nullptr);
    blocks.push_back({*info, std::string(reinterpret_cast<const char*>(data.get()), size)});
  }
  return blocks;
}

// One text_block packet as two frames. The first is a ten-byte header followed by the 43-byte
// frame info. The second is another ten-byte header followed by the 7-byte serialized message.
const char* text_block_wire =
    "2B 00 00 00 F4 B8 8C 48 D4 91 "
    "0A 1A 6B 65 73 6C 5F 63 6C 69 65 6E 74 5F 72 70 63 2E 74 65 78 74 5F 62 6C 6F 63 6B "
    "52 0A 74 65 78 74 5F 62 6C 6F 63 6B A0 01 01 "
    "07 00 00 00 F5 BB 01 73 D3 30 0A 05 6C 6F 6F 6B 0A";

// The frame info's size is checked on its own before the streams are compared, so a wrong frame
// info length shows up as its own failure rather than only as a hex mismatch.
TEST(proto_framer_transmit, text_block_packet_matches_the_hand_encoded_stream) {
  kesl_proto_framer framer;
  kesl_client_rpc::text_block message;
  message.set_text("look\n");
  const std::string payload = message.SerializeAsString();
  const frame_info info = packet_info(message.GetTypeName(), "text_block");
  EXPECT_EQ(info.ByteSizeLong(), 43u);

  // tx_send_block returns 1 when it queues a block and 0 when it refuses one (see the oversized
  // test); drain then collects the queued bytes.
  ASSERT_EQ(framer.tx_send_block(info, payload.data(), payload.size()), 1);
  EXPECT_EQ(to_hex(drain(framer)), to_hex(hex_bytes(text_block_wire)));
}

// Receive side of the same stream: stored in one piece, it must yield exactly one block, and that
// block's data must parse back to the text sent.
TEST(proto_framer_receive, hand_encoded_text_block_packet_is_handed_over) {
  kesl_proto_framer framer;
  store(framer, hex_bytes(text_block_wire));
  const std::vector<block> blocks = take_all(framer);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].info.proto_name(), "kesl_client_rpc.text_block");
  EXPECT_EQ(blocks[0].info.rpc_service_name(), "text_block");
  EXPECT_EQ(blocks[0].info.message_type(), kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
  kesl_client_rpc::text_block message;
  ASSERT_TRUE(message.ParseFromString(blocks[0].data));
  EXPECT_EQ(message.text(), "look\n");
}

// Sends five unlike blocks, then replays the stream to fresh receivers in pieces of 1, 7 and 4096
// bytes and as a single piece. Pieces of one byte cut through every header and payload. Every
// split must give the same blocks in the same order with no failure recorded.
TEST(proto_framer, blocks_survive_any_split_of_the_stream) {
  std::vector<block> sent;
  frame_info request;
  request.set_proto_name("kesl_server_rpc.keepalive_info");
  request.set_rpc_service_name("rpc/ping");
  request.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST);
  // A value above the int32 range; it must round-trip, so the id travels as an unsigned 32-bit
  // field.
  request.set_transaction_id(4000000000u);
  request.set_transaction_timeout_ms(-1);
  request.set_spare_2(-3);  // the unnamed fields travel unchanged
  request.set_spare_11(11);
  sent.push_back({request, hex_bytes("08 2A")});
  frame_info failure;
  failure.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_ERROR_RESPONSE);
  failure.set_transaction_id(7);
  failure.set_failure_type(kesl_rpc::RPC_FAILURE_TYPE_UNKNOWN_SERVICE_NAME);
  failure.set_failure_message("Unknown transaction service name");
  // A transaction error response with no proto name and empty data.
  sent.push_back({failure, ""});
  frame_info auth;
  auth.set_proto_name("kesl_rpc.kesl_rpc_channel_auth");
  auth.set_owner(kesl_rpc::OWNER_AUTH);
  // 9000 bytes of data is more than drain's 4096-byte chunk, so this block alone needs several
  // tx_get_framed_bytes calls.
  sent.push_back({auth, std::string(9000, 'a')});
  // A frame info too large for the serializer's stack buffer.
  sent.push_back({packet_info("kesl_client_rpc.text_block", std::string(5000, 's')), "x"});
  sent.push_back({frame_info(), ""});  // an all-default frame info is an empty frame

  kesl_proto_framer sender;
  for (const block& b : sent) ASSERT_EQ(sender.tx_send_block(b.info, b.data.data(), b.data.size()), 1);
  const std::string wire = drain(sender);

  // The last choice stores the whole stream in one call.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, wire.size()}) {
    SCOPED_TRACE(piece);
    kesl_proto_framer receiver;
    std::vector<block> got;
    // substr stops at the end of the wire, so the final piece may be shorter than piece.
    for (std::size_t at = 0; at < wire.size(); at += piece) {
      store(receiver, wire.substr(at, piece));
      // Blocks are taken after every store, so state that is partly received must carry over
      // between stores and takes.
      for (block& b : take_all(receiver)) got.push_back(std::move(b));
    }
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      // Frame infos are compared by their serialized bytes, which also covers the spare fields and
      // any field the accessors do not expose.
      EXPECT_EQ(got[i].info.SerializeAsString(), sent[i].info.SerializeAsString()) << "block " << i;
      EXPECT_TRUE(got[i].data == sent[i].data) << "block " << i;
    }
    EXPECT_EQ(receiver.get_failure_reason(), nullptr);
  }
}

// A hand-built frame info holding fields this schema lacks is framed with the lower-level
// kesl_line_framer_basic, so no serializer touches it. Received and then sent on, it must reappear
// unchanged.
TEST(proto_framer_receive, frame_info_fields_unknown_here_are_relayed_unchanged) {
  // Frame info: proto_name "a", the unnamed field 2 = 5, then field 50 = 42
  // and field 60 = "xyz", which this client does not know.
  const std::string info_bytes = hex_bytes("0A 01 61 10 05 90 03 2A E2 03 03 78 79 7A");
  kesl_line_framer_basic peer;
  peer.tx_store_data_block(info_bytes.data(), info_bytes.size());
  peer.tx_store_data_block("d", 1);
  // 100 bytes is enough: two ten-byte headers plus 14 info bytes and 1 data byte give 35. The
  // buffer is then cut to the count returned.
  std::string wire(100, '\0');
  wire.resize(static_cast<std::size_t>(peer.tx_get_framed_bytes(wire.data(), 100)));

  kesl_proto_framer receiver;
  store(receiver, wire);
  const std::vector<block> got = take_all(receiver);
  ASSERT_EQ(got.size(), 1u);
  // The known spare field is read normally; the unknown fields are only carried along.
  EXPECT_EQ(got[0].info.spare_2(), 5);

  // Sent on again, the frame info goes out byte for byte as it came.
  kesl_proto_framer relay;
  ASSERT_EQ(relay.tx_send_block(got[0].info, got[0].data.data(), got[0].data.size()), 1);
  EXPECT_EQ(to_hex(drain(relay)), to_hex(wire));
}

// Empty data passed as nullptr with size 0 is accepted. The data frame is then a header alone, and
// the receiver still hands back a non-null buffer.
TEST(proto_framer_receive, empty_data_is_a_bare_header_and_a_valid_empty_buffer) {
  kesl_proto_framer sender;
  ASSERT_EQ(sender.tx_send_block(packet_info("a.b", "c"), nullptr, 0), 1);
  const std::string wire = drain(sender);
  // The last ten bytes are the data frame's header; no payload bytes follow it.
  EXPECT_EQ(to_hex(wire.substr(wire.size() - 10)), "00 00 00 00 00 00 00 00 69 DF");

  kesl_proto_framer receiver;
  store(receiver, wire);
  std::unique_ptr<frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  // size starts nonzero, so reading 0 afterwards proves rx_take_block wrote it.
  std::size_t size = 5;
  ASSERT_EQ(receiver.rx_take_block(&info, &data, &size), 1);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(info->proto_name(), "a.b");
}

TEST(proto_framer_receive, frame_info_without_its_data_frame_is_held_not_reparsed) {
  kesl_proto_framer sender;
  sender.tx_send_block(packet_info("a.first", "one"), "12345", 5);
  sender.tx_send_block(packet_info("a.second", "two"), "6", 1);
  const std::string wire = drain(sender);
  // A frame's length on the wire is its ten-byte header plus its payload.
  const std::size_t first_info_frame = 10 + packet_info("a.first", "one").ByteSizeLong();

  kesl_proto_framer receiver;
  // Twelve bytes past the info frame is the data frame's header plus two of its five bytes.
  store(receiver, wire.substr(0, first_info_frame + 12));  // info frame and part of the data frame
  // Polling twice checks that a poll neither consumes the held frame info nor reports it as a
  // failure while its data frame is incomplete.
  EXPECT_EQ(receiver.rx_get_block_available(), 0);
  EXPECT_EQ(receiver.rx_get_block_available(), 0);
  EXPECT_EQ(receiver.get_failure_reason(), nullptr);
  store(receiver, wire.substr(first_info_frame + 12));
  const std::vector<block> blocks = take_all(receiver);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].info.proto_name(), "a.first");
  EXPECT_EQ(blocks[0].data, "12345");
  EXPECT_EQ(blocks[1].info.proto_name(), "a.second");
  EXPECT_EQ(blocks[1].data, "6");
}

// Each case corrupts the stream in a different place. The first reason must be kept word for word,
// with its log report checked where one is given. Later good bytes must then yield nothing, and
// only reset() clears the failed state.
TEST(proto_framer_receive, failures_are_kept_in_words_and_stop_all_later_blocks) {
  kesl_proto_framer sender;
  sender.tx_send_block(packet_info("a.b", "svc"), "hello", 5);
  const std::string good = drain(sender);
  const std::size_t info_frame = 10 + packet_info("a.b", "svc").ByteSizeLong();

  // Toggles the lowest bit of one byte in a copy; the expected reasons show the receiver reports
  // this as corruption.
  auto flip = [](std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  struct failure_case {
    const char* name;
    std::string wire;
    const char* reason;
    const char* report;
  };
  // Byte 12 lies in the frame info's payload, just past its ten-byte header, and info_frame + 2
  // lies in the second frame's header. A header fault is reported by the lower layer. A payload
  // fault names frame 1 or 2. An empty report skips the log check.
  const failure_case cases[] = {
      {"frame info that does not parse", hex_bytes("02 00 00 00 00 00 FF FF EB CA FF FF") + good,
       "proto parse failed", "Error in kesl_proto_framer::rx_get_block_available(), proto parse failed"},
      {"frame info whose type name is not UTF-8",
       hex_bytes("03 00 00 00 35 AF A9 70 D8 BC 0A 01 C0"), "proto parse failed", ""},
      {"corrupted data byte of the second frame", flip(good, good.size() - 1),
       "block unframer failure 2 - receive data corruption",
       "Error in kesl_proto_framer::rx_get_block_available() 2, block unframer failure 2 - receive data corruption"},
      {"corrupted header of the second frame", flip(good, info_frame + 2),
       "block unframer failure 2 - receive data corruption", ""},
      {"corrupted data byte of the frame info", flip(good, 12),
       "block unframer failure 1 - receive data corruption",
       "Error in kesl_proto_framer::rx_get_block_available() 1, block unframer failure 1 - receive data corruption"},
      {"corrupted header of the frame info", flip(good, 0), "receive data corruption",
       "Error in kesl_proto_framer::rx_store_framed_bytes(), lower layer failed - receive data corruption"},
      {"oversized frame", hex_bytes("01 09 3D 00 00 00 00 00 57 8E") + good, "receive data corruption",
       "exceeds hardcoded max of 4000000."},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, so a report from an earlier case cannot match.
    log_capture log;
    kesl_proto_framer receiver;
    store(receiver, c.wire);
    EXPECT_EQ(receiver.rx_get_block_available(), 0);
    ASSERT_NE(receiver.get_failure_reason(), nullptr);
    EXPECT_STREQ(receiver.get_failure_reason(), c.reason);
    if (*c.report) {
      EXPECT_TRUE(log.contains(c.report)) << log.text();
    }

    // Once a failure is recorded, even a well-formed block is refused.
    store(receiver, good);
    // With a failure recorded, null out-parameters are passed and 0 must come back.
    EXPECT_EQ(receiver.rx_take_block(nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(receiver.get_failure_reason(), c.reason);  // the first failure stays

    // After reset the good stream must give exactly one block, so nothing stored before reset may
    // remain.
    receiver.reset();
    EXPECT_EQ(receiver.get_failure_reason(), nullptr);
    store(receiver, good);
    EXPECT_EQ(take_all(receiver).size(), 1u);
  }
}

// The limit is 4000000 bytes per frame payload, for data and frame info alike. A block over it is
// refused with 0 and a logged size, nothing is queued, and no failure is recorded, so the framer
// stays usable.
TEST(proto_framer_transmit, oversized_blocks_are_refused_and_nothing_is_queued) {
  log_capture log;
  kesl_proto_framer framer;
  // One byte over the limit.
  const std::string big(4000001, 'd');
  EXPECT_EQ(framer.tx_send_block(packet_info("a.b", "c"), big.data(), big.size()), 0);
  EXPECT_TRUE(log.contains("Error in kesl_proto_framer::tx_send_block(), data frame size 4000001 is too large."));

  frame_info huge;
  huge.set_proto_name(std::string(4000000, 'n'));  // tag, four length bytes and the name
  EXPECT_EQ(framer.tx_send_block(huge, "x", 1), 0);
  EXPECT_TRUE(log.contains("Error in kesl_proto_framer::tx_send_block(), proto frame size 4000005 is too large."));

  // Neither refused block left any bytes queued.
  EXPECT_FALSE(framer.tx_has_data());
  EXPECT_EQ(framer.get_failure_reason(), nullptr);

  // The largest data frame still goes.
  EXPECT_EQ(framer.tx_send_block(packet_info("a.b", "c"), big.data(), 4000000), 1);
}

// On an empty framer, rx_take_block returns 0 and leaves all three out-parameters as they were.
TEST(proto_framer_receive, take_without_a_block_returns_nothing) {
  kesl_proto_framer framer;
  std::unique_ptr<frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 3;
  EXPECT_EQ(framer.rx_take_block(&info, &data, &size), 0);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 3u);
}

}  // namespace
