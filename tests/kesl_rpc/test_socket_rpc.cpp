// Client and server RPC sockets in one process over real loopback
// connections, driven only by registry passes: TCP connect, TLS, negotiation
// and the three-way handshake with the development key set, packets both
// ways, orderly closes from either side, and the ways a connection fails.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kesl_rpc/channel_interface.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/server_rpc_socket.h"
#include "kesl_rpc/socket_listener.h"
#include "support/log_capture.h"
#include "socket_test_support.h"

namespace {

using text_block = kesl_client_rpc::text_block;
using rpc_socket = kesl_server_rpc_socket;

// Filled by the status callback: calls counts invocations, success is true when the failure text
// was null, and peer and reason hold "" where their pointers were null.
struct status_seen {
  int calls = 0;
  std::string peer;
  bool success = false;
  std::string reason;
};

// An RPC socket that remembers how it was closed and when it was destroyed.
class recording_socket : public rpc_socket {
 public:
  // destroyed, when given, is set by the destructor, so a test can see the moment the registry
  // actually deletes the socket.
  recording_socket(int accept_port, const kesl_rk* key, int role, status_seen* status, kesl_socket_registry* registry,
                   bool* destroyed = nullptr)
      : rpc_socket(accept_port, key, role, make_callback(status), nullptr, registry), destroyed_(destroyed) {}
  ~recording_socket() override {
    if (destroyed_) *destroyed_ = true;
  }

  // Appended in arrival order by the text_block handler, so tests compare whole sequences at once.
  std::vector<std::string> received;  // texts of text_block packets
  std::string close_kind;
  std::string close_reason;

  // Registers a handler for packets named "text_block"; each message's text goes into received
  // before on_text runs, so the hook sees a list that already includes it.
  void listen_for_text() {
    channel_interface().register_packet_handler(new kesl_rpc_channel_packet_handler<text_block>(
        "text_block", [this](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&, const text_block& message) {
          received.push_back(message.text());
          if (on_text) on_text(message.text());
        }));
  }
  // Wraps the text in a text_block and queues it on the channel, returning tx_send_packet's
  // result, which tests expect to be 1.
  int send_text(const std::string& text) {
    text_block message;
    message.set_text(text);
    return channel_interface().tx_send_packet("text_block", message);
  }
  // Optional hook called from inside the packet handler, during a registry pass, which lets tests
  // close the socket mid-pass.
  std::function<void(const std::string&)> on_text;

 protected:
  // Both overrides record how the close began, then call the base so the close still happens.
  void do_delayed_close(const char* reason) override {
    note("delayed", reason);
    rpc_socket::do_delayed_close(reason);
  }
  void do_transport_failed_close(const char* reason) override {
    note("failed", reason);
    rpc_socket::do_transport_failed_close(reason);
  }

 private:
  // The callback captures only the status_seen pointer, so that struct must outlive the socket; a
  // null failure text means the handshake succeeded.
  static status_callback make_callback(status_seen* status) {
    return [status](rpc_socket*, const char* peer, const char* failure) {
      ++status->calls;
      status->peer = peer ? peer : "";
      status->success = failure == nullptr;
      status->reason = failure ? failure : "";
    };
  }
  // Only the first close is kept: later calls return early, so close_kind and close_reason show
  // how closing began even when more closes follow. A null reason is stored as "(null)".
  void note(const char* kind, const char* reason) {
    if (!close_kind.empty()) return;
    close_kind = kind;
    close_reason = reason ? reason : "(null)";
  }
  bool* destroyed_;
};

class RpcSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test here needs TLS set up and both keys, so a missing piece stops it before any
    // socket is made.
    ASSERT_TRUE(socket_test_tls_ready());
    ASSERT_NE(dev_server_key(), nullptr);
    ASSERT_NE(kesl_rpc_client_key(), nullptr);
  }

  // A listener in `registry` whose connections become server RPC sockets.
  void listen(kesl_socket_registry* registry, std::function<void(recording_socket*)> prepare = {}) {
    // For each accepted connection the callback builds a server recording_socket with the
    // listener's port as its accept port, stores it in server_hold (dropping any earlier one) and
    // in server, registers the text handler and runs prepare, all before start_accepted hands over
    // the connection.
    auto* listener = new kesl_server_socket_listener(
        [this, registry, prepare](kesl_network_socket& accepted, const char* address, int peer_port) {
          auto* socket = new recording_socket(listener_port, dev_server_key(), rpc_socket::role_server,
                                              &server_status, registry);
          server_hold.reset(socket);
          server = socket;
          server->listen_for_text();
          if (prepare) prepare(socket);
          socket->start_accepted(std::move(accepted), address, peer_port);
        },
        registry);
    // Port 0 lets the kernel choose a free port, which port() then reads back; 1 is listen_on's
    // success value.
    ASSERT_EQ(listener->listen_on("127.0.0.1", 0), 1);
    listener_port = listener->port();
    listener_hold.reset(listener);
  }

  // Only builds the client and its text handler; the caller starts the connection, which lets a
  // test choose the target port.
  recording_socket* connect_client(kesl_socket_registry* registry, bool* destroyed = nullptr) {
    auto* socket = new recording_socket(0, kesl_rpc_client_key(), rpc_socket::role_client, &client_status, registry,
                                        destroyed);
    client_hold.reset(socket);
    client = socket;
    client->listen_for_text();
    return socket;
  }

  // Exactly one status call on each side, both without a failure text.
  bool both_authenticated() {
    return client_status.calls == 1 && client_status.success && server_status.calls == 1 && server_status.success;
  }

  // Listener and client in one registry, connected and authenticated.
  void establish() {
    listen(&registry);
    connect_client(&registry);
    ASSERT_EQ(client->start_connection("127.0.0.1", listener_port), 1);
    // The failure message prints both sides' reasons, so a failed handshake shows which side gave
    // up and why.
    ASSERT_TRUE(drive_until({&registry}, [&] { return both_authenticated(); }))
        << "client: " << client_status.reason << ", server: " << server_status.reason;
  }

  kesl_socket_registry registry;
  int listener_port = 0;
  status_seen client_status;
  status_seen server_status;
  recording_socket* client = nullptr;
  recording_socket* server = nullptr;
  // These references keep the sockets alive; client and server are plain pointers into the objects
  // they hold.
  kesl_server_socket_ref listener_hold;
  kesl_server_socket_ref client_hold;
  kesl_server_socket_ref server_hold;
};

TEST_F(RpcSocketTest, ConnectsThroughTlsNegotiationAndHandshake) {
  establish();
  // Each side learns the other's name through its status callback.
  EXPECT_EQ(client_status.peer, "vellmoor-server");
  EXPECT_EQ(server_status.peer, "vellmoor-client");
  EXPECT_EQ(client->connection_state(), kesl_server_socket_writeable::state_established);
  EXPECT_EQ(server->connection_state(), kesl_server_socket_writeable::state_established);
  EXPECT_TRUE(client->is_authenticated());
  EXPECT_TRUE(server->is_authenticated());
  // The client's channel keeps the negotiation line it sent.
  EXPECT_EQ(client->channel().channel_base().request_line(), "REQUEST kesl_proto_rpc_1.0");
  EXPECT_STREQ(client->peer_name_for_logs(), "vellmoor-server");
  EXPECT_STREQ(client->kind_name_for_logs(), "rpc");
  EXPECT_STREQ(client->peer_address_text(), "127.0.0.1");
  // accept_port returns the port given at construction, which listen passes as the listener's
  // port.
  EXPECT_EQ(server->accept_port(), listener_port);
  EXPECT_GT(client->bytes_written(), 0);
  EXPECT_GT(client->bytes_read(), 0);
  EXPECT_EQ(client->failure_reason(), nullptr);
}

TEST_F(RpcSocketTest, PacketsTravelBothWaysInOrder) {
  establish();
  ASSERT_EQ(client->send_text("look\n"), 1);
  ASSERT_EQ(client->send_text("say hello\n"), 1);
  // The two client packets arrive at the server in sending order.
  ASSERT_TRUE(drive_until({&registry}, [&] { return server->received.size() == 2; }));
  EXPECT_EQ(server->received, (std::vector<std::string>{"look\n", "say hello\n"}));

  // A block far larger than one socket buffer or TLS record.
  std::string big(300000, '\0');
  // A repeating 26-letter pattern, so a lost, repeated or shifted chunk changes the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(server->send_text("You see a room.\n"), 1);
  ASSERT_EQ(server->send_text(big), 1);
  ASSERT_TRUE(drive_until({&registry}, [&] { return client->received.size() == 2; }));
  EXPECT_EQ(client->received[0], "You see a room.\n");
  EXPECT_TRUE(client->received[1] == big) << "the large block arrived changed";
  EXPECT_GT(server->blocks_written(), 9) << "a 300 kB block takes several buffers";
}

// A delayed close from the client is recorded as "delayed" and disables its channel at once; the
// server then reads the TLS close and fails its own side with "ssl close on read".
TEST_F(RpcSocketTest, ClientCloseIsSeenByTheServer) {
  establish();
  client->close_delayed("player quit");
  EXPECT_EQ(client->close_kind, "delayed");
  EXPECT_EQ(client->close_reason, "player quit");
  EXPECT_TRUE(client->channel_interface().is_disabled());
  // The client drops off the registry's list once its close completes, while the server, still
  // listed, is closing.
  ASSERT_TRUE(drive_until({&registry}, [&] { return !registry.is_listed(client) && server->is_closing(); }));
  EXPECT_EQ(server->close_kind, "failed");
  EXPECT_EQ(server->close_reason, "ssl close on read");
  EXPECT_EQ(client_status.calls, 1) << "the status callback is not called again on close";
}

TEST_F(RpcSocketTest, ServerCloseSendsQueuedOutputFirst) {
  establish();
  ASSERT_EQ(server->send_text("Goodbye.\n"), 1);
  // Move the packet into the channel, then close before any write pass.
  registry.read_all();
  registry.process_input_all();
  // close_delayed must still send the queued Goodbye before the TLS close goes out.
  server->close_delayed("logout");
  ASSERT_TRUE(drive_until({&registry}, [&] { return client->is_closing(); }));
  EXPECT_EQ(client->received, (std::vector<std::string>{"Goodbye.\n"}));
  EXPECT_EQ(client->close_reason, "ssl close on read");
  // The server went as soon as its output had drained, not 10 s later.
  ASSERT_TRUE(drive_until({&registry}, [&] { return !registry.is_listed(server); }, 200, 3000));
}

// After the first close, made from inside the handler, a transport failure and another delayed
// close change neither close_kind nor close_reason; the failure only moves close_time to the
// registry's current second.
TEST_F(RpcSocketTest, ASecondCloseNotificationIsIgnored) {
  establish();
  int closes = 0;
  // A holder that closes again while hearing of the close.
  client->on_text = [&](const std::string&) {
    client->close_delayed("first");
    ++closes;
  };
  ASSERT_EQ(server->send_text("trigger"), 1);
  ASSERT_TRUE(drive_until({&registry}, [&] { return closes == 1; }));
  client->transport_failed("second");
  client->close_delayed("third");
  EXPECT_EQ(client->close_kind, "delayed");
  EXPECT_EQ(client->close_reason, "first");
  EXPECT_EQ(client->close_time(), registry.now_seconds()) << "the failure brought the removal forward";
}

// A refused connect can surface two ways: start_connection may fail at once and log the
// non-retryable error, or it returns 1 and the refusal comes through the status callback. Either
// way last_connect_error holds connection_refused and the client leaves the registry.
TEST_F(RpcSocketTest, ConnectRefusedGivesItsCodeAndText) {
  log_capture log;
  // Socket debugging is switched on only while the connect attempt runs.
  kesl_set_socket_debugging(true, false);
  int port = 0;
  {
    raw_listener probe;
    port = probe.port();
  }
  connect_client(&registry);
  int started = client->start_connection("127.0.0.1", port);
  if (started == 1) {
    // Refused after the attempt began: the status callback hears it.
    ASSERT_TRUE(drive_until({&registry}, [&] { return client_status.calls == 1; }));
    EXPECT_FALSE(client_status.success);
    EXPECT_EQ(client_status.reason, "connection refused");
  } else {
    EXPECT_TRUE(log.contains("Error in kesl_server_socket_writeable::start_connection() - got non-retryable error "
                             "'connection refused'."));
  }
  kesl_set_socket_debugging(false, false);
  EXPECT_EQ(client->last_connect_error(), kesl_network_socket::connection_refused);
  EXPECT_TRUE(drive_until({&registry}, [&] { return !registry.is_listed(client); }, 50, 2000));
}

// A raw listener takes the TCP connection but never answers TLS, so the client stays in
// state_tls_connecting with no status call; once the peer closes, the client fails with one of two
// reasons, depending on where the close is seen.
TEST_F(RpcSocketTest, APeerThatNeverSpeaksTlsLeavesTheConnectWaitingUntilItCloses) {
  raw_listener silent;
  connect_client(&registry);
  ASSERT_EQ(client->start_connection("127.0.0.1", silent.port()), 1);
  kesl_network_socket peer = silent.accept_one();
  ASSERT_TRUE(peer.valid());
  // The predicate is never true, so this only runs passes for a bounded time before the state is
  // checked.
  drive_until({&registry}, [] { return false; }, 100, 300);
  EXPECT_EQ(client->connection_state(), kesl_server_socket_writeable::state_tls_connecting);
  EXPECT_EQ(client_status.calls, 0);
  // Bytes waiting at the peer show the client did send its TLS hello while it waited.
  std::string hello = read_available(peer);
  EXPECT_FALSE(hello.empty()) << "the client sent its TLS hello";

  peer.close();
  ASSERT_TRUE(drive_until({&registry}, [&] { return client_status.calls == 1; }));
  EXPECT_FALSE(client_status.success);
  EXPECT_TRUE(client_status.reason == "controlled close on connect" || client_status.reason == "unexpected ssl close")
      << client_status.reason;
  EXPECT_EQ(client->close_kind, "failed");
  EXPECT_TRUE(drive_until({&registry}, [&] { return !registry.is_listed(client); }, 50, 2000));
}

// A plain-text HTTP request to a TLS listener: the server socket fails as "ssl accept failed"
// without calling the status callback and without logging "Unknown ssl error".
TEST_F(RpcSocketTest, AServerDropsAClientThatDoesNotSpeakTls) {
  log_capture log;
  listen(&registry);
  kesl_network_socket stray;
  ASSERT_EQ(stray.create_tcp(), 0);
  ASSERT_EQ(stray.connect_ipv4("127.0.0.1", listener_port), 0);
  const char request[] = "GET / HTTP/1.0\r\n\r\n";
  ASSERT_EQ(stray.send(request, sizeof request - 1), static_cast<int>(sizeof request - 1));
  ASSERT_TRUE(drive_until({&registry}, [&] { return server != nullptr && server->is_closing(); }));
  EXPECT_EQ(server->close_kind, "failed");
  EXPECT_EQ(server->close_reason, "ssl accept failed");
  EXPECT_EQ(server_status.calls, 0) << "no handshake outcome for a connection that never got that far";
  EXPECT_FALSE(log.contains("Unknown ssl error")) << "a stray plain-text client is no news";
  // The connection itself goes: the stray client reads an end (after any TLS alert).
  ASSERT_TRUE(drive_until({&registry}, [&] { return !registry.is_listed(server); }, 200, 3000));
  bool saw_end = false;
  // Polls up to 100 times for 20 ms each; a recv of 0 or less marks the end, while any data, such
  // as a TLS alert, is read and dropped.
  for (int round = 0; round < 100 && !saw_end; ++round) {
    pollfd entry{stray.fd(), POLLIN, 0};
    if (::poll(&entry, 1, 20) != 1) continue;
    char buffer[512];
    saw_end = ::recv(stray.fd(), buffer, sizeof buffer, 0) <= 0;
  }
  EXPECT_TRUE(saw_end);
}

// Closed while TLS is still connecting: the socket has nothing queued to drain, so it leaves the
// registry within three passes, and the peer never receives the negotiation line in plain text.
TEST_F(RpcSocketTest, AConnectClosedBeforeItStoodGoesAtOnceAndSendsNothingMore) {
  raw_listener silent;
  connect_client(&registry);
  ASSERT_EQ(client->start_connection("127.0.0.1", silent.port()), 1);
  kesl_network_socket peer = silent.accept_one();
  ASSERT_TRUE(peer.valid());
  ASSERT_TRUE(drive_until({&registry}, [&] { return !read_available(peer, 5).empty(); }, 100, 2000))
      << "the TLS hello never came";
  client->close_delayed("cancelled");
  drive_passes({&registry}, 3);
  EXPECT_FALSE(registry.is_listed(client)) << "nothing to drain, so no 10 s wait";
  std::string after;
  bool saw_end = false;
  // Collects whatever the peer can still read until recv returns 0 or an error, for up to 100
  // polls of 20 ms.
  for (int round = 0; round < 100 && !saw_end; ++round) {
    pollfd entry{peer.fd(), POLLIN, 0};
    if (::poll(&entry, 1, 20) != 1) continue;
    char buffer[4096];
    ssize_t n = ::recv(peer.fd(), buffer, sizeof buffer, 0);
    if (n <= 0)
      saw_end = true;
    else
      after.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_TRUE(saw_end);
  EXPECT_EQ(after.find("REQUEST"), std::string::npos) << "the negotiation line never goes out unprotected";
}

// A server socket that, once asked, sends a frame whose check bytes are wrong.
class corrupting_socket : public recording_socket {
 public:
  using recording_socket::recording_socket;
  // One-shot flag: the next buffer asked for is replaced and the flag cleared, so exactly one bad
  // frame is sent.
  bool corrupt_next = false;

 protected:
  // While the flag is set, returns a hand-built frame in place of the next queued buffer, which is
  // not fetched that time.
  kesl_socket_buffer* next_outgoing_buffer() override {
    if (!corrupt_next) return recording_socket::next_outgoing_buffer();
    corrupt_next = false;
    kesl_socket_buffer* buffer = kesl_socket_buffer::create();
    // Length 4, a wrong CRC and wrong header check, then 4 data bytes.
    const unsigned char frame[] = {4, 0, 0, 0, 1, 2, 3, 4, 5, 6, 'd', 'a', 't', 'a'};
    std::memcpy(buffer->data(), frame, sizeof frame);
    buffer->set_length(sizeof frame);
    return buffer;
  }
};

// Builds its own listener so that accepted connections become corrupting_socket; this server gets
// no text handler and accept port 0.
TEST_F(RpcSocketTest, ACorruptedFrameClosesTheConnectionWithItsReason) {
  log_capture log;
  corrupting_socket* bad_server = nullptr;
  auto* listener = new kesl_server_socket_listener(
      [&](kesl_network_socket& accepted, const char* address, int port) {
        bad_server = new corrupting_socket(0, dev_server_key(), rpc_socket::role_server, &server_status, &registry);
        server_hold.reset(bad_server);
        server = bad_server;
        bad_server->start_accepted(std::move(accepted), address, port);
      },
      &registry);
  listener_hold.reset(listener);
  ASSERT_EQ(listener->listen_on("127.0.0.1", 0), 1);
  connect_client(&registry);
  ASSERT_EQ(client->start_connection("127.0.0.1", listener->port()), 1);
  ASSERT_TRUE(drive_until({&registry}, [&] { return both_authenticated(); }));

  bad_server->corrupt_next = true;
  ASSERT_TRUE(drive_until({&registry}, [&] { return client->is_closing(); }));
  EXPECT_EQ(client->close_kind, "failed");
  // The client's close reason mentions corruption and is the same text that failure_reason returns
  // and the warning line logs.
  EXPECT_NE(client->close_reason.find("corruption"), std::string::npos) << client->close_reason;
  ASSERT_NE(client->failure_reason(), nullptr);
  EXPECT_EQ(client->close_reason, client->failure_reason());
  EXPECT_TRUE(log.contains("Warning in kesl_server_rpc_socket, connect failed, reason '" + client->close_reason + "'."));
  // The server then sees the connection go.
  EXPECT_TRUE(drive_until({&registry}, [&] { return server->is_closing(); }));
}

TEST_F(RpcSocketTest, AWriteThatCannotGoOutAtOnceIsRequeuedAndSentLater) {
  // The server runs in a registry of its own, so the client can write while
  // nobody reads.
  kesl_socket_registry server_registry;
  listen(&server_registry);
  connect_client(&registry);
  ASSERT_EQ(client->start_connection("127.0.0.1", listener_port), 1);
  // Both registries run until the handshake completes; after that the server's registry stays idle
  // until the final drive.
  ASSERT_TRUE(drive_until({&registry, &server_registry}, [&] { return both_authenticated(); }));

  // More than the kernel buffers of both ends hold together.
  const int packets = 48;
  std::vector<std::string> sent;
  for (int i = 0; i < packets; ++i) {
    // Each text is 350000 copies of one letter followed by its index, so even packets sharing a
    // letter differ; 48 of them come to about 16.8 MB.
    std::string text(350000, static_cast<char>('A' + i % 26));
    text += std::to_string(i);
    sent.push_back(text);
    ASSERT_EQ(client->send_text(text), 1);
  }
  // Only the client runs: its writes back up until a buffer waits, requeued,
  // and nothing more goes out pass after pass.
  int64_t last_written = -1;
  int still_passes = 0;
  // Counts consecutive passes in which a requeued buffer exists and bytes_written has not moved;
  // any progress resets the count, and ten still passes in a row show the writes have stalled.
  ASSERT_TRUE(drive_until(
      {&registry},
      [&] {
        bool still = client->has_requeued_buffer() && client->bytes_written() == last_written;
        still_passes = still ? still_passes + 1 : 0;
        last_written = client->bytes_written();
        return still_passes >= 10;
      },
      2000, 5000))
      << "the client's writes never backed up";
  // bytes_written below the total shows that not all the payload has left the client.
  EXPECT_LT(client->bytes_written(), int64_t{packets} * 350000);
  EXPECT_LT(server->received.size(), sent.size());

  // Driving both registries lets the server read, which frees room for the requeued buffer and
  // everything behind it.
  ASSERT_TRUE(drive_until({&registry, &server_registry}, [&] { return server->received.size() == sent.size(); },
                          20000, 20000));
  EXPECT_TRUE(server->received == sent) << "the packets arrived changed or out of order";
  // With everything delivered, no buffer is left waiting.
  EXPECT_FALSE(client->has_requeued_buffer());
  // The holds are dropped here, while the local server_registry still exists; the fixture's holds
  // would otherwise outlive it.
  client_hold.reset();
  server_hold.reset();
  listener_hold.reset();
}

TEST_F(RpcSocketTest, ASocketClosedDuringAPassIsDestroyedOnlyAfterItAndAfterItsLastReference) {
  bool destroyed = false;
  listen(&registry);
  connect_client(&registry, &destroyed);
  ASSERT_EQ(client->start_connection("127.0.0.1", listener_port), 1);
  ASSERT_TRUE(drive_until({&registry}, [&] { return both_authenticated(); }));

  // The client fails itself from inside its own packet handler, mid-pass,
  // and is still a live object for the rest of the pass.
  int state_after_close = -1;
  client->on_text = [&](const std::string&) {
    // transport_failed inside the packet handler sets the state to idle at once, yet the socket
    // stays listed and alive until the pass ends.
    client->transport_failed("handler closed it");
    state_after_close = client->connection_state();
  };
  ASSERT_EQ(server->send_text("x"), 1);
  server_hold.reset();  // only the client is watched in the destruct chain
  ASSERT_TRUE(drive_until({&registry}, [&] { return client->is_closing(); }));
  EXPECT_EQ(state_after_close, kesl_server_socket_writeable::state_idle);
  EXPECT_TRUE(registry.is_listed(client));
  EXPECT_FALSE(destroyed);

  // The next pass unlinks it; the reference keeps it in the destruct chain.
  registry.run_pass();
  EXPECT_FALSE(registry.is_listed(client));
  EXPECT_EQ(registry.destruct_chain_length(), 1);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(client->close_reason, "handler closed it");
  // Further passes leave it there for as long as the reference lasts.
  registry.run_pass();
  EXPECT_FALSE(destroyed);

  // Dropping the last reference lets the following pass destroy it and empty the chain.
  client_hold.reset();
  registry.run_pass();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(registry.destruct_chain_length(), 0);
}

// With the clock moved one second per loop, a keepalive goes out and its answer returns within the
// 60 simulated seconds; get_latency returns 0 until the first measurement and 1 once there is one.
TEST_F(RpcSocketTest, OnceASecondTheKeepaliveMeasuresLatency) {
  shifted_clock clock;
  establish();
  int my = 0, average = 0;
  EXPECT_EQ(client->get_latency(&my, &average, nullptr, nullptr), 0);
  // Every pass is a new second: the first keepalive goes out after 30 of them.
  bool measured = false;
  for (int second = 0; second < 60 && !measured; ++second) {
    clock.advance_seconds(1);
    // Three passes per simulated second carry the ping and its answer between the two sockets of
    // the one registry.
    drive_passes({&registry}, 3);
    measured = client->get_latency(&my, &average, nullptr, nullptr) == 1;
  }
  EXPECT_TRUE(measured);
  EXPECT_FALSE(client->is_closing());
}

// The server's registry runs only until authentication; after that the client's pings get no
// answer, and within 90 simulated seconds it fails with "rpc keepalive timeout".
TEST_F(RpcSocketTest, AnUnansweredKeepaliveFailsTheConnection) {
  shifted_clock clock;
  kesl_socket_registry server_registry;
  listen(&server_registry);
  connect_client(&registry);
  ASSERT_EQ(client->start_connection("127.0.0.1", listener_port), 1);
  ASSERT_TRUE(drive_until({&registry, &server_registry}, [&] { return both_authenticated(); }));
  // The server stops running: pings go unanswered and time out.
  for (int second = 0; second < 90 && !client->is_closing(); ++second) {
    clock.advance_seconds(1);
    drive_passes({&registry}, 2);
  }
  EXPECT_EQ(client->close_kind, "failed");
  EXPECT_EQ(client->close_reason, "rpc keepalive timeout");
  // Released while the local server_registry still exists.
  server_hold.reset();
  listener_hold.reset();
}

TEST_F(RpcSocketTest, RegistriesOnTwoThreadsRunSideBySide) {
  // The server's registry runs on a thread of its own, as a server living in
  // the same process as a client would; they share only the process-wide
  // TLS context, buffer pool and log.
  kesl_socket_registry server_registry;
  listen(&server_registry);
  // Atomic because the main thread reads it while the server thread sets it.
  std::atomic<bool> server_done{false};
  std::thread server_thread([&] {
    // The server thread drives only server_registry until three texts arrive or its limit runs
    // out; the accept callback that sets server runs on this same thread.
    drive_until({&server_registry}, [&] { return server != nullptr && server->received.size() == 3; }, 20000, 10000);
    server_done = true;
  });
  connect_client(&registry);
  ASSERT_EQ(client->start_connection("127.0.0.1", listener_port), 1);
  // The result is kept rather than asserted here, since an ASSERT returning now would destroy
  // server_thread while still joinable, which calls std::terminate; the check waits until after
  // join.
  bool authenticated = drive_until({&registry}, [&] { return client_status.calls == 1; }, 20000, 10000);
  if (authenticated)
    for (const char* text : {"one", "two", "three"}) client->send_text(text);
  // Keeps the client's registry running, so its output goes out, until the server thread has
  // finished.
  drive_until({&registry}, [&] { return server_done.load(); }, 20000, 10000);
  server_thread.join();
  ASSERT_TRUE(authenticated);
  EXPECT_TRUE(client_status.success);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->received, (std::vector<std::string>{"one", "two", "three"}));
  server_hold.reset();
  listener_hold.reset();
}

// Without a status handler a client still completes the handshake, then logs a warning and closes
// itself; an RPC socket also refuses plain text through write_text, logging an error instead.
TEST_F(RpcSocketTest, WithoutAStatusHandlerTheSocketClosesAfterTheHandshake) {
  log_capture log;
  listen(&registry);
  // bare has no hold; the test only waits for it to leave the registry's list after it closes.
  auto* bare = new rpc_socket(0, kesl_rpc_client_key(), rpc_socket::role_client, {}, nullptr, &registry);
  ASSERT_EQ(bare->start_connection("127.0.0.1", listener_port), 1);
  ASSERT_TRUE(drive_until({&registry}, [&] { return !registry.is_listed(bare); }, 3000, 5000));
  EXPECT_TRUE(log.contains(
      "Warning in kesl_server_rpc_socket, connect success, peer 'vellmoor-server', but no handler specified so "
      "closing socket."));
  // An RPC socket carries no plain text.
  auto* other = new rpc_socket(0, kesl_rpc_client_key(), rpc_socket::role_client, {}, nullptr, &registry);
  // other is never connected; write_text only logs the error.
  other->write_text("look");
  EXPECT_TRUE(log.contains("Error in kesl_server_rpc_socket, write() should never be called.  String 'look'."));
}

}  // namespace
