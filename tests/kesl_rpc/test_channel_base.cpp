// The channel base: the one-line protocol negotiation in both roles, its
// refusals and failure reasons, and the hand-over to the framers afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kesl_rpc/channel_base.h"
#include "support/log_capture.h"
#include "wire_bytes.h"

namespace {

using channel = kesl_rpc_channel_base;
using frame_info = channel::frame_info;

// Copies up to `capacity` bytes of pending output into a buffer and returns only the bytes
// written. Tests pass a small capacity to see how the channel reacts when a negotiation line will
// not fit.
std::string fetch(channel& c, int capacity = 65536) {
  std::string buffer(static_cast<std::size_t>(capacity), '\0');
  const int n = c.tx_get_bytes(buffer.data(), capacity);
  return buffer.substr(0, static_cast<std::size_t>(n));
}

// Returns how many bytes the receive side accepted. Tests compare this with the input size: a
// failed or out-of-turn channel returns 0.
int feed(channel& c, const std::string& bytes) {
  return c.rx_store_bytes(bytes.data(), static_cast<int>(bytes.size()));
}

// Moves bytes both ways until neither side has more to say (bounded).
void pump(channel& a, channel& b) {
  // The 100-round bound stops two sides that keep answering each other from looping forever. Each
  // round collects both outputs before feeding either, so a reply is only carried over in the
  // following round.
  for (int round = 0; round < 100; ++round) {
    const std::string ab = fetch(a);
    const std::string ba = fetch(b);
    if (ab.empty() && ba.empty()) return;
    if (!ab.empty()) feed(b, ab);
    if (!ba.empty()) feed(a, ba);
  }
  // Reached only when some side still had output after 100 rounds.
  ADD_FAILURE() << "negotiation did not settle";
}

// The header of a plain packet carrying a text_block. Only the service name varies, which is how
// tests tell blocks apart when they arrive.
frame_info packet(const std::string& service) {
  frame_info info;
  info.set_proto_name("kesl_client_rpc.text_block");
  info.set_rpc_service_name(service);
  info.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
  return info;
}

// The frames of one block, as the other side's framer would send them.
std::string framed_block(const frame_info& info, const std::string& data) {
  // A standalone framer yields the bytes a peer in data mode would send after its negotiation
  // line, so tests can append them directly behind a line.
  kesl_proto_framer framer;
  framer.tx_send_block(info, data.data(), data.size());
  std::string out(100000, '\0');
  // The 100000-byte buffer is cut down to the count the framer reports, leaving only the framed
  // bytes.
  out.resize(static_cast<std::size_t>(framer.tx_get_framed_bytes(out.data(), static_cast<int>(out.size()))));
  return out;
}

// Takes every block the channel will hand over and keeps their service names in arrival order. An
// empty result means nothing was released.
std::vector<std::string> services_received(channel& c) {
  std::vector<std::string> names;
  std::unique_ptr<frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  while (c.rx_get_block(&info, &data, &size)) names.push_back(info->rpc_service_name());
  return names;
}

// Walks the whole handshake step by step, checking each state both roles pass through and that
// blocks queued early still arrive.
TEST(channel_base_negotiation, client_and_server_agree_and_exchange_blocks) {
  channel client(channel::role_client);
  channel server(channel::role_server);
  // A client starts with its request not yet sent; a server starts waiting for one.
  EXPECT_EQ(client.state(), channel::state_request_unsent);
  EXPECT_EQ(server.state(), channel::state_awaiting_request);

  // Blocks queued before negotiation wait in the framers.
  ASSERT_EQ(client.tx_send_block(packet("from_client"), "c", 1), 1);
  ASSERT_EQ(server.tx_send_block(packet("from_server"), "s", 1), 1);

  // The request line is 27 bytes: "REQUEST " (8) plus the 18-character protocol name plus the line
  // feed. The client's queued block is not written alongside it.
  EXPECT_EQ(fetch(client), "REQUEST kesl_proto_rpc_1.0\n");
  EXPECT_EQ(client.state(), channel::state_awaiting_ack);
  EXPECT_EQ(fetch(client), "");  // nothing more until the answer came

  // All 27 bytes are accepted and the answer is prepared. The server only counts as established
  // once fetch has taken that answer.
  EXPECT_EQ(feed(server, "REQUEST kesl_proto_rpc_1.0\n"), 27);
  EXPECT_EQ(server.state(), channel::state_ack_ready);
  const std::string answer = fetch(server);
  EXPECT_TRUE(server.is_established());
  // The answer line and, in the same write, the server's first frames.
  ASSERT_GT(answer.size(), 23u);
  // 23 bytes are "ACK " (4), the 18-character name and the line feed. Everything after them is
  // framed data.
  EXPECT_EQ(answer.substr(0, 23), "ACK kesl_proto_rpc_1.0\n");

  // Feeding the answer in one call checks that the client separates the line from the frames
  // behind it and passes those frames on.
  feed(client, answer);
  EXPECT_TRUE(client.is_established());
  // Both stored lines drop their line feed.
  EXPECT_EQ(client.reply_line(), "ACK kesl_proto_rpc_1.0");
  EXPECT_EQ(server.request_line(), "REQUEST kesl_proto_rpc_1.0");
  EXPECT_EQ(services_received(client), std::vector<std::string>{"from_server"});

  // The client's block has waited in its framer through the handshake; pumping carries it to the
  // now-established server.
  pump(client, server);
  EXPECT_EQ(services_received(server), std::vector<std::string>{"from_client"});
  EXPECT_EQ(client.get_failure_reason(), nullptr);
  EXPECT_EQ(server.get_failure_reason(), nullptr);
}

TEST(channel_base_negotiation, frames_in_the_same_read_as_the_line_are_not_lost) {
  // Server side: a request line followed at once by frames.
  channel server(channel::role_server);
  // Line and frame arrive in a single call. The bytes after the line feed must be kept for the
  // framer, not discarded with the line.
  feed(server, "REQUEST kesl_proto_rpc_1.0\n" + framed_block(packet("early"), "x"));
  // Writing the ACK is what moves the server into data mode and releases the stored block.
  fetch(server);
  ASSERT_TRUE(server.is_established());
  EXPECT_EQ(services_received(server), std::vector<std::string>{"early"});

  // Client side, delivered one byte at a time.
  channel client(channel::role_client);
  // Sends the request first, so the client is waiting for an answer rather than treating bytes as
  // early.
  fetch(client);
  const std::string answer = "ACK kesl_proto_rpc_1.0\n" + framed_block(packet("a"), "") + framed_block(packet("b"), "y");
  // Every single byte is accepted, including those that finish the line and those after it. So the
  // line reader keeps its partial state from call to call.
  for (char byte : answer) ASSERT_EQ(feed(client, std::string(1, byte)), 1);
  ASSERT_TRUE(client.is_established());
  // A block with empty data ("a") still arrives as a block, ahead of "b".
  EXPECT_EQ(services_received(client), (std::vector<std::string>{"a", "b"}));
}

TEST(channel_base_negotiation, server_answers_each_request_line) {
  struct request_case {
    const char* line;
    const char* answer;
    const char* reason;  // null when accepted
  };
  // The 7000-byte word makes the request longer than the server keeps. The protocol name comes
  // before that point, so the request is still accepted.
  const std::string long_word(7000, 'p');
  const std::string long_request = "REQUEST kesl_proto_rpc_1.0 " + long_word;
  // Keyword and name match in any letter case, and the ACK echoes the name as the client wrote it.
  // Extra whitespace is skipped, and the known name is picked from among unknown ones. Refusals
  // separate three cases: no argument at all; only unknown names, including a trailing carriage
  // return or an extra digit; and a first word other than REQUEST.
  const request_case cases[] = {
      {"REQUEST kesl_proto_rpc_1.0", "ACK kesl_proto_rpc_1.0\n", nullptr},
      {"request KESL_Proto_RPC_1.0", "ACK KESL_Proto_RPC_1.0\n", nullptr},
      {"REQUEST other_rpc_2.0 kesl_proto_rpc_1.0 third", "ACK kesl_proto_rpc_1.0\n", nullptr},
      {"  REQUEST\t\tkesl_proto_rpc_1.0  ", "ACK kesl_proto_rpc_1.0\n", nullptr},
      {long_request.c_str(), "ACK kesl_proto_rpc_1.0\n", nullptr},  // cut at 5999, still holds the name
      {"REQUEST", "NACK bad request args\n", "bad client protocol - no request args found"},
      {"REQUEST   ", "NACK bad request args\n", "bad client protocol - no request args found"},
      {"REQUEST foo bar", "NACK no valid protocols\n", "bad client protocol - all request types invalid or unknown"},
      {"REQUEST kesl_proto_rpc_1.0\r", "NACK no valid protocols\n",
       "bad client protocol - all request types invalid or unknown"},
      {"REQUEST kesl_proto_rpc_1.00", "NACK no valid protocols\n",
       "bad client protocol - all request types invalid or unknown"},
      {"REQUESTS kesl_proto_rpc_1.0", "NACK bad request\n", "bad client protocol - no request found"},
      {"HELLO kesl_proto_rpc_1.0", "NACK bad request\n", "bad client protocol - no request found"},
      {"", "NACK bad request\n", "bad client protocol - no request found"},
      {"GET / HTTP/1.1\r", "NACK bad request\n", "bad client protocol - no request found"},
  };
  for (const request_case& c : cases) {
    SCOPED_TRACE(c.line);
    channel server(channel::role_server);
    // Even a refused line is taken whole, so the return equals the line length plus one for the
    // line feed.
    EXPECT_EQ(feed(server, std::string(c.line) + "\n"), static_cast<int>(std::string(c.line).size() + 1));
    // A refusal waiting to go out is not yet a failure, so it is not cut off.
    EXPECT_EQ(server.get_failure_reason(), nullptr);
    // ACK and NACK alike are queued as output.
    EXPECT_TRUE(server.tx_has_data());
    EXPECT_EQ(fetch(server), c.answer);
    if (c.reason == nullptr) {
      EXPECT_TRUE(server.is_established());
      EXPECT_EQ(server.get_failure_reason(), nullptr);
    } else {
      // Once its refusal has gone out, the server stays failed: it produces no more output and
      // takes no more bytes.
      EXPECT_EQ(server.state(), channel::state_failed);
      ASSERT_NE(server.get_failure_reason(), nullptr);
      EXPECT_STREQ(server.get_failure_reason(), c.reason);
      EXPECT_EQ(fetch(server), "");
      EXPECT_EQ(feed(server, "more"), 0);
    }
  }
}

TEST(channel_base_negotiation, client_judges_each_reply_line) {
  struct reply_case {
    const char* line;
    const char* reason;  // null when accepted
  };
  // A NACK's words after the keyword are appended to the reason after ": ", while a bare NACK
  // gives the reason alone. An ACK naming an unknown protocol, or ending in a carriage return,
  // fails like an unknown request.
  const reply_case cases[] = {
      {"ACK kesl_proto_rpc_1.0", nullptr},
      {"ack KESL_PROTO_RPC_1.0", nullptr},
      {"NACK no valid protocols", "server had no matching protocols: no valid protocols"},
      {"NACK", "server had no matching protocols"},
      {"nack   bad request args", "server had no matching protocols: bad request args"},
      {"ACK", "bad server ack - no args found"},
      {"ACK other_rpc_2.0", "bad server protocol - all request types invalid or unknown"},
      {"ACK kesl_proto_rpc_1.0\r", "bad server protocol - all request types invalid or unknown"},
      {"REQUEST kesl_proto_rpc_1.0", "server sent us REQUEST instead of ack, perhaps not in server mode?"},
      {"SSH-2.0-OpenServer", "server sent us trash instead of ack"},
      {"", "server sent us trash instead of ack"},
  };
  for (const reply_case& c : cases) {
    SCOPED_TRACE(c.line);
    channel client(channel::role_client);
    // The request has to be sent first, or any reply would count as early bytes.
    fetch(client);
    feed(client, std::string(c.line) + "\n");
    if (c.reason == nullptr) {
      EXPECT_TRUE(client.is_established());
      EXPECT_EQ(client.get_failure_reason(), nullptr);
    } else {
      EXPECT_EQ(client.state(), channel::state_failed);
      ASSERT_NE(client.get_failure_reason(), nullptr);
      EXPECT_STREQ(client.get_failure_reason(), c.reason);
      // A failed client has nothing to write, unlike a refusing server, which still sends its
      // NACK.
      EXPECT_FALSE(client.tx_has_data());
    }
  }
}

TEST(channel_base_negotiation, a_line_that_never_ends_is_trash) {
  // 5999 bytes without a line feed are judged trash; one byte fewer still waits.
  const std::string trash(5999, 'x');

  channel server(channel::role_server);
  // The first 3000 bytes leave the server waiting. The remaining 2999 bring the total to 5999, and
  // those bytes are still all accepted.
  EXPECT_EQ(feed(server, trash.substr(0, 3000)), 3000);
  EXPECT_EQ(server.state(), channel::state_awaiting_request);
  EXPECT_EQ(feed(server, trash.substr(3000)), 2999);
  // Even for trash the server answers with a NACK before failing.
  EXPECT_EQ(fetch(server), "NACK bad request\n");
  EXPECT_STREQ(server.get_failure_reason(), "bad client protocol - got lots of trash");

  channel client(channel::role_client);
  fetch(client);
  // A client has no answer to write, so it fails at once, with the server-side wording of the
  // reason.
  feed(client, trash);
  EXPECT_EQ(client.state(), channel::state_failed);
  EXPECT_STREQ(client.get_failure_reason(), "bad server protocol - got lots of trash");

  // One byte short of the limit keeps waiting for the line feed.
  channel patient(channel::role_server);
  feed(patient, trash.substr(0, 5998));
  EXPECT_EQ(patient.state(), channel::state_awaiting_request);
}

TEST(channel_base_negotiation, out_of_turn_bytes_fail_the_channel) {
  // A server that speaks before the client has asked.
  channel client(channel::role_client);
  // A client that has not sent its request takes no bytes at all and fails.
  EXPECT_EQ(feed(client, "ACK kesl_proto_rpc_1.0\n"), 0);
  EXPECT_EQ(client.state(), channel::state_failed);
  EXPECT_STREQ(client.get_failure_reason(), "bad server protocol - got early bytes");

  // A client that sends more before the answer was written.
  log_capture log;
  channel server(channel::role_server);
  // The answer is now ready but not yet fetched. A further byte in this state is refused, fails
  // the channel and is logged.
  feed(server, "REQUEST kesl_proto_rpc_1.0\n");
  EXPECT_EQ(feed(server, "x"), 0);
  EXPECT_EQ(server.state(), channel::state_failed);
  EXPECT_NE(server.get_failure_reason(), nullptr);
  EXPECT_TRUE(log.contains("kesl_rpc_channel_base::rx_store_bytes() should never be reached."));

  // Two clients facing each other.
  channel a(channel::role_client);
  channel b(channel::role_client);
  // `b` never sent its own request, so `a`'s request reaches it as early bytes.
  feed(b, fetch(a));
  EXPECT_STREQ(b.get_failure_reason(), "bad server protocol - got early bytes");
  channel c(channel::role_client);
  channel d(channel::role_client);
  // `d` sent its request first, so `c`'s request arrives as a reply and is recognised as REQUEST.
  fetch(d);
  feed(d, fetch(c));
  EXPECT_STREQ(d.get_failure_reason(), "server sent us REQUEST instead of ack, perhaps not in server mode?");
}

TEST(channel_base_negotiation, transmit_buffer_too_small_for_the_line) {
  log_capture log;
  channel server(channel::role_server);
  feed(server, "REQUEST kesl_proto_rpc_1.0\n");
  // The 23-byte ACK does not fit in 2 bytes. The server writes nothing rather than part of the
  // line, and fails.
  EXPECT_EQ(fetch(server, 2), "");
  EXPECT_EQ(server.state(), channel::state_failed);
  EXPECT_NE(server.get_failure_reason(), nullptr);
  EXPECT_TRUE(log.contains("kesl_rpc_channel_base tx buffer needs at least 23 bytes for nack send, only got 2."));

  channel client(channel::role_client);
  // The 27-byte request does not fit in 26 bytes, so the client fails before sending anything.
  EXPECT_EQ(fetch(client, 26), "");
  EXPECT_EQ(client.state(), channel::state_failed);
  EXPECT_NE(client.get_failure_reason(), nullptr);
  EXPECT_TRUE(log.contains(
      "kesl_rpc_channel_base tx buffer needs at least 27 bytes for initial negotiation string, only got 26."));

  channel refusing(channel::role_server);
  feed(refusing, "HELLO\n");
  // When the buffer is too small for a refusal, the reason stays the refusal's own rather than a
  // buffer error.
  EXPECT_EQ(fetch(refusing, 10), "");
  EXPECT_STREQ(refusing.get_failure_reason(), "bad client protocol - no request found");

  // Exactly enough room: the line alone, frames follow in the next write.
  channel exact(channel::role_server);
  exact.tx_send_block(packet("later"), "z", 1);
  feed(exact, "REQUEST kesl_proto_rpc_1.0\n");
  // Exactly 23 bytes hold only the ACK. The queued block's frames stay behind, so output is still
  // pending.
  EXPECT_EQ(fetch(exact, 23), "ACK kesl_proto_rpc_1.0\n");
  EXPECT_TRUE(exact.tx_has_data());
  channel client2(channel::role_client);
  fetch(client2);
  // The client gets the ACK and the leftover frames in a single feed.
  feed(client2, "ACK kesl_proto_rpc_1.0\n" + fetch(exact));
  EXPECT_EQ(services_received(client2), std::vector<std::string>{"later"});
}

TEST(channel_base, failure_reasons_combine_with_the_framer_below) {
  // The answer line arrives with corrupted frames behind it: the frames
  // reach the framer first, so both reasons show.
  channel client(channel::role_client);
  fetch(client);
  std::string frames = framed_block(packet("x"), "data");
  frames[3] = static_cast<char>(frames[3] ^ 0x40);  // header corrupted
  // The NACK fails the client, but the corrupted frames behind it still reach the framer. The
  // combined reason puts the NACK text first, then the framer's, joined by " - ".
  feed(client, "NACK busy\n" + frames);
  EXPECT_STREQ(client.get_failure_reason(), "server had no matching protocols: busy - receive data corruption");

  // In data mode the framer's own reason is the channel's.
  channel established(channel::role_client);
  fetch(established);
  feed(established, "ACK kesl_proto_rpc_1.0\n");
  std::string bad = framed_block(packet("y"), "data");
  // Flipping a bit in the final byte corrupts the block while leaving its start intact.
  bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 1);
  feed(established, bad);
  // Null out-pointers are passed; the call returns 0 because no whole block can be taken.
  EXPECT_EQ(established.rx_get_block(nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(established.get_failure_reason(), "block unframer failure 2 - receive data corruption");
}

TEST(channel_base, blocks_are_only_handed_over_in_data_mode) {
  channel server(channel::role_server);
  // Frames behind the request line are stored, but not handed out before the
  // answer has been written.
  feed(server, "REQUEST kesl_proto_rpc_1.0\n" + framed_block(packet("p"), ""));
  // Until the ACK has been fetched, the stored block is held back: nothing counts as available and
  // rx_get_block returns 0.
  EXPECT_EQ(server.rx_get_block_available(), 0);
  EXPECT_EQ(server.rx_get_block(nullptr, nullptr, nullptr), 0);
  fetch(server);
  // Fetching the ACK enters data mode, and the one stored block becomes available.
  EXPECT_EQ(server.rx_get_block_available(), 1);
}

TEST(channel_base, bogus_role_fails_and_reset_gives_a_fresh_channel) {
  log_capture log;
  // 3 is neither role, so the channel starts failed, logs, and has nothing to send.
  channel bogus(3);
  EXPECT_EQ(bogus.state(), channel::state_failed);
  EXPECT_NE(bogus.get_failure_reason(), nullptr);
  EXPECT_TRUE(log.contains("kesl_rpc_channel_base created with bogus server/client flag."));
  EXPECT_EQ(fetch(bogus), "");

  // Resetting with a valid role clears the failure and restarts negotiation.
  bogus.reset(channel::role_server);
  EXPECT_EQ(bogus.state(), channel::state_awaiting_request);
  EXPECT_EQ(bogus.get_failure_reason(), nullptr);

  channel client(channel::role_client);
  // This block is queued before the channel fails. After the reset the server receives nothing, so
  // reset also discards queued blocks.
  client.tx_send_block(packet("dropped by reset"), "", 0);
  fetch(client);
  feed(client, "NACK go away\n");
  ASSERT_NE(client.get_failure_reason(), nullptr);
  client.reset(channel::role_client);
  EXPECT_EQ(client.get_failure_reason(), nullptr);
  // The reset client sends a fresh request and completes the handshake with the reset server.
  pump(client, bogus);
  EXPECT_TRUE(client.is_established());
  EXPECT_TRUE(bogus.is_established());
  EXPECT_TRUE(services_received(bogus).empty());
}

}  // namespace
