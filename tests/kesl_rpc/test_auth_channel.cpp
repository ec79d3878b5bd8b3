// The authenticated channel on its own: each side against a scripted peer
// that speaks the handshake message by message.

#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <set>
#include <string>

#include "core/base64.h"
#include "kesl_rpc/auth_channel.h"
#include "rpc_upper_fixtures.h"

namespace {

using kesl_rpc::kesl_rpc_channel_auth;
using channel = kesl_rpc_channel_authenticated;

// Builds a real client-role channel opposite a scripted server. `keys` must stay declared above
// `client`, because members are initialized in declaration order and the channel's constructor
// takes pointers into the key set. The status record is registered before any bytes move, so every
// callback the channel makes is counted.
struct client_under_test {
  const test_key_set& keys = test_key_set::get();
  channel client{&keys.client, channel::role_client, &keys.trust};
  scripted_peer server{kesl_rpc_channel_base::role_server};
  status_record status;
  client_under_test() { client.set_status_callback(&status_record::callback, &status); }

  // Runs the negotiation and returns the client's CLIENT_NONCE.
  kesl_rpc_channel_auth first_message() {
    // Pumping runs the lower layer's negotiation both ways until it settles. After that the client
    // has queued its CLIENT_NONCE, which the scripted server reads back. If none arrived,
    // EXPECT_TRUE records a failure but the test goes on with a default message.
    pump_bytes(client, server);
    kesl_rpc_channel_auth message;
    EXPECT_TRUE(server.next_auth(&message));
    return message;
  }
  // A correct SERVER_NONCE_HASH for the given client nonce.
  kesl_rpc_channel_auth server_nonce_hash(const std::string& client_nonce,
                                          const std::string& server_nonce = "0123456789abcdef") {
    // Builds a correct reply: the client's nonce signed with the server key, plus the server's
    // public text. That text carries the trust key's signature from test_key_set, so the client
    // can verify it. Tests start from this and spoil one field at a time. The default nonce is 16
    // characters, all within in_nonce_alphabet.
    kesl_rpc_channel_auth reply;
    reply.set_message_type(kesl_rpc::SERVER_NONCE_HASH);
    reply.set_server_nonce(server_nonce);
    reply.set_server_hash(signature_of(keys.server, client_nonce));
    reply.set_server_public_key(public_text(keys.server));
    return reply;
  }
  // Pumping after the send lets the client handle the message. Anything the client writes in
  // answer (a CLIENT_HASH, an abort) is then waiting for server.next_auth.
  void deliver(const kesl_rpc_channel_auth& message) {
    server.send_auth(message);
    pump_bytes(client, server);
  }
};

// This is the mirror of client_under_test: a real server-role channel opposite a scripted client.
// The same member order rule applies: `keys` before `server`.
struct server_under_test {
  const test_key_set& keys = test_key_set::get();
  channel server{&keys.server, channel::role_server, &keys.trust};
  scripted_peer client{kesl_rpc_channel_base::role_client};
  status_record status;
  server_under_test() { server.set_status_callback(&status_record::callback, &status); }

  // The key is a parameter, so a test can offer the stranger's key or an altered one in place of
  // the client's.
  kesl_rpc_channel_auth client_nonce(const std::string& nonce, const kesl_rk& key) {
    kesl_rpc_channel_auth message;
    message.set_message_type(kesl_rpc::CLIENT_NONCE);
    message.set_client_nonce(nonce);
    message.set_client_public_key(public_text(key));
    return message;
  }
  // MESSAGE_TYPE_ENUM_INVALID marks "no handshake reply arrived", so callers can check
  // message_type alone.
  kesl_rpc_channel_auth deliver(const kesl_rpc_channel_auth& message) {
    client.send_auth(message);
    pump_bytes(server, client);
    kesl_rpc_channel_auth reply;
    if (!client.next_auth(&reply)) reply.set_message_type(kesl_rpc::MESSAGE_TYPE_ENUM_INVALID);
    return reply;
  }
};

// DER length octets.
std::string der_length(std::size_t length) {
  // Lengths under 128 take the one-octet short form; 0 gives a single zero octet. Longer lengths
  // take the long form: the big-endian bytes of the length, prefixed by 0x80 ORed with their
  // count. Example: 300 is 0x012C; the loop inserts 0x2C, then 0x01 in front, then 0x82, giving 82
  // 01 2C.
  std::string out;
  if (length < 0x80) return std::string(1, static_cast<char>(length));
  for (std::size_t rest = length; rest > 0; rest >>= 8) out.insert(out.begin(), static_cast<char>(rest & 0xff));
  out.insert(out.begin(), static_cast<char>(0x80 | out.size()));
  return out;
}

// DER integers are signed, so a magnitude whose top bit is set gets a leading zero octet to stay
// positive. A modulus from BN_RAND_TOP_ONE with a bit count that is a multiple of 8 always needs
// it. The magnitude must not be empty, since its first byte is read.
std::string der_integer(std::string magnitude) {
  if (static_cast<unsigned char>(magnitude[0]) & 0x80) magnitude.insert(magnitude.begin(), '\0');
  return "\x02" + der_length(magnitude.size()) + magnitude;
}

// A public key of exactly `bits` bits signed by `signer`, so that only its
// size can stand in its way. Nobody holds its private half (making a real
// one that large takes minutes): a modulus odd and free of small factors is
// all an import asks for.
std::string public_text_of_size(int bits, const kesl_rk& signer) {
  // BN_RAND_TOP_ONE makes the number exactly `bits` bits long and BN_RAND_BOTTOM_ODD makes it odd.
  // Candidates divisible by an odd number from 3 to 999 are discarded. The loop stops at the first
  // survivor or after 1000 attempts. `modulus` stays empty if BN_rand fails or nothing survives.
  BIGNUM* n = BN_new();
  std::string modulus;
  for (int attempt = 0; attempt < 1000 && modulus.empty(); ++attempt) {
    if (BN_rand(n, bits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD) != 1) break;
    bool small_factor = false;
    for (BN_ULONG p = 3; p < 1000 && !small_factor; p += 2) small_factor = BN_mod_word(n, p) == 0;
    if (small_factor) continue;
    modulus.resize(static_cast<std::size_t>(BN_num_bytes(n)));
    BN_bn2bin(n, reinterpret_cast<unsigned char*>(modulus.data()));
  }
  BN_free(n);
  // An empty result means no key could be made; the caller asserts against it.
  if (modulus.empty()) return "";
  // The modulus and exponent integers, wrapped in a SEQUENCE (tag 0x30), form the RSA public key
  // structure that is then base64-encoded.
  const std::string body = der_integer(modulus) + der_integer(std::string("\x01\x00\x01", 3));
  const std::string der = "\x30" + der_length(body.size()) + body;
  // Base64 output is about four thirds of its input plus padding, so twice the DER size plus 16
  // always fits.
  string_buffer base64(static_cast<int>(der.size()) * 2 + 16);
  kesl_base64_encode(der.data(), der.size(), &base64);
  kesl_rk key;
  // Signing the imported key with `signer` (the trust key in callers) leaves its size as the only
  // thing a channel can object to.
  if (!key.ipkt(("0:large-server:large-1:" + std::string(base64.c_str()) + ":").c_str()) ||
      !key.add_signature_by(signer))
    return "";
  return public_text(key);
}

// Accepts the 32 characters 0-9 and a-v. An empty string passes.
bool in_nonce_alphabet(const std::string& nonce) {
  for (char c : nonce)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'v'))) return false;
  return true;
}

}  // namespace

// The client is already waiting for the server's nonce before a single byte has moved.
TEST(auth_channel_client, opens_with_a_fresh_nonce_and_its_public_key_after_negotiation) {
  client_under_test t;
  EXPECT_EQ(t.client.state(), channel::state_awaiting_server_nonce);
  kesl_rpc_channel_auth first = t.first_message();
  EXPECT_EQ(first.message_type(), kesl_rpc::CLIENT_NONCE);
  EXPECT_EQ(first.client_nonce().size(), 16u);
  EXPECT_TRUE(in_nonce_alphabet(first.client_nonce())) << first.client_nonce();
  EXPECT_EQ(first.client_public_key(), public_text(t.keys.client));

  std::set<std::string> nonces{first.client_nonce()};
  // Each iteration builds a fresh channel. Six distinct entries in the set means no two of the six
  // nonces repeat.
  for (int i = 0; i < 5; ++i) nonces.insert(client_under_test().first_message().client_nonce());
  EXPECT_EQ(nonces.size(), 6u);
}

TEST(auth_channel_client, completes_on_a_valid_server_reply_and_a_success_verdict) {
  client_under_test t;
  kesl_rpc_channel_auth first = t.first_message();
  // This nonce uses the letter v, the top of the nonce alphabet.
  t.deliver(t.server_nonce_hash(first.client_nonce(), "v0v1v2v3v4v5v6v7"));
  EXPECT_EQ(t.client.state(), channel::state_awaiting_verdict);
  EXPECT_STREQ(t.client.peer_name(), "test-server");

  kesl_rpc_channel_auth proof;
  ASSERT_TRUE(t.server.next_auth(&proof));
  EXPECT_EQ(proof.message_type(), kesl_rpc::CLIENT_HASH);
  // The client's proof is its own signature over the server's nonce, so the client key verifies
  // it.
  EXPECT_TRUE(t.keys.client.vss("v0v1v2v3v4v5v6v7", proof.client_hash().c_str()));
  // The status callback fires only on the verdict, never on the intermediate steps.
  EXPECT_EQ(t.status.calls, 0);

  kesl_rpc_channel_auth verdict;
  verdict.set_message_type(kesl_rpc::SERVER_RESPONSE);
  verdict.set_connect_status(kesl_rpc::CONNECT_SUCCESS);
  t.deliver(verdict);
  EXPECT_TRUE(t.client.is_established());
  EXPECT_EQ(t.status.calls, 1);
  EXPECT_TRUE(t.status.last_was_success);
  EXPECT_EQ(t.client.get_failure_reason(), nullptr);

  // From now on blocks pass through both ways.
  t.server.send_application_block("look\n");
  pump_bytes(t.client, t.server);
  std::unique_ptr<channel::frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  // rx_take_block returns 1 for a delivered block and 0 once the queue is empty.
  ASSERT_EQ(t.client.rx_take_block(&info, &data, &size), 1);
  EXPECT_EQ(info->rpc_service_name(), "text_block");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), size), "look\n");
  EXPECT_EQ(t.client.rx_take_block(&info, &data, &size), 0);

  channel::frame_info out;
  out.set_rpc_service_name("text_block");
  ASSERT_EQ(t.client.tx_send_block(out, "n\n", 2), 1);
  pump_bytes(t.client, t.server);
  channel::frame_info got;
  std::string got_data;
  ASSERT_TRUE(t.server.next_block(&got, &got_data));
  EXPECT_EQ(got_data, "n\n");
}

// Each case runs against a fresh client and a fresh log capture. `report` is a log substring,
// checked only when it is not null.
TEST(auth_channel_client, every_handshake_fault_fails_with_its_reason) {
  struct fault_case {
    const char* label;
    // Returns the message the scripted server sends in answer to CLIENT_NONCE.
    kesl_rpc_channel_auth (*reply)(client_under_test&, const std::string& client_nonce);
    const char* reason;
    const char* report;  // may be null
  };
  const fault_case cases[] = {
      {"client nonce sent back to the client",
       [](client_under_test&, const std::string& nonce) {
         kesl_rpc_channel_auth m;
         m.set_message_type(kesl_rpc::CLIENT_NONCE);
         m.set_client_nonce(nonce);
         return m;
       },
       "Protocol Error", "not in cnonce wait state."},
      {"verdict before the proof",
       [](client_under_test&, const std::string&) {
         kesl_rpc_channel_auth m;
         m.set_message_type(kesl_rpc::SERVER_RESPONSE);
         m.set_connect_status(kesl_rpc::CONNECT_SUCCESS);
         return m;
       },
       "Protocol Error", "not in verdict wait state."},
      {"message type out of range",
       [](client_under_test&, const std::string&) {
         kesl_rpc_channel_auth m;
         // Type 9 lies outside the enum, so the message fails to parse instead of reaching a state
         // check.
         m.set_message_type(static_cast<kesl_rpc::auth_message_type>(9));
         return m;
       },
       "Protocol Error", "handle_auth_packet(), parse failed."},
      {"server key without any signature",
       [](client_under_test& t, const std::string& nonce) {
         kesl_rpc_channel_auth m = t.server_nonce_hash(nonce);
         std::string text = public_text(t.keys.server);
         // Cutting the text where the trust key's signature section begins leaves a key with no
         // signature at all.
         m.set_server_public_key(text.substr(0, text.find(":trust-1 ")) + ":");
         return m;
       },
       "Bad Server Public Key", nullptr},
      {"server key empty",
       [](client_under_test& t, const std::string& nonce) {
         kesl_rpc_channel_auth m = t.server_nonce_hash(nonce);
         m.clear_server_public_key();
         return m;
       },
       "Bad Server Public Key", nullptr},
      {"server key is garbage",
       [](client_under_test& t, const std::string& nonce) {
         kesl_rpc_channel_auth m = t.server_nonce_hash(nonce);
         // "!!!!" is not valid base64, so the key text cannot be imported.
         m.set_server_public_key("0:x:y:!!!!:");
         return m;
       },
       "Bad Server Public Key", nullptr},
      {"server proves with another key's signature",
       [](client_under_test& t, const std::string& nonce) {
         kesl_rpc_channel_auth m = t.server_nonce_hash(nonce);
         // The signature is made with the client key, so checking it against the server key fails.
         m.set_server_hash(signature_of(t.keys.client, nonce));
         return m;
       },
       "Invalid Login", nullptr},
  };
  for (const fault_case& c : cases) {
    // Declared before `t`, the capture is destroyed after it, so everything the channel logs
    // during its whole life is recorded. Each new capture also clears what the previous case
    // logged.
    log_capture log;
    client_under_test t;
    kesl_rpc_channel_auth first = t.first_message();
    t.deliver(c.reply(t, first.client_nonce()));
    EXPECT_EQ(t.client.state(), channel::state_failed) << c.label;
    ASSERT_NE(t.client.get_failure_reason(), nullptr) << c.label;
    EXPECT_STREQ(t.client.get_failure_reason(), c.reason) << c.label;
    EXPECT_EQ(t.status.calls, 1) << c.label;
    EXPECT_EQ(t.status.last_reason, c.reason) << c.label;
    // The peer name stays null after any failure, including the case where the server key itself
    // was valid.
    EXPECT_EQ(t.client.peer_name(), nullptr) << c.label;
    if (c.report) {
      EXPECT_TRUE(log.contains(c.report)) << c.label << ": " << log.logged();
    }
  }
}

// A peer key is used on the thread that runs the connection; one far larger
// than any real key set stalls it, so the handshake fails on its size.
TEST(auth_channel, peer_keys_above_the_size_limit_fail_the_handshake) {
  // At exactly the limit the key passes the size gate. Nobody holds its private half, though, so
  // the proof check fails later. One bit more fails at the key itself.
  const test_key_set& keys = test_key_set::get();
  const struct {
    int bits;
    const char* client_reason;  // a key that passes the size gate still has to prove itself
    const char* server_reason;
  } cases[] = {
      {channel::max_peer_key_bits, "Invalid Login", "Invalid Client Credentials"},
      {channel::max_peer_key_bits + 1, "Bad Server Public Key", "Bad Client Public Key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string large_key = public_text_of_size(c.bits, keys.trust);
    ASSERT_FALSE(large_key.empty());
    {
      log_capture log;
      client_under_test t;
      kesl_rpc_channel_auth reply = t.server_nonce_hash(t.first_message().client_nonce());
      reply.set_server_public_key(large_key);
      t.deliver(reply);
      EXPECT_EQ(t.client.state(), channel::state_failed);
      EXPECT_STREQ(t.client.get_failure_reason(), c.client_reason);
      EXPECT_EQ(t.status.calls, 1);
    }
    {
      log_capture log;
      server_under_test t;
      // The over-limit case already fails on this CLIENT_NONCE. The at-limit case gets as far as
      // the proof below; the proof is signed by the real client key, not by the large key. Either
      // way only one status callback is allowed.
      kesl_rpc_channel_auth message = t.client_nonce("c0c1c2c3c4c5c6c7", keys.client);
      message.set_client_public_key(large_key);
      t.deliver(message);
      kesl_rpc_channel_auth proof;
      proof.set_message_type(kesl_rpc::CLIENT_HASH);
      proof.set_client_hash(signature_of(keys.client, "anything"));
      t.deliver(proof);
      EXPECT_STREQ(t.server.get_failure_reason(), c.server_reason);
      EXPECT_EQ(t.status.calls, 1);
    }
  }
}

TEST(auth_channel_client, a_bad_server_proof_is_answered_with_an_abort) {
  client_under_test t;
  kesl_rpc_channel_auth first = t.first_message();
  kesl_rpc_channel_auth reply = t.server_nonce_hash(first.client_nonce());
  // The right key signs the wrong text, so only the signed content is at fault.
  reply.set_server_hash(signature_of(t.keys.server, "some other nonce"));
  t.deliver(reply);
  EXPECT_STREQ(t.client.get_failure_reason(), "Invalid Login");
  kesl_rpc_channel_auth abort;
  // After failing, the client tells its peer with an abort message.
  ASSERT_TRUE(t.server.next_auth(&abort));
  EXPECT_EQ(abort.message_type(), kesl_rpc::MESSAGE_TYPE_ABORT);
}

TEST(auth_channel_client, a_handshake_block_of_another_type_is_a_protocol_error) {
  log_capture log;
  client_under_test t;
  t.first_message();
  channel::frame_info info;
  info.set_owner(kesl_rpc::OWNER_AUTH);
  // The block claims the handshake owner but names another message type.
  info.set_proto_name("kesl_server_rpc.keepalive_info");
  t.server.send_block(info, "");
  pump_bytes(t.client, t.server);
  EXPECT_STREQ(t.client.get_failure_reason(), "Protocol Error");
  EXPECT_TRUE(log.contains("expected proto type kesl_rpc.kesl_rpc_channel_auth, got type "
                           "kesl_server_rpc.keepalive_info."));
}

TEST(auth_channel_client, a_lower_layer_failure_becomes_the_channel_failure) {
  const test_key_set& keys = test_key_set::get();
  channel client(&keys.client, channel::role_client, &keys.trust);
  status_record status;
  client.set_status_callback(&status_record::callback, &status);
  // With no scripted peer, the first outgoing bytes are the lower layer's opening request. The
  // reply below is a refusal line; the text after "NACK " becomes part of the failure reason.
  unsigned char request[100];
  ASSERT_GT(client.tx_get_bytes(request, sizeof request), 0);
  const char refusal[] = "NACK no valid protocols\n";
  // Subtracting one leaves out the array's terminating NUL.
  client.rx_store_bytes(refusal, sizeof refusal - 1);
  EXPECT_STREQ(client.get_failure_reason(), "server had no matching protocols: no valid protocols");
  EXPECT_EQ(client.state(), channel::state_failed);
  EXPECT_EQ(status.calls, 1);
  // Once failed, the channel offers no receive space, so it accepts no further bytes.
  EXPECT_EQ(client.rx_get_remaining_space(), 0);
}

TEST(auth_channel_client, a_second_fault_keeps_the_first_reason) {
  log_capture log;
  client_under_test t;
  kesl_rpc_channel_auth first = t.first_message();
  kesl_rpc_channel_auth abort;
  abort.set_message_type(kesl_rpc::MESSAGE_TYPE_ABORT);
  t.server.send_auth(abort);
  t.server.send_application_block("too early");
  // The abort and an application block arrive in one pump. The kept reason and the missing
  // "already got failure reason" log show the second block was never processed.
  pump_bytes(t.client, t.server);
  EXPECT_STREQ(t.client.get_failure_reason(), "Peer Requested Close");
  EXPECT_EQ(t.status.calls, 1);  // the rest is not even read once failed
  EXPECT_FALSE(log.contains("already got failure reason"));
}

TEST(auth_channel_client, nothing_is_sent_before_the_verdict_and_handshake_blocks_never_from_above) {
  log_capture log;
  client_under_test t;
  channel::frame_info info;
  info.set_rpc_service_name("text_block");
  // Before the verdict an application send is refused with 0, and the channel is not failed by it.
  EXPECT_EQ(t.client.tx_send_block(info, "x", 1), 0);
  EXPECT_EQ(t.client.get_failure_reason(), nullptr);

  kesl_rpc_channel_auth first = t.first_message();
  t.deliver(t.server_nonce_hash(first.client_nonce()));
  kesl_rpc_channel_auth verdict;
  verdict.set_message_type(kesl_rpc::SERVER_RESPONSE);
  verdict.set_connect_status(kesl_rpc::CONNECT_SUCCESS);
  t.deliver(verdict);
  ASSERT_TRUE(t.client.is_established());

  // After establishment, a block from above that claims the handshake owner is refused and fails
  // the channel.
  info.set_owner(kesl_rpc::OWNER_AUTH);
  EXPECT_EQ(t.client.tx_send_block(info, "x", 1), 0);
  EXPECT_TRUE(log.contains("kesl_rpc_channel_authenticated upper layer attempted to send frame owned by us"));
  EXPECT_EQ(t.client.state(), channel::state_failed);
  EXPECT_NE(t.client.get_failure_reason(), nullptr);
}

TEST(auth_channel_client, a_rejection_verdict_fails_the_client) {
  log_capture log;
  client_under_test t;
  kesl_rpc_channel_auth first = t.first_message();
  t.deliver(t.server_nonce_hash(first.client_nonce()));
  kesl_rpc_channel_auth verdict;
  verdict.set_message_type(kesl_rpc::SERVER_RESPONSE);
  verdict.set_connect_status(kesl_rpc::CONNECT_FAIL);
  // The server's fail string does not reach the reason; the client reports fixed text.
  verdict.set_server_fail_string("ignored");
  t.deliver(verdict);
  EXPECT_STREQ(t.client.get_failure_reason(), "Client Credentials Rejected");
  EXPECT_TRUE(log.contains("client_handle_auth_failure(), server rejected us."));
}

TEST(auth_channel_server, answers_a_valid_client_and_admits_it_after_its_proof) {
  server_under_test t;
  // A server starts by waiting for the client's nonce.
  EXPECT_EQ(t.server.state(), channel::state_awaiting_client_nonce);
  kesl_rpc_channel_auth reply = t.deliver(t.client_nonce("c0c1c2c3c4c5c6c7", t.keys.client));
  ASSERT_EQ(reply.message_type(), kesl_rpc::SERVER_NONCE_HASH);
  EXPECT_EQ(t.server.state(), channel::state_awaiting_client_hash);
  EXPECT_TRUE(t.keys.server.vss("c0c1c2c3c4c5c6c7", reply.server_hash().c_str()));
  EXPECT_EQ(reply.server_public_key(), public_text(t.keys.server));
  EXPECT_EQ(reply.server_nonce().size(), 16u);
  EXPECT_TRUE(in_nonce_alphabet(reply.server_nonce()));
  // The server learns the peer name from the client's key at the nonce step, before any proof.
  EXPECT_STREQ(t.server.peer_name(), "test-client");

  kesl_rpc_channel_auth proof;
  proof.set_message_type(kesl_rpc::CLIENT_HASH);
  // A correct proof is the client key's signature over the nonce the server just sent.
  proof.set_client_hash(signature_of(t.keys.client, reply.server_nonce()));
  kesl_rpc_channel_auth verdict = t.deliver(proof);
  EXPECT_EQ(verdict.message_type(), kesl_rpc::SERVER_RESPONSE);
  EXPECT_EQ(verdict.connect_status(), kesl_rpc::CONNECT_SUCCESS);
  EXPECT_TRUE(t.server.is_established());
  EXPECT_EQ(t.status.calls, 1);
  EXPECT_TRUE(t.status.last_was_success);
}

TEST(auth_channel_server, refuses_bad_nonces_keys_and_proofs) {
  const test_key_set& keys = test_key_set::get();
  {
    server_under_test t;
    // The nonce is one character short of the 16 the channel accepts.
    t.deliver(t.client_nonce("c0c1c2c3c4c5c6c", keys.client));  // 15 characters
    EXPECT_STREQ(t.server.get_failure_reason(), "Bad Client Nonce");
  }
  {
    server_under_test t;
    // The stranger's key carries only other_trust's signature, not the trust key this channel
    // checks against.
    t.deliver(t.client_nonce("c0c1c2c3c4c5c6c7", keys.stranger));
    EXPECT_STREQ(t.server.get_failure_reason(), "Bad Client Public Key");
  }
  {
    log_capture log;
    server_under_test t;
    kesl_rpc_channel_auth reply = t.deliver(t.client_nonce("c0c1c2c3c4c5c6c7", keys.client));
    kesl_rpc_channel_auth proof;
    proof.set_message_type(kesl_rpc::CLIENT_HASH);
    proof.set_client_hash(signature_of(keys.client, "not the server nonce"));
    // A failed proof still gets an explicit CONNECT_FAIL verdict sent back to the client.
    kesl_rpc_channel_auth verdict = t.deliver(proof);
    EXPECT_STREQ(t.server.get_failure_reason(), "Invalid Client Credentials");
    EXPECT_EQ(verdict.message_type(), kesl_rpc::SERVER_RESPONSE);
    EXPECT_EQ(verdict.connect_status(), kesl_rpc::CONNECT_FAIL);
    EXPECT_TRUE(log.contains("try_finish_3way_handshake(), bad hash compare."));
    EXPECT_EQ(t.status.calls, 1);
    EXPECT_FALSE(t.status.last_was_success);
  }
  {
    log_capture log;
    server_under_test t;
    kesl_rpc_channel_auth proof;
    proof.set_message_type(kesl_rpc::CLIENT_HASH);
    // A proof arriving before any nonce is handled as a message in the wrong state.
    t.deliver(proof);
    EXPECT_STREQ(t.server.get_failure_reason(), "Protocol Error");
    EXPECT_TRUE(log.contains("not in hash wait state."));
  }
}

TEST(auth_channel, a_bogus_role_fails_at_once) {
  log_capture log;
  const test_key_set& keys = test_key_set::get();
  // 3 is neither role constant, so construction fails at once.
  channel bogus(&keys.client, 3, &keys.trust);
  EXPECT_EQ(bogus.state(), channel::state_failed);
  EXPECT_TRUE(log.contains("kesl_rpc_channel_authenticated created with bogus server/client flag."));
  EXPECT_NE(bogus.get_failure_reason(), nullptr);
}

TEST(auth_channel, a_client_without_a_private_key_fails_with_internal_error) {
  const test_key_set& keys = test_key_set::get();
  kesl_rk public_only;
  // Importing the public text gives a key without its private half. Both that key and a null key
  // fail at construction with "Internal Error".
  ASSERT_TRUE(public_only.ipkt(public_text(keys.client).c_str()));
  channel client(&public_only, channel::role_client, &keys.trust);
  EXPECT_STREQ(client.get_failure_reason(), "Internal Error");
  channel no_key(nullptr, channel::role_client, &keys.trust);
  EXPECT_STREQ(no_key.get_failure_reason(), "Internal Error");
}
