// The channel interface on its own: packets, transactions, handlers,
// time-outs and the keepalive, with two interfaces wired block to block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "kesl_rpc/channel_interface.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "rpc_upper_fixtures.h"

namespace {

using kesl_client_rpc::text_block;
using kesl_server_rpc::keepalive_info;
using frame_info = kesl_rpc_channel_interface::frame_info;

// One block copied out of an interface's send queue: its header and its payload as bytes.
struct queued_block {
  frame_info info;
  std::string data;
};

// Takes every queued outgoing block in order. Each must come with a payload buffer, even an empty
// one.
std::vector<queued_block> drain(kesl_rpc_channel_interface& channel) {
  std::vector<queued_block> blocks;
  std::unique_ptr<frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  while (channel.take_outgoing_block(&info, &data, &size)) {
    EXPECT_NE(data, nullptr);
    blocks.push_back({*info, std::string(reinterpret_cast<char*>(data.get()), size)});
  }
  return blocks;
}

// Delivers everything `from` queued to `to`; returns how many blocks moved.
int deliver(kesl_rpc_channel_interface& from, kesl_rpc_channel_interface& to) {
  // Blocks move straight from one interface's send queue into the other's receive path, with no
  // framing in between. Replies that the receiving handlers queue are carried back by a later call
  // in the other direction.
  std::vector<queued_block> blocks = drain(from);
  for (const queued_block& b : blocks)
    to.rx_store_block(b.info, reinterpret_cast<const unsigned char*>(b.data.data()), b.data.size());
  return static_cast<int>(blocks.size());
}

text_block text(const std::string& t) {
  text_block m;
  m.set_text(t);
  return m;
}

// Records what a transaction's completion saw. `calls` shows whether it completed once or never,
// and `code` starts at -1 so an untouched record differs from success (0).
struct completion_record {
  int calls = 0;
  int code = -1;
  std::string failure;
  std::string response_text;
  // Passed as a plain function with the record as its void* argument. A null failure text is
  // stored as empty.
  static void callback(kesl_rpc_channel_transaction_cb_1arg<text_block, text_block>* t, void* argument) {
    auto* record = static_cast<completion_record*>(argument);
    ++record->calls;
    record->code = t->failure_code();
    record->failure = t->failure_text() ? t->failure_text() : "";
    record->response_text = t->response().text();
  }
};

using text_transaction = kesl_rpc_channel_transaction_cb_1arg<text_block, text_block>;

// The transaction is created on the heap and handed to the interface. No test deletes it
// afterwards.
text_transaction* new_transaction(const char* service, completion_record* record, const std::string& request = "q") {
  auto* t = new text_transaction(service, &completion_record::callback, record);
  t->request()->set_text(request);
  return t;
}

// An echo service answering each request with its own text, or with an
// application error when the text is "fail".
auto* echo_service(const char* name = "echo") {
  // The service either fills the response or sets a code and failure text. With a code set, the
  // interface sends an error response with empty data instead, as the transaction tests check.
  return new kesl_rpc_channel_transaction_handler<text_block, text_block>(
      name, [](kesl_rpc_channel_interface*, const frame_info&, const text_block& request, text_block* response,
               int* code, string_buffer* failure) {
        if (request.text() == "fail") {
          *code = kesl_rpc::RPC_FAILURE_TYPE_APP_ERROR;
          failure->append("refused");
          return;
        }
        response->set_text(request.text());
      });
}

}  // namespace

TEST(channel_interface_packets, a_packet_is_queued_as_a_typed_block_in_sending_order) {
  kesl_rpc_channel_interface channel;
  text_block message = text("north\n");
  // Returns 1 once the packet is queued.
  ASSERT_EQ(channel.tx_send_packet("text_block", message), 1);
  ASSERT_EQ(channel.tx_send_packet("text_block", text("south\n")), 1);
  EXPECT_EQ(message.text(), "north\n");  // the caller keeps its message

  std::vector<queued_block> blocks = drain(channel);
  ASSERT_EQ(blocks.size(), 2u);
  // The proto name is the message's full type name, while the service name is exactly the string
  // given to tx_send_packet.
  EXPECT_EQ(blocks[0].info.proto_name(), "kesl_client_rpc.text_block");
  EXPECT_EQ(blocks[0].info.rpc_service_name(), "text_block");
  EXPECT_EQ(blocks[0].info.message_type(), kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
  EXPECT_EQ(blocks[0].data, message.SerializeAsString());
  EXPECT_EQ(blocks[1].data, text("south\n").SerializeAsString());
  // Draining empties the send queue.
  EXPECT_FALSE(channel.has_outgoing_blocks());
}

TEST(channel_interface_packets, oversized_and_disabled_sends_are_refused) {
  log_capture log;
  kesl_rpc_channel_interface channel;
  // A 4,000,000-character text serializes to 4,000,005 bytes: one tag byte, four bytes of varint
  // length and the text. It is therefore refused with 0 and logged.
  EXPECT_EQ(channel.tx_send_packet("text_block", text(std::string(4000000, 'x'))), 0);
  EXPECT_TRUE(log.contains("Error in kesl_rpc_channel_interface::tx_send_packet(), service 'text_block', "
                           "proto frame size 4000005 is too large."));
  // The largest block that fits: 4,000,000 bytes once serialized.
  EXPECT_EQ(channel.tx_send_packet("text_block", text(std::string(3999995, 'x'))), 1);
  drain(channel);

  // After disable, both packet and transaction sends return 0. The refused transaction's callback
  // never runs and nothing is queued.
  channel.disable();
  EXPECT_EQ(channel.tx_send_packet("text_block", text("x")), 0);
  EXPECT_TRUE(log.contains(
      "Warning in kesl_rpc_channel_interface::tx_send_packet(), service 'text_block', interface is disabled."));
  completion_record record;
  EXPECT_EQ(channel.tx_own_and_send_transaction(new_transaction("echo", &record)), 0);
  EXPECT_TRUE(log.contains("tx_own_and_send_transaction(), service 'echo', interface is disabled."));
  EXPECT_EQ(record.calls, 0);
  EXPECT_FALSE(channel.has_outgoing_blocks());
}

TEST(channel_interface_packets, received_packets_reach_the_handler_of_their_service) {
  log_capture log;
  kesl_rpc_channel_interface sender, receiver;
  std::vector<std::string> seen;
  // Registration returns 1 when the handler is accepted.
  ASSERT_EQ(receiver.register_packet_handler(new kesl_rpc_channel_packet_handler<text_block>(
                "text_block",
                [&](kesl_rpc_channel_interface* channel, const frame_info&, const text_block& m) {
                  // The handler is given the interface the block arrived on.
                  EXPECT_EQ(channel, &receiver);
                  seen.push_back(m.text());
                })),
            1);
  // Sent as "TEXT_BLOCK", the packet still reaches the handler registered as "text_block". An
  // empty text is delivered like any other.
  sender.tx_send_packet("TEXT_BLOCK", text("one"));
  sender.tx_send_packet("text_block", text(""));
  deliver(sender, receiver);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", ""}));

  sender.tx_send_packet("kvp", text("two"));
  std::vector<queued_block> blocks = drain(sender);
  // With no handler for "kvp" the block is refused with 0 and logged. Null data with size 0 is
  // acceptable input.
  EXPECT_EQ(receiver.rx_store_block(blocks[0].info, nullptr, 0), 0);
  EXPECT_TRUE(log.contains("Warning in kesl_rpc_channel_interface::handle_received_packet(), unknown packet "
                           "service name 'kvp'."));
}

TEST(channel_interface_packets, a_packet_of_the_wrong_type_or_unreadable_is_dropped) {
  log_capture log;
  kesl_rpc_channel_interface receiver;
  int calls = 0;
  receiver.register_packet_handler(new kesl_rpc_channel_packet_handler<text_block>(
      "text_block", [&](kesl_rpc_channel_interface*, const frame_info&, const text_block&) { ++calls; }));
  frame_info info;
  info.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
  info.set_rpc_service_name("text_block");
  info.set_proto_name("kesl_server_rpc.keepalive_info");
  // The service matches but the proto names another type, so the handler rejects the block before
  // its callback.
  receiver.rx_store_block(info, nullptr, 0);
  EXPECT_TRUE(log.contains("Error in kesl_rpc_channel_packet_handler::try_extract_proto(), expected proto type "
                           "'kesl_client_rpc.text_block', got type 'kesl_server_rpc.keepalive_info'."));
  info.set_proto_name("kesl_client_rpc.text_block");
  const unsigned char broken[] = {0x0A, 0x05, 'a'};  // a length running past the end
  // The right type, but the bytes fail to parse.
  receiver.rx_store_block(info, broken, sizeof broken);
  EXPECT_TRUE(log.contains("Error in kesl_rpc_channel_packet_handler::try_extract_proto(), parse failed for type "
                           "'kesl_client_rpc.text_block'."));
  // Neither rejected block reaches the callback.
  EXPECT_EQ(calls, 0);

  info.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_BOGUS);
  // A bogus message type is logged yet returns 1, unlike an unknown packet service, which returns
  // 0.
  EXPECT_EQ(receiver.rx_store_block(info, nullptr, 0), 1);
  EXPECT_TRUE(log.contains("Error in kesl_rpc_channel_interface::rx_store_block(), got bogus message type?"));
}

// Each packet is read on its own: nothing of an earlier packet shows through
// in a later one, whatever its size, and a packet handled while the handler
// is still busy with another (the handler delivering one itself) leaves the
// outer packet's message as it was.
TEST(channel_interface_packets, each_packet_is_read_afresh) {
  kesl_rpc_channel_interface sender, receiver;
  std::vector<std::string> seen;
  std::string outer_after_inner;
  receiver.register_packet_handler(new kesl_rpc_channel_packet_handler<text_block>(
      "text_block", [&](kesl_rpc_channel_interface*, const frame_info&, const text_block& m) {
        // Large texts are recorded only by length. `extra_info` follows "|", so a field left over
        // from an earlier message would show up.
        seen.push_back((m.text().size() > 100 ? "large(" + std::to_string(m.text().size()) + ")" : m.text()) + "|" +
                       m.extra_info());
        // For "outer" the handler sends and delivers a packet to the same receiver while its own
        // call is still running.
        if (m.text() == "outer") {
          sender.tx_send_packet("text_block", text("inner"));
          deliver(sender, receiver);
          // Read after the nested delivery; the test expects the outer message to be unchanged.
          outer_after_inner = m.text() + "|" + m.extra_info();
        }
      }));
  text_block both = text("first");
  both.set_extra_info("extra");
  // reuse_limit + 1 characters, shown as 65537 in the expected list.
  const std::string large(kesl_rpc_channel_packet_handler<text_block>::reuse_limit + 1, 'L');
  sender.tx_send_packet("text_block", both);
  sender.tx_send_packet("text_block", text("second"));
  sender.tx_send_packet("text_block", text(large));
  sender.tx_send_packet("text_block", text("third"));
  // An empty message must arrive with no text and no extra_info carried over from "third".
  sender.tx_send_packet("text_block", text_block());
  both.set_text("outer");
  sender.tx_send_packet("text_block", both);
  deliver(sender, receiver);
  // "inner" comes right after "outer" because it is handled during outer's callback, after outer
  // has been recorded.
  EXPECT_EQ(seen, (std::vector<std::string>{"first|extra", "second|", "large(65537)|", "third|", "|", "outer|extra",
                                            "inner|"}));
  EXPECT_EQ(outer_after_inner, "outer|extra");
}

TEST(channel_interface_handlers, names_are_unique_in_any_letter_case) {
  struct name_case {
    const char* first;
    const char* second;
    int accepted;
  };
  // Names compare case-insensitively and by their first word only. "Text_Block extra words"
  // clashes with "text_block", but "text_blocks" does not.
  const name_case cases[] = {
      {"text_block", "TEXT_BLOCK", 0},
      {"text_block", "Text_Block extra words", 0},
      {"text_block", "text_blocks", 1},
      {"kvp", "hpbar", 1},
  };
  for (const name_case& c : cases) {
    log_capture log;
    kesl_rpc_channel_interface channel;
    ASSERT_EQ(channel.register_packet_handler(new kesl_rpc_channel_packet_handler<text_block>(c.first)), 1);
    auto* second = new kesl_rpc_channel_packet_handler<text_block>(c.second);
    // A refused registration returns 0 and is logged under the first handler's name.
    EXPECT_EQ(channel.register_packet_handler(second), c.accepted) << c.second;
    if (!c.accepted) {
      EXPECT_TRUE(log.contains(std::string("Error in kesl_rpc_channel_interface::register_packet_handler(), "
                                           "duplicate service name '") +
                               c.first + "'."))
          << log.logged();
      delete second;  // refused: still ours
    }
  }
  log_capture log;
  kesl_rpc_channel_interface channel;
  auto* ping_again = echo_service("RPC/PING");
  // The log shows the built-in name in lower case, 'rpc/ping', although "RPC/PING" was offered.
  EXPECT_EQ(channel.register_transaction_handler(ping_again), 0);  // the keepalive service is built in
  EXPECT_TRUE(log.contains("register_transaction_handler(), duplicate service name 'rpc/ping'."));
  delete ping_again;
  // A handler with a null name is refused, and the caller deletes it.
  auto* nameless = new kesl_rpc_channel_packet_handler<text_block>(nullptr);
  EXPECT_EQ(channel.register_packet_handler(nameless), 0);
  EXPECT_TRUE(log.contains("Error in kesl_rpc_channel_interface::register_packet_handler(), null service name?"));
  delete nameless;
}

// A packet finds its handler by the first word of its service name in any
// letter case, among several handlers, whichever came before it; its type
// name is matched the same way.
TEST(channel_interface_handlers, a_packet_finds_its_handler_by_name_in_any_letter_case) {
  struct sent_case {
    const char* service;
    const char* proto;
    const char* reached;  // the handler that got it, or "" for none
  };
  const sent_case cases[] = {
      {"text_block", "kesl_client_rpc.text_block", "text_block"},
      {"TEXT_BLOCK", "kesl_client_rpc.text_block", "text_block"},
      {"Text_Block and more", "KESL_CLIENT_RPC.TEXT_BLOCK", "text_block"},
      {"kvp", "kesl_client_rpc.text_block", "kvp"},
      {"text_block", "kesl_client_rpc.text_block", "text_block"},
      {"hpbar", "kesl_client_rpc.text_block", "hpbar"},
      {"HPBAR", "kesl_client_rpc.text_block", "hpbar"},
      {"text_blocks", "kesl_client_rpc.text_block", ""},
      {"text_block", "kesl_client_rpc.text_blocks", ""},
      {"skyimage", "kesl_client_rpc.text_block", "skyimage"},
  };
  log_capture log;
  kesl_rpc_channel_interface receiver;
  std::string reached;
  // Handlers are registered in a different order from the one the table sends in, so matching does
  // not depend on position.
  for (const char* name : {"hpbar", "kvp", "text_block", "skyimage"}) {
    receiver.register_packet_handler(new kesl_rpc_channel_packet_handler<text_block>(
        name, [&reached, name](kesl_rpc_channel_interface*, const frame_info&, const text_block&) { reached = name; }));
  }
  for (const sent_case& c : cases) {
    // Cleared before each send, so "" means no handler ran.
    reached.clear();
    frame_info info;
    info.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
    info.set_rpc_service_name(c.service);
    info.set_proto_name(c.proto);
    // The proto name must also match the handler's type in any letter case. "text_blocks" reaches
    // nothing, whether used as the service or as the type.
    receiver.rx_store_block(info, nullptr, 0);
    EXPECT_EQ(reached, c.reached) << c.service << " / " << c.proto;
  }
}

TEST(channel_interface_transactions, requests_carry_consecutive_ids_and_their_time_out) {
  kesl_rpc_channel_interface channel;
  completion_record a, b;
  auto* second = new_transaction("echo", &b);
  // -1 means no time-out; such a transaction only completes when the interface is disabled.
  second->set_timeout_ms(-1);
  ASSERT_EQ(channel.tx_own_and_send_transaction(new_transaction("echo", &a, "hello")), 1);
  ASSERT_EQ(channel.tx_own_and_send_transaction(second), 1);
  std::vector<queued_block> blocks = drain(channel);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].info.message_type(), kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST);
  EXPECT_EQ(blocks[0].info.rpc_service_name(), "echo");
  EXPECT_EQ(blocks[0].info.proto_name(), "kesl_client_rpc.text_block");
  // 15000 ms is used when the transaction sets no time-out.
  EXPECT_EQ(blocks[0].info.transaction_timeout_ms(), 15000);
  EXPECT_EQ(blocks[0].data, text("hello").SerializeAsString());
  // Ids start at 1 or more, and each new transaction takes the next one.
  EXPECT_GE(blocks[0].info.transaction_id(), 1u);
  EXPECT_EQ(blocks[1].info.transaction_id(), blocks[0].info.transaction_id() + 1);
  EXPECT_EQ(blocks[1].info.transaction_timeout_ms(), -1);
  // Both stay pending until answered, timed out or closed.
  EXPECT_EQ(channel.pending_transaction_count(), 2);
}

TEST(channel_interface_transactions, a_request_is_answered_by_its_service_and_completes_the_requester) {
  kesl_rpc_channel_interface client, server;
  ASSERT_EQ(server.register_transaction_handler(echo_service()), 1);
  completion_record ok, failed, unknown;
  client.tx_own_and_send_transaction(new_transaction("echo", &ok, "ping me"));
  // "Echo" reaches "echo" regardless of case, and the text "fail" makes the service refuse.
  client.tx_own_and_send_transaction(new_transaction("Echo", &failed, "fail"));
  client.tx_own_and_send_transaction(new_transaction("nosuch", &unknown));
  deliver(client, server);

  // Answers come out in request order: a response, an application error, and an unknown-service
  // failure produced by the server interface itself.
  std::vector<queued_block> answers = drain(server);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].info.message_type(), kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_RESPONSE);
  EXPECT_EQ(answers[0].info.proto_name(), "kesl_client_rpc.text_block");
  EXPECT_EQ(answers[1].info.message_type(), kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_ERROR_RESPONSE);
  EXPECT_EQ(answers[1].info.failure_type(), kesl_rpc::RPC_FAILURE_TYPE_APP_ERROR);
  // An error response carries no payload.
  EXPECT_EQ(answers[1].data, "");
  EXPECT_EQ(answers[2].info.failure_type(), kesl_rpc::RPC_FAILURE_TYPE_UNKNOWN_SERVICE_NAME);
  // Each response finds its pending transaction by id and completes it.
  for (const queued_block& b : answers)
    client.rx_store_block(b.info, reinterpret_cast<const unsigned char*>(b.data.data()), b.data.size());

  EXPECT_EQ(ok.calls, 1);
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.response_text, "ping me");
  EXPECT_EQ(failed.calls, 1);
  EXPECT_EQ(failed.code, kesl_rpc::RPC_FAILURE_TYPE_APP_ERROR);
  EXPECT_EQ(failed.failure, "refused");
  EXPECT_EQ(unknown.code, kesl_rpc::RPC_FAILURE_TYPE_UNKNOWN_SERVICE_NAME);
  EXPECT_EQ(unknown.failure, "Unknown transaction service name");
  // Every answered transaction leaves the pending set.
  EXPECT_EQ(client.pending_transaction_count(), 0);
}

TEST(channel_interface_transactions, unusable_responses_complete_with_a_parse_failure) {
  log_capture log;
  kesl_rpc_channel_interface channel;
  completion_record wrong_type, broken, empty;
  channel.tx_own_and_send_transaction(new_transaction("a", &wrong_type));
  channel.tx_own_and_send_transaction(new_transaction("b", &broken));
  channel.tx_own_and_send_transaction(new_transaction("c", &empty));
  std::vector<queued_block> requests = drain(channel);

  frame_info response;
  response.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_RESPONSE);
  response.set_transaction_id(requests[0].info.transaction_id());
  response.set_proto_name("kesl_server_rpc.keepalive_info");
  // A response of the wrong type still counts as handled (1) and completes its transaction with a
  // parse failure.
  EXPECT_EQ(channel.rx_store_block(response, nullptr, 0), 1);
  EXPECT_TRUE(log.contains("Error in kesl_rpc_channel_transaction_base::try_extract_proto(), expected proto type "
                           "'kesl_client_rpc.text_block', got type 'kesl_server_rpc.keepalive_info'."));

  response.set_transaction_id(requests[1].info.transaction_id());
  response.set_proto_name("kesl_client_rpc.text_block");
  // Bytes that fail to parse as text_block, per the expected log line.
  const unsigned char broken_bytes[] = {0x0A, 0x7F};
  channel.rx_store_block(response, broken_bytes, sizeof broken_bytes);
  EXPECT_TRUE(log.contains("Error in kesl_rpc_channel_transaction_base::try_extract_proto(), parse failed for type "
                           "'kesl_client_rpc.text_block'."));

  response.set_transaction_id(requests[2].info.transaction_id());
  // Null data with size 0 parses as an empty text_block, so this transaction succeeds with code 0.
  channel.rx_store_block(response, nullptr, 0);

  EXPECT_EQ(wrong_type.code, kesl_rpc::RPC_FAILURE_TYPE_RESPONSE_PARSE_FAILURE);
  EXPECT_EQ(wrong_type.failure, "response proto parse failed");
  EXPECT_EQ(broken.code, kesl_rpc::RPC_FAILURE_TYPE_RESPONSE_PARSE_FAILURE);
  EXPECT_EQ(empty.calls, 1);
  EXPECT_EQ(empty.code, 0);
  EXPECT_EQ(empty.response_text, "");
}

TEST(channel_interface_transactions, a_malformed_request_gets_no_answer) {
  log_capture log;
  kesl_rpc_channel_interface server;
  server.register_transaction_handler(echo_service());
  frame_info request;
  request.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST);
  request.set_rpc_service_name("echo");
  request.set_proto_name("kesl_client_rpc.version_info");
  request.set_transaction_id(7);
  // A request whose proto names another type is taken (1) but never handled. No answer, not even
  // an error response, is queued.
  EXPECT_EQ(server.rx_store_block(request, nullptr, 0), 1);
  EXPECT_FALSE(server.has_outgoing_blocks());
  EXPECT_TRUE(log.contains("Error in kesl_rpc_channel_transaction_handler::try_extract_proto(), expected proto type "
                           "'kesl_client_rpc.text_block', got type 'kesl_client_rpc.version_info'."));
}

TEST(channel_interface_transactions, a_failure_response_without_a_code_is_sent_as_unknown) {
  log_capture log;
  kesl_rpc_channel_interface channel;
  frame_info request;
  request.set_transaction_id(42);
  // A code of 0 is no failure code. The interface sends UNKNOWN with a fixed message instead and
  // logs the omission.
  channel.send_transaction_failure_response(request, 0, nullptr);
  // Given a code but a null text, the failure message stays empty.
  channel.send_transaction_failure_response(request, kesl_rpc::RPC_FAILURE_TYPE_NOT_FOUND, nullptr);
  std::vector<queued_block> blocks = drain(channel);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].info.transaction_id(), 42u);
  EXPECT_EQ(blocks[0].info.failure_type(), kesl_rpc::RPC_FAILURE_TYPE_UNKNOWN);
  EXPECT_EQ(blocks[0].info.failure_message(), "(caller did not specify an error code)");
  EXPECT_TRUE(log.contains("send_transaction_failure_response(), no failure code set."));
  EXPECT_EQ(blocks[1].info.failure_type(), kesl_rpc::RPC_FAILURE_TYPE_NOT_FOUND);
  EXPECT_EQ(blocks[1].info.failure_message(), "");
}

TEST(channel_interface_timeouts, transactions_expire_on_the_tick_their_time_runs_out) {
  log_capture log;
  // The constructor's function supplies the keepalive schedule's random value; returning 1 fixes
  // it. The first ping falls on tick 30, after the 20 ticks used here.
  kesl_rpc_channel_interface channel([](int) { return 1; });
  completion_record standard, short_one, endless;
  channel.tx_own_and_send_transaction(new_transaction("a", &standard));
  auto* quick = new_transaction("b", &short_one);
  // 2500 ms expires on tick 3, not tick 2.
  quick->set_timeout_ms(2500);
  channel.tx_own_and_send_transaction(quick);
  auto* forever = new_transaction("c", &endless);
  forever->set_timeout_ms(-1);
  channel.tx_own_and_send_transaction(forever);
  std::vector<queued_block> requests = drain(channel);

  // The 15000 ms default expires on tick 15; the -1 transaction never does.
  for (int tick = 1; tick <= 20; ++tick) {
    channel.tick_second();
    EXPECT_EQ(short_one.calls, tick >= 3 ? 1 : 0) << "tick " << tick;
    EXPECT_EQ(standard.calls, tick >= 15 ? 1 : 0) << "tick " << tick;
  }
  EXPECT_EQ(standard.code, kesl_rpc::RPC_FAILURE_TYPE_TIMEOUT);
  EXPECT_EQ(standard.failure, "transaction timeout");
  EXPECT_EQ(endless.calls, 0);

  // A response arriving after the time-out is reported and dropped.
  frame_info late;
  late.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_RESPONSE);
  late.set_transaction_id(requests[0].info.transaction_id());
  // A response for an id that is no longer pending returns 0 and is logged.
  EXPECT_EQ(channel.rx_store_block(late, nullptr, 0), 0);
  std::string expected = "Error in kesl_rpc_channel_interface::handle_transaction_response(), pending transaction id " +
                         std::to_string(requests[0].info.transaction_id()) + " not found, possibly timed out.";
  EXPECT_TRUE(log.contains(expected)) << log.logged();
  EXPECT_EQ(standard.calls, 1);

  // The endless one completes only when the interface closes.
  channel.disable();
  EXPECT_EQ(endless.calls, 1);
  EXPECT_EQ(endless.code, kesl_rpc::RPC_FAILURE_TYPE_TIMEOUT);
  EXPECT_EQ(channel.pending_transaction_count(), 0);
}

// Destroying the interface drops pending transactions without running their callbacks, so `calls`
// stays 0.
TEST(channel_interface_timeouts, destruction_drops_pending_transactions_without_completing_them) {
  completion_record record;
  {
    kesl_rpc_channel_interface channel;
    channel.tx_own_and_send_transaction(new_transaction("a", &record));
  }
  EXPECT_EQ(record.calls, 0);
}

namespace {

// The five figures are the status callback's arguments, each -1 until the first call.
struct latency_record {
  int calls = 0;
  int failed = -1, my = -1, my_average = -1, peer = -1, peer_average = -1;
  static void callback(void* argument, int failed, int my, int my_average, int peer, int peer_average) {
    auto* r = static_cast<latency_record*>(argument);
    ++r->calls;
    r->failed = failed;
    r->my = my;
    r->my_average = my_average;
    r->peer = peer;
    r->peer_average = peer_average;
  }
};

}  // namespace

TEST(channel_interface_keepalive, the_first_ping_goes_out_on_the_thirtieth_tick_then_every_27_to_33) {
  // For the three random values the expected countdown gives 27, 30 and 33 seconds.
  for (int r : {1, 11, 21}) {
    kesl_rpc_channel_interface channel([r](int n) {
      // The interface always asks its random function with 21.
      EXPECT_EQ(n, 21);
      return r;
    });
    // Twenty-nine ticks produce no output.
    for (int tick = 1; tick < 30; ++tick) channel.tick_second();
    EXPECT_FALSE(channel.has_outgoing_blocks());
    channel.tick_second();
    std::vector<queued_block> blocks = drain(channel);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].info.rpc_service_name(), "rpc/ping");
    EXPECT_EQ(blocks[0].info.proto_name(), "kesl_server_rpc.keepalive_info");
    // For r = 1: (1335 + 15) * 2 / 100 = 27. For r = 11 this gives 30, and for r = 21 it gives 33,
    // the range in the test's name.
    EXPECT_EQ(channel.keepalive_countdown(), ((1335 + 15 * r) * 2) / 100);
  }
}

TEST(channel_interface_keepalive, latency_is_measured_both_ways_and_smoothed) {
  fake_clock clock;
  kesl_rpc_channel_interface client([](int) { return 1; }), server([](int) { return 1; });
  latency_record client_status;
  client.set_status_callback(&latency_record::callback, &client_status);
  // There is no latency to report before a measurement.
  EXPECT_FALSE(client.get_latency(nullptr, nullptr, nullptr, nullptr));

  auto ping_round_trip = [&](int latency_ms) {
    while (!client.has_outgoing_blocks()) client.tick_second();
    // Time passes between the ping leaving and its answer returning, so the client measures
    // exactly `latency_ms`.
    clock.advance_ms(latency_ms);
    deliver(client, server);
    // The server's reply completes the client's ping transaction, which triggers the status
    // callback.
    deliver(server, client);
  };
  ping_round_trip(100);
  // One callback per completed ping.
  EXPECT_EQ(client_status.calls, 1);
  EXPECT_EQ(client_status.failed, 0);
  EXPECT_EQ(client_status.my, 100);
  EXPECT_EQ(client_status.my_average, 100);
  EXPECT_EQ(client_status.peer, 0);  // the server has measured nothing yet

  ping_round_trip(200);
  int my = 0, my_average = 0, peer = 0, peer_average = 0;
  EXPECT_TRUE(client.get_latency(&my, &my_average, &peer, &peer_average));
  EXPECT_EQ(my, 200);
  // 125 equals (3 * 100 + 200) / 4: the old average weighted three to one against the new sample.
  EXPECT_EQ(my_average, 125);

  // The server's own ping reports the client's figure back as peer latency.
  while (!server.has_outgoing_blocks()) server.tick_second();
  // The server's own ping takes 40 ms.
  clock.advance_ms(40);
  deliver(server, client);
  deliver(client, server);
  EXPECT_TRUE(server.get_latency(&my, &my_average, &peer, &peer_average));
  EXPECT_EQ(my, 40);
  // The client's reply carries its latest figure, 200, as the server's peer latency.
  EXPECT_EQ(peer, 200);
  EXPECT_EQ(peer_average, 200);
}

TEST(channel_interface_keepalive, an_impossible_measurement_leaves_my_latency_unchanged) {
  log_capture log;
  fake_clock clock;
  kesl_rpc_channel_interface client([](int) { return 1; }), server;
  latency_record status;
  client.set_status_callback(&latency_record::callback, &status);
  // Thirty ticks queue the client's first ping; the clock is never advanced.
  for (int i = 0; i < 30; ++i) client.tick_second();
  deliver(client, server);
  deliver(server, client);  // answered within the same millisecond
  // A 0 ms round trip is logged as bogus.
  EXPECT_TRUE(log.contains("kesl_rpc_channel_interface::update_my_latency() - bogus rpc keepalive latency of 0 ms"));
  // The callback still runs with failed 0 and my 0. get_latency stays false because nothing was
  // stored.
  EXPECT_EQ(status.calls, 1);
  EXPECT_EQ(status.failed, 0);
  EXPECT_EQ(status.my, 0);
  EXPECT_FALSE(client.get_latency(nullptr, nullptr, nullptr, nullptr));
}

TEST(channel_interface_keepalive, an_unanswered_ping_reports_a_failed_keepalive) {
  log_capture log;
  kesl_rpc_channel_interface client([](int) { return 1; });
  latency_record status;
  client.set_status_callback(&latency_record::callback, &status);
  for (int i = 0; i < 30; ++i) client.tick_second();
  // Dropping the ping means no answer can arrive.
  drain(client);  // lost on the way
  int saved_level = kesl_debug_level();
  kesl_set_debug_level(3);  // the report is an info notification
  // Fifteen further ticks let the ping's transaction run out of time. The failure reaches the
  // callback with failed set to 1.
  for (int i = 0; i < 15; ++i) client.tick_second();
  // Restores the global level so later tests see the old one.
  kesl_set_debug_level(saved_level);
  EXPECT_EQ(status.calls, 1);
  EXPECT_EQ(status.failed, 1);
  EXPECT_TRUE(log.contains("rpc interface keepalive failed, code 30 'transaction timeout'."));
}
