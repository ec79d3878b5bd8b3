// A client stack and a server stack (authenticated channel and channel
// interface over the channel base) wired back to back in memory: negotiation,
// the three-way handshake, packets both ways, the keepalive, and the ways a
// connection fails.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kesl_rpc/auth_channel.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/channel_interface.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "rpc_upper_fixtures.h"
#include "tools/dev_keys/dev_server_key.h"

namespace {

using kesl_rpc::kesl_rpc_channel_auth;
using channel = kesl_rpc_channel_authenticated;
using frame_info = channel::frame_info;

// Returns a nonce source that always writes `nonce` and reports success, so a test can choose the
// nonce's exact length.
channel::nonce_source fixed_nonce(const std::string& nonce) {
  return [nonce](std::string* out) {
    *out = nonce;
    return true;
  };
}

// One end of a connection as its socket drives it: bytes through the
// authenticated channel, and once it is established, blocks between it and
// the interface.
struct rpc_stack {
  channel auth;
  // The interface is built with a callback that answers 1 for any value.
  kesl_rpc_channel_interface services{[](int) { return 1; }};
  status_record status;

  rpc_stack(const kesl_rk* own_key, int role, const kesl_rk* trust, channel::nonce_source nonce = {})
      : auth(own_key, role, trust, std::move(nonce)) {
    // The status record counts callback calls, keeps the last outcome and reason, and lets tests
    // check that a verdict is reported exactly once.
    auth.set_status_callback(&status_record::callback, &status);
  }
  // Raw bytes in and out of the authenticated channel. These two calls are what pump_bytes uses to
  // join the ends.
  int tx_get_bytes(void* buffer, int capacity) { return auth.tx_get_bytes(buffer, capacity); }
  int rx_store_bytes(const void* bytes, int count) { return auth.rx_store_bytes(bytes, count); }

  // The per-pass block moving; returns how many blocks moved.
  int process() {
    if (!auth.is_established()) return 0;
    int moved = 0;
    std::unique_ptr<frame_info> info;
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    while (auth.rx_take_block(&info, &data, &size)) {
      services.rx_store_block(*info, data.get(), size);
      ++moved;
    }
    while (services.take_outgoing_block(&info, &data, &size)) {
      auth.tx_send_block(*info, data.get(), size);
      ++moved;
    }
    return moved;
  }
};

// Runs both ends until nothing moves any more (bounded).
template <class end_a, class end_b>
void run(end_a& a, end_b& b) {
  // Each pass pumps bytes both ways, moves blocks on the rpc_stack ends, then pumps again to send
  // anything those blocks produced. A scripted_peer end has no process, which if constexpr skips.
  // The loop stops after the first pass where nothing moved, or after 20 passes with a failure.
  for (int pass = 0; pass < 20; ++pass) {
    int moved = pump_bytes(a, b);
    if constexpr (std::is_same_v<end_a, rpc_stack>) moved += a.process();
    if constexpr (std::is_same_v<end_b, rpc_stack>) moved += b.process();
    moved += pump_bytes(a, b);
    if (moved == 0) return;
  }
  ADD_FAILURE() << "the two ends never went quiet";
}

// The service name as carried in the frame. The test below shows it keeps the sender's letter
// case.
std::string kind_of(const frame_info& info) { return info.rpc_service_name(); }

}  // namespace

TEST(two_roles, the_builtin_client_meets_the_development_server_and_they_talk) {
  fake_clock clock;
  kesl_rk server_key;
  ASSERT_TRUE(server_key.ivkt(kesl_dev_server_key_text));
  ASSERT_NE(kesl_rpc_client_key(), nullptr);
  // Neither end has a trust key here, unlike the tests that use test_key_set.
  rpc_stack client(kesl_rpc_client_key(), channel::role_client, nullptr);
  rpc_stack server(&server_key, channel::role_server, nullptr);

  run(client, server);
  ASSERT_TRUE(client.auth.is_established()) << (client.auth.get_failure_reason() ?: "");
  ASSERT_TRUE(server.auth.is_established()) << (server.auth.get_failure_reason() ?: "");
  // Each end's status callback fires exactly once, for success, when the handshake completes.
  EXPECT_EQ(client.status.calls, 1);
  EXPECT_TRUE(client.status.last_was_success);
  EXPECT_EQ(server.status.calls, 1);
  EXPECT_STREQ(client.auth.peer_name(), "vellmoor-server");
  EXPECT_STREQ(server.auth.peer_name(), "vellmoor-client");
  // The reply line from the channel base's negotiation, which the client holds after connecting.
  EXPECT_EQ(client.auth.channel_base().reply_line(), "ACK kesl_proto_rpc_1.0");

  // Packets both ways.
  std::vector<std::string> at_server, at_client;
  server.services.register_packet_handler(new kesl_rpc_channel_packet_handler<kesl_client_rpc::version_info>(
      "versioninfo", [&](kesl_rpc_channel_interface*, const frame_info&, const kesl_client_rpc::version_info& m) {
        at_server.push_back(m.client_version() + " " + m.client_protocol());
      }));
  client.services.register_packet_handler(new kesl_rpc_channel_packet_handler<kesl_client_rpc::text_block>(
      "text_block", [&](kesl_rpc_channel_interface*, const frame_info& info, const kesl_client_rpc::text_block& m) {
        at_client.push_back(kind_of(info) + ": " + m.text());
      }));
  kesl_client_rpc::version_info version;
  version.set_client_version("1.102-w32-rc1");
  version.set_client_protocol("tessel");
  // 1 means the packet was queued. It leaves on the next run.
  ASSERT_EQ(client.services.tx_send_packet("versioninfo", version), 1);
  kesl_client_rpc::text_block welcome;
  welcome.set_text("\x1b[1mWelcome\x1b[0m to Vellmoor\n");
  ASSERT_EQ(server.services.tx_send_packet("text_block", welcome), 1);
  // Sent in upper case, it still reaches the handler registered as "text_block", and kind_of shows
  // "TEXT_BLOCK". So handler lookup ignores letter case while the frame keeps what the sender
  // wrote.
  ASSERT_EQ(server.services.tx_send_packet("TEXT_BLOCK", welcome), 1);
  run(client, server);
  EXPECT_EQ(at_server, (std::vector<std::string>{"1.102-w32-rc1 tessel"}));
  EXPECT_EQ(at_client, (std::vector<std::string>{"text_block: \x1b[1mWelcome\x1b[0m to Vellmoor\n",
                                                  "TEXT_BLOCK: \x1b[1mWelcome\x1b[0m to Vellmoor\n"}));

  // The keepalive: the client's ping on its thirtieth second, answered 25 ms later.
  for (int second = 0; second < 30; ++second) client.services.tick_second();
  client.process();
  clock.advance_ms(25);
  run(client, server);
  int my = 0, my_average = 0, peer = 0, peer_average = 0;
  EXPECT_TRUE(client.services.get_latency(&my, &my_average, &peer, &peer_average));
  EXPECT_EQ(my, 25);
  EXPECT_EQ(my_average, 25);
  EXPECT_EQ(peer, 0);

  // The server's ping carries back what the client measured.
  for (int second = 0; second < 30; ++second) server.services.tick_second();
  server.process();
  clock.advance_ms(31);
  run(client, server);
  EXPECT_TRUE(server.services.get_latency(&my, &my_average, &peer, &peer_average));
  EXPECT_EQ(my, 31);
  EXPECT_EQ(peer, 25);
  EXPECT_EQ(peer_average, 25);
  EXPECT_EQ(client.auth.get_failure_reason(), nullptr);
  EXPECT_EQ(server.auth.get_failure_reason(), nullptr);
}

TEST(two_roles, a_nonce_needs_sixteen_characters_on_either_side) {
  const test_key_set& keys = test_key_set::get();
  struct nonce_case {
    const char* label;
    std::string client_nonce, server_nonce;
    const char* client_reason;  // null: established
    const char* server_reason;
  };
  // A 15-character nonce fails only on the receiving side, with the other side's reason left null.
  // Even so, neither end becomes established. Sixteen characters pass on either side.
  const nonce_case cases[] = {
      {"client nonce of 15", "0123456789abcde", "fghijklmnopqrstu", nullptr, "Bad Client Nonce"},
      {"client nonce of 16", "0123456789abcdef", "fghijklmnopqrstu", nullptr, nullptr},
      {"server nonce of 15", "0123456789abcdef", "fghijklmnopqrst", "Bad Server Nonce", nullptr},
      {"server nonce of 16", "0123456789abcdef", "ghijklmnopqrstuv", nullptr, nullptr},
  };
  for (const nonce_case& c : cases) {
    rpc_stack client(&keys.client, channel::role_client, &keys.trust, fixed_nonce(c.client_nonce));
    rpc_stack server(&keys.server, channel::role_server, &keys.trust, fixed_nonce(c.server_nonce));
    run(client, server);
    const char* client_reason = client.auth.get_failure_reason();
    const char* server_reason = server.auth.get_failure_reason();
    EXPECT_STREQ(client_reason, c.client_reason) << c.label;
    EXPECT_STREQ(server_reason, c.server_reason) << c.label;
    // Both ends are established only when neither reported a failure.
    if (!c.client_reason && !c.server_reason) {
      EXPECT_TRUE(client.auth.is_established()) << c.label;
      EXPECT_TRUE(server.auth.is_established()) << c.label;
    } else {
      EXPECT_FALSE(client.auth.is_established()) << c.label;
      EXPECT_FALSE(server.auth.is_established()) << c.label;
    }
  }
}

TEST(two_roles, a_key_not_signed_by_the_trust_key_is_refused) {
  const test_key_set& keys = test_key_set::get();
  {
    // A stranger's key is refused by the server. The status callback still fires once, with the
    // failure.
    rpc_stack client(&keys.stranger, channel::role_client, &keys.trust);
    rpc_stack server(&keys.server, channel::role_server, &keys.trust);
    run(client, server);
    EXPECT_STREQ(server.auth.get_failure_reason(), "Bad Client Public Key");
    EXPECT_EQ(server.status.calls, 1);
    EXPECT_FALSE(client.auth.is_established());
  }
  {
    rpc_stack client(&keys.client, channel::role_client, &keys.trust);
    // The server trusts only other_trust, so a client signed by `trust` is refused with the same
    // reason.
    rpc_stack server(&keys.stranger, channel::role_server, &keys.other_trust);  // trusts its own world only
    run(client, server);
    EXPECT_STREQ(server.auth.get_failure_reason(), "Bad Client Public Key");
  }
  {
    rpc_stack client(&keys.client, channel::role_client, &keys.trust);
    // Here the client refuses the stranger server, and the same reason reaches its status record.
    rpc_stack server(&keys.stranger, channel::role_server, &keys.trust);
    run(client, server);
    EXPECT_STREQ(client.auth.get_failure_reason(), "Bad Server Public Key");
    EXPECT_EQ(client.status.last_reason, "Bad Server Public Key");
  }
}

TEST(two_roles, a_misbehaving_server_fails_the_client_with_the_right_reason) {
  const test_key_set& keys = test_key_set::get();
  struct server_script {
    const char* label;
    // Called with the client's CLIENT_NONCE; sends whatever the server says.
    std::function<void(scripted_peer&, const kesl_rpc_channel_auth&)> answer;
    const char* client_reason;
    bool expect_abort;
  };
  // Builds a SERVER_NONCE_HASH with a fixed 16-character server nonce, a signature of
  // `signed_text` under the server key, and the server's public key. `first` is not used.
  auto nonce_hash = [&](const kesl_rpc_channel_auth& first, const std::string& signed_text) {
    kesl_rpc_channel_auth m;
    m.set_message_type(kesl_rpc::SERVER_NONCE_HASH);
    m.set_server_nonce("0123456789abcdef");
    m.set_server_hash(signature_of(keys.server, signed_text));
    m.set_server_public_key(public_text(keys.server));
    (void)first;
    return m;
  };
  const server_script scripts[] = {
      {"wrong signature",
       [&](scripted_peer& s, const kesl_rpc_channel_auth& first) {
         // The signature covers the client nonce plus "x", so it does not match. The client fails
         // with "Invalid Login" and sends an abort of its own.
         s.send_auth(nonce_hash(first, first.client_nonce() + "x"));
       },
       "Invalid Login", true},
      {"application block before the verdict",
       [&](scripted_peer& s, const kesl_rpc_channel_auth& first) {
         s.send_auth(nonce_hash(first, first.client_nonce()));
         // A valid hash followed at once by an application block. The client fails with "Protocol
         // Error" and sends no abort.
         s.send_application_block("early");
       },
       "Protocol Error", false},
      {"abort",
       [&](scripted_peer& s, const kesl_rpc_channel_auth&) {
         kesl_rpc_channel_auth abort;
         abort.set_message_type(kesl_rpc::MESSAGE_TYPE_ABORT);
         // An abort from the server ends the client with "Peer Requested Close", and no abort is
         // sent back.
         s.send_auth(abort);
       },
       "Peer Requested Close", false},
  };
  for (const server_script& script : scripts) {
    log_capture log;
    rpc_stack client(&keys.client, channel::role_client, &keys.trust);
    scripted_peer server(kesl_rpc_channel_base::role_server);
    // The first run lets the client send its CLIENT_NONCE, which the script reads back below
    // before answering.
    run(client, server);
    kesl_rpc_channel_auth first;
    ASSERT_TRUE(server.next_auth(&first)) << script.label;
    script.answer(server, first);
    run(client, server);
    EXPECT_STREQ(client.auth.get_failure_reason(), script.client_reason) << script.label;
    EXPECT_EQ(client.status.calls, 1) << script.label;
    kesl_rpc_channel_auth next;
    bool got = server.next_auth(&next);
    // An abort is expected back from the client only when the script says so.
    EXPECT_EQ(got && next.message_type() == kesl_rpc::MESSAGE_TYPE_ABORT, script.expect_abort) << script.label;
    if (std::string(script.client_reason) == "Protocol Error") {
      EXPECT_TRUE(log.contains("got data frame in non-data mode?")) << script.label;
    }
  }
}

TEST(two_roles, a_client_that_aborts_closes_the_server_side) {
  const test_key_set& keys = test_key_set::get();
  scripted_peer client(kesl_rpc_channel_base::role_client);
  rpc_stack server(&keys.server, channel::role_server, &keys.trust);
  kesl_rpc_channel_auth hello;
  hello.set_message_type(kesl_rpc::CLIENT_NONCE);
  hello.set_client_nonce("0123456789abcdef");
  hello.set_client_public_key(public_text(keys.client));
  // Only the opening CLIENT_NONCE is sent, which leaves the server waiting for the client's hash.
  client.send_auth(hello);
  run(client, server);
  EXPECT_EQ(server.auth.state(), channel::state_awaiting_client_hash);
  kesl_rpc_channel_auth abort;
  abort.set_message_type(kesl_rpc::MESSAGE_TYPE_ABORT);
  client.send_auth(abort);
  run(client, server);
  EXPECT_STREQ(server.auth.get_failure_reason(), "Peer Requested Close");
  EXPECT_EQ(server.status.last_reason, "Peer Requested Close");
}

TEST(two_roles, a_transaction_times_out_and_its_late_response_is_dropped) {
  log_capture log;
  const test_key_set& keys = test_key_set::get();
  rpc_stack client(&keys.client, channel::role_client, &keys.trust);
  rpc_stack server(&keys.server, channel::role_server, &keys.trust);
  run(client, server);
  ASSERT_TRUE(client.auth.is_established());

  using text_block = kesl_client_rpc::text_block;
  int answered = 0;
  server.services.register_transaction_handler(new kesl_rpc_channel_transaction_handler<text_block, text_block>(
      "lookup", [&](kesl_rpc_channel_interface*, const frame_info&, const text_block& request, text_block* response,
                    int*, string_buffer*) {
        ++answered;
        response->set_text("found " + request.text());
      }));
  struct outcome {
    int calls = 0;
    int code = -1;
    std::string text;
  } quick, slow;
  using lookup = kesl_rpc_channel_transaction_cb_1arg<text_block, text_block>;
  // Records each callback. On failure it keeps the failure text, with null turned into an empty
  // string. On success it keeps the response text.
  auto record = [](lookup* t, void* argument) {
    auto* o = static_cast<outcome*>(argument);
    ++o->calls;
    o->code = t->failure_code();
    o->text = t->failure_code() ? (t->failure_text() ? t->failure_text() : "") : t->response().text();
  };

  auto* first = new lookup("lookup", record, &quick);
  first->request()->set_text("sword");
  client.services.tx_own_and_send_transaction(first);
  run(client, server);
  EXPECT_EQ(quick.calls, 1);
  EXPECT_EQ(quick.code, 0);
  EXPECT_EQ(quick.text, "found sword");

  // The answer is held up on the server side for longer than the time-out.
  auto* second = new lookup("lookup", record, &slow);
  second->request()->set_text("shield");
  client.services.tx_own_and_send_transaction(second);
  // Here the request is sent only as far as the server's interface. The handler runs, as
  // `answered` reaching 2 shows, but the server's response is never processed or pumped back, so
  // it stays waiting on the server side.
  client.process();
  pump_bytes(client, server);
  std::unique_ptr<frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  ASSERT_TRUE(server.auth.rx_take_block(&info, &data, &size));
  server.services.rx_store_block(*info, data.get(), size);
  EXPECT_EQ(answered, 2);
  // Within fifteen ticks the transaction times out, and the callback fires once with the time-out
  // code and text.
  for (int second_count = 0; second_count < 15; ++second_count) client.services.tick_second();
  EXPECT_EQ(slow.calls, 1);
  EXPECT_EQ(slow.code, kesl_rpc::RPC_FAILURE_TYPE_TIMEOUT);
  EXPECT_EQ(slow.text, "transaction timeout");

  // The held response now reaches the client. It finds no open transaction for it, logs that, and
  // fires no second callback.
  run(client, server);  // now the response arrives
  EXPECT_EQ(slow.calls, 1);
  EXPECT_TRUE(log.contains("not found, possibly timed out.")) << log.logged();
  EXPECT_EQ(client.auth.get_failure_reason(), nullptr);  // a late answer is no reason to drop the link
}

TEST(two_roles, handler_names_are_unique_in_any_letter_case_on_a_live_stack) {
  const test_key_set& keys = test_key_set::get();
  rpc_stack client(&keys.client, channel::role_client, &keys.trust);
  rpc_stack server(&keys.server, channel::role_server, &keys.trust);
  run(client, server);
  ASSERT_TRUE(client.auth.is_established());

  using text_block = kesl_client_rpc::text_block;
  struct registration {
    const char* name;
    bool transaction;
    int accepted;
  };
  // Names clash in any letter case: only the first "text_block" is accepted. Packet and
  // transaction names are checked apart, so packet "kvp" and transaction "KVP" are both accepted,
  // while a later transaction "kvp" is refused. "rpc/ping" is refused as a transaction in either
  // case.
  const registration table[] = {
      {"text_block", false, 1}, {"TEXT_BLOCK", false, 0}, {"Text_Block", false, 0},
      {"kvp", false, 1},        {"KVP", true, 1},          {"rpc/ping", true, 0},
      {"RPC/Ping", true, 0},    {"kvp", true, 0},
  };
  std::vector<std::string> delivered;
  for (const registration& r : table) {
    if (r.transaction) {
      auto* handler = new kesl_rpc_channel_transaction_handler<text_block, text_block>(r.name);
      EXPECT_EQ(client.services.register_transaction_handler(handler), r.accepted) << r.name;
      // A refused handler is deleted here. Accepted ones stay with the interface.
      if (!r.accepted) delete handler;
    } else {
      auto* handler = new kesl_rpc_channel_packet_handler<text_block>(
          r.name, [&delivered, name = std::string(r.name)](kesl_rpc_channel_interface*, const frame_info&,
                                                           const text_block& m) {
            delivered.push_back(name + ":" + m.text());
          });
      EXPECT_EQ(client.services.register_packet_handler(handler), r.accepted) << r.name;
      if (!r.accepted) delete handler;
    }
  }
  // Packets reach the handler registered first, whatever case the sender used.
  text_block m;
  m.set_text("hi");
  // Sent as "Text_Block", the packet reaches only the handler registered first, which records its
  // own name.
  server.services.tx_send_packet("Text_Block", m);
  run(client, server);
  EXPECT_EQ(delivered, (std::vector<std::string>{"text_block:hi"}));
}
