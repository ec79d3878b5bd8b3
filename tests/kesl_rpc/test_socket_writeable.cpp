// A plain (non-TLS) writeable socket against a loopback peer the test holds
// directly: connecting, reading, buffered writes that back up and resume in
// order, the ways a connection ends, and the registry's list, destruct chain
// and once-a-second pass.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kesl_rpc/server_socket_writeable.h"
#include "support/log_capture.h"
#include "socket_test_support.h"

namespace {

using writeable = kesl_server_socket_writeable;

// Sends what is put in `outgoing`, keeps what arrives in `received`, and
// records what the socket was told.
class plain_socket : public writeable {
 public:
  // The socket starts with 0 and false for the base's first two arguments and is listed in
  // `registry`. `destroyed`, when given, lets a test see the moment the registry frees the socket
  // rather than only when it unlists it.
  explicit plain_socket(kesl_socket_registry* registry, bool* destroyed = nullptr)
      : writeable(0, false, registry), destroyed_(destroyed) {}
  ~plain_socket() override {
    if (destroyed_) *destroyed_ = true;
  }

  // Drained by next_outgoing_buffer from the front, so text appended later is sent after what is
  // already queued.
  std::string outgoing;
  std::string received;
  int successes = 0;
  // A null reason is stored as an empty string so the vector can be compared as a whole.
  std::vector<std::string> start_failures;
  // Only the first close is recorded (see note), so a later close of another kind cannot hide the
  // one that ended the connection.
  std::string close_kind;
  std::string close_reason;
  int ticks = 0;

  void tick_second() override { ++ticks; }

 protected:
  void start_connection_success() override { ++successes; }
  void start_connection_failed(const char* reason) override { start_failures.push_back(reason ? reason : ""); }
  // Both close hooks record the close and then call the base, so the real close behaviour still
  // runs under test.
  void do_delayed_close(const char* reason) override {
    note("delayed", reason);
    writeable::do_delayed_close(reason);
  }
  void do_transport_failed_close(const char* reason) override {
    note("failed", reason);
    writeable::do_transport_failed_close(reason);
  }
  // Each call cuts at most kesl_socket_buffer::capacity bytes off the front of `outgoing`.
  // Returning nullptr tells the socket there is nothing more to send. The 10-byte "hello peer"
  // leaves as one buffer, which is why the first test expects one block and 10 bytes.
  kesl_socket_buffer* next_outgoing_buffer() override {
    if (outgoing.empty()) return nullptr;
    kesl_socket_buffer* buffer = kesl_socket_buffer::create();
    int n = static_cast<int>(std::min<size_t>(outgoing.size(), kesl_socket_buffer::capacity));
    std::copy_n(outgoing.data(), n, buffer->data());
    buffer->set_length(n);
    outgoing.erase(0, static_cast<size_t>(n));
    return buffer;
  }
  // One read of up to 64 KiB per call. A zero or negative result appends nothing, so an ended
  // connection leaves `received` as it was.
  void read_data() override {
    char buffer[65536];
    int n = read_raw(buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
  }

 private:
  // The first close wins and later calls return at once. A null reason becomes "(null)" so the
  // string comparisons in the tests stay well defined.
  void note(const char* kind, const char* reason) {
    if (!close_kind.empty()) return;
    close_kind = kind;
    close_reason = reason ? reason : "(null)";
  }
  bool* destroyed_;
};

// `hold` is declared after `registry`, so it is destroyed first and drops its reference while the
// registry still exists.
class WriteableSocketTest : public ::testing::Test {
 protected:
  // A plain socket connected to `peer_listener`, with the accepted peer.
  plain_socket* connect_plain(kesl_network_socket* peer) {
    // `hold` keeps a reference for the whole test. As the destruct-chain test shows, a referenced
    // socket is only queued, not freed, when it closes, so the returned pointer stays usable.
    auto* socket = new plain_socket(&registry);
    hold.reset(socket);
    // 1 means the connect was started. The peer is accepted afterwards, and then passes run until
    // the socket reports itself established.
    EXPECT_EQ(socket->start_connection("127.0.0.1", peer_listener.port()), 1);
    *peer = peer_listener.accept_one();
    EXPECT_TRUE(drive_until({&registry}, [&] { return socket->is_established(); }));
    return socket;
  }

  kesl_socket_registry registry;
  raw_listener peer_listener;
  kesl_server_socket_ref hold;
};

// Byte i is (i*31 + seed) & 0xff. With seed 1 this gives 1, 32, 63, and so on. Because 31 is odd,
// each run of 256 bytes holds every value once, and different seeds give different streams, so a
// dropped, repeated or swapped chunk shows up in the comparison.
std::string pattern(size_t size, unsigned seed) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 31 + seed) & 0xff);
  return text;
}

TEST_F(WriteableSocketTest, ConnectsAndMovesBytesBothWays) {
  kesl_network_socket peer;
  plain_socket* socket = connect_plain(&peer);
  EXPECT_EQ(socket->successes, 1);
  EXPECT_TRUE(socket->start_failures.empty());

  socket->outgoing = "hello peer";
  // A single pass is enough to write the whole queued text.
  registry.run_pass();
  EXPECT_EQ(read_available(peer), "hello peer");
  EXPECT_EQ(socket->blocks_written(), 1);
  EXPECT_EQ(socket->bytes_written(), 10);

  ASSERT_EQ(peer.send("hello socket", 12), 12);
  ASSERT_TRUE(drive_until({&registry}, [&] { return socket->received == "hello socket"; }));
  EXPECT_EQ(socket->bytes_read(), 12);
}

TEST_F(WriteableSocketTest, APartialWriteResumesWithItsRestBeforeAnyNewData) {
  kesl_network_socket peer;
  plain_socket* socket = connect_plain(&peer);
  // Modest kernel buffers on both ends, and more data than they hold together.
  int size = 65536;
  ::setsockopt(socket->handle().fd(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(peer.fd(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  // 3u << 20 is 3,145,728 bytes, far more than the two 64 KiB kernel buffers can hold, so the
  // writes must back up.
  const std::string first = pattern(3u << 20, 1);
  socket->outgoing = first;
  int64_t last = -1;
  int still = 0;
  ASSERT_TRUE(drive_until(
      {&registry},
      [&] {
        // Counts consecutive checks in which a buffer is waiting to be resent and bytes_written
        // has not moved. Ten such checks in a row mean the socket is stalled on a full kernel
        // buffer.
        still = socket->has_requeued_buffer() && socket->bytes_written() == last ? still + 1 : 0;
        last = socket->bytes_written();
        return still >= 10;
      },
      2000, 5000));
  // New data queued behind the waiting buffer.
  const std::string second = pattern(100000, 7);
  // Queued while the earlier buffer is still waiting. The exact comparison below shows that the
  // waiting buffer's rest leaves before any of this.
  socket->outgoing += second;

  std::string got;
  auto start = std::chrono::steady_clock::now();
  // Reads from the peer and runs a pass in turn, so the socket can keep writing as room appears.
  // The loop gives up after 20 seconds instead of hanging.
  while (got.size() < first.size() + second.size() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    got += read_available(peer, 5);
    registry.run_pass();
  }
  ASSERT_EQ(got.size(), first.size() + second.size());
  EXPECT_TRUE(got == first + second) << "bytes arrived changed or out of order";
  EXPECT_FALSE(socket->has_requeued_buffer());
}

TEST_F(WriteableSocketTest, ThePeersEndBecomesTheCloseReason) {
  struct row {
    bool reset;
    const char* reason;
  };
  // A plain close gives "read fail". With SO_LINGER set to on and zero seconds, close sends a
  // reset, which gives the aborted/reset reason.
  for (row r : {row{false, "read fail"}, row{true, "connection aborted/reset (ret -21)"}}) {
    kesl_network_socket peer;
    plain_socket* socket = connect_plain(&peer);
    if (r.reset) {
      linger abort_on_close{1, 0};
      ::setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    }
    peer.close();
    ASSERT_TRUE(drive_until({&registry}, [&] { return socket->is_closing(); }));
    EXPECT_EQ(socket->close_kind, "failed");
    EXPECT_EQ(socket->close_reason, r.reason);
    EXPECT_EQ(socket->connection_state(), writeable::state_idle);
    // Dropping the test's reference lets the registry free the closed socket, so each row starts
    // from an empty registry.
    hold.reset();
    EXPECT_TRUE(drive_until({&registry}, [&] { return registry.socket_count() == 0; }, 50, 2000));
  }
}

TEST_F(WriteableSocketTest, ADelayedCloseSendsWhatIsQueuedThenGoesAtOnce) {
  kesl_network_socket peer;
  plain_socket* socket = connect_plain(&peer);
  socket->outgoing = "last words";
  socket->close_delayed("done");
  // The delayed close first sets a deadline of delayed_close_seconds from now.
  EXPECT_EQ(socket->close_time(), registry.now_seconds() + writeable::delayed_close_seconds);
  registry.run_pass();  // writes, then finds the queue empty
  // Once the queue is found empty, the deadline is pulled in to now, so the socket goes on the
  // next pass instead of waiting out the delay.
  EXPECT_EQ(socket->close_time(), registry.now_seconds());
  EXPECT_EQ(read_available(peer), "last words");
  hold.reset();
  registry.run_pass();
  EXPECT_EQ(registry.socket_count(), 0);
  // An empty read after the socket is destroyed shows that the peer saw the connection end.
  EXPECT_EQ(read_available(peer), "") << "the peer sees the connection end";
}

TEST_F(WriteableSocketTest, AnInvalidPortIsRefused) {
  log_capture log;
  // Not put in `hold`, so only the registry keeps it.
  auto* socket = new plain_socket(&registry);
  // Ports 0 and -5 are both refused with 0, and no handle is created.
  EXPECT_EQ(socket->start_connection("127.0.0.1", 0), 0);
  EXPECT_EQ(socket->start_connection("127.0.0.1", -5), 0);
  EXPECT_FALSE(socket->has_handle());
  EXPECT_TRUE(log.contains("Invalid port number passed in to start_connection()"));
}

TEST_F(WriteableSocketTest, AConnectThatIsNeverAnsweredTimesOutAfterTenSeconds) {
  log_capture log;
  kesl_set_socket_debugging(true, false);
  // The shifted clock lets the test jump past the connect time-out. refresh_clock makes the
  // registry read the shifted time.
  shifted_clock clock;
  registry.refresh_clock();
  // A listener with a full accept queue drops further connection requests,
  // so a connect to it stays in progress.
  kesl_network_socket full;
  ASSERT_EQ(full.create_tcp(), 0);
  // A backlog of 0 lets the queue fill after very few pending connects.
  ASSERT_EQ(full.listen_ipv4("127.0.0.1", 0, 0), 0);
  std::vector<kesl_network_socket> fillers;
  bool queue_full = false;
  // Adds at most 8 non-blocking connects. When a 300 ms poll for writability finds nothing, that
  // connect is not being answered and the queue counts as full. The fillers stay in the vector so
  // their connects keep the queue full.
  for (int i = 0; i < 8 && !queue_full; ++i) {
    kesl_network_socket filler;
    filler.create_tcp();
    filler.set_non_blocking();
    filler.connect_ipv4("127.0.0.1", full.local_port());
    pollfd entry{filler.fd(), POLLOUT, 0};
    queue_full = ::poll(&entry, 1, 300) == 0;
    fillers.push_back(std::move(filler));
  }
  if (!queue_full) GTEST_SKIP() << "this system answers every loopback connect";

  auto* socket = new plain_socket(&registry);
  hold.reset(socket);
  ASSERT_EQ(socket->start_connection("127.0.0.1", full.local_port()), 1);
  // Five passes without the clock moving leave the connect in progress with no failure.
  drive_passes({&registry}, 5);
  EXPECT_EQ(socket->connection_state(), writeable::state_tcp_connecting);
  EXPECT_TRUE(socket->start_failures.empty());

  // One second past connect_timeout_seconds makes the next pass give up on the connect.
  clock.advance_seconds(writeable::connect_timeout_seconds + 1);
  registry.run_pass();
  EXPECT_EQ(socket->start_failures, (std::vector<std::string>{"connection start timed out"}));
  EXPECT_EQ(socket->last_connect_error(), kesl_network_socket::timed_out);
  // The failed start also closes the socket, with the same reason.
  EXPECT_EQ(socket->close_reason, "connection start timed out") << "a failed start closes the socket";
  EXPECT_TRUE(log.contains("kesl_server_socket_writeable::check_connection() - timed out"));
  kesl_set_socket_debugging(false, false);
}

TEST_F(WriteableSocketTest, TheDestructChainHoldsReferencedSocketsAndReportsWhatItDoes) {
  log_capture log;
  kesl_set_socket_debugging(true, true);
  bool loose_gone = false, held_gone = false;
  auto* loose = new plain_socket(&registry, &loose_gone);
  auto* held = new plain_socket(&registry, &held_gone);
  EXPECT_TRUE(log.contains("kesl_server_socket::add_to_world()"));
  EXPECT_EQ(registry.socket_count(), 2);
  // Only `held` has a reference.
  kesl_server_socket_ref reference(held);
  loose->transport_failed("done");
  held->transport_failed("done");
  // In one pass both sockets leave the list. `loose` is destroyed at once, while `held` is queued
  // on the destruct chain because of its reference.
  registry.run_pass();
  EXPECT_TRUE(loose_gone);
  EXPECT_FALSE(held_gone);
  EXPECT_EQ(registry.socket_count(), 0);
  EXPECT_EQ(registry.destruct_chain_length(), 1);
  EXPECT_TRUE(log.contains("kesl_server_socket::read_sockets() - closing timer 0."));
  EXPECT_TRUE(log.contains("kesl_server_socket::destroy_socket_already_removed() - immediate destruct."));
  EXPECT_TRUE(log.contains("kesl_server_socket::destroy_socket_already_removed() - queueing destruct."));
  EXPECT_TRUE(log.contains("kesl_server_socket::run_destruct_chain(), doing nothing."));
  reference.reset();
  // With the reference gone, the next pass empties the destruct chain and frees `held`.
  registry.run_pass();
  EXPECT_TRUE(held_gone);
  EXPECT_EQ(registry.destruct_chain_length(), 0);
  kesl_set_socket_debugging(false, false);
}

TEST_F(WriteableSocketTest, DestroyingASocketOutsideThePassesIsReportedAndLeavesNoDanglingEntry) {
  log_capture log;
  auto* socket = new plain_socket(&registry);
  auto* other = new plain_socket(&registry);
  // Deleting a socket outside the passes is logged as critical, but the socket still leaves the
  // registry's list.
  delete socket;
  EXPECT_TRUE(log.contains("CRITICAL ERROR - SOCKET DESTRUCT OUT OF LOCK."));
  EXPECT_EQ(registry.socket_count(), 1);
  EXPECT_TRUE(registry.is_listed(other));
  // A pass after the delete must still walk the list, now holding only `other`.
  registry.run_pass();  // walks the list without touching freed memory
}

TEST_F(WriteableSocketTest, TheMainLoopPassesTickOnlySocketsThatAreNotClosing) {
  // The registry used through its main-loop view. The four calls below run in the same order as a
  // main loop.
  kesl_main_loop_sockets& passes = registry;
  auto* open = new plain_socket(&registry);
  auto* closing = new plain_socket(&registry);
  kesl_server_socket_ref keep_open(open), keep_closing(closing);
  closing->close_delayed("going");
  passes.read_all();
  passes.process_input_all();
  passes.once_a_second_all();
  passes.write_all();
  EXPECT_EQ(open->ticks, 1);
  // close_delayed makes the socket a closing one, so once_a_second_all skips it.
  EXPECT_EQ(closing->ticks, 0);
  // After write_all the reported phase has moved on to "server reap children".
  EXPECT_STREQ(kesl_server_phase(), "server reap children");
}

}  // namespace
