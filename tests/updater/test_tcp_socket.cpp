// The client TCP socket against loopback peers the tests start: connect
// outcomes read from the socket's pending error, bounded waits, an orderly
// close after data, the state rules of the TLS switch, and TLS that checks
// its peer's certificate and name.

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <vector>
#include <string>
#include <thread>

#include "kesl_rpc/network_socket.h"
#include "kesl_rpc/testing/self_signed_certificate.h"
#include "support/log_capture.h"
#include "updater/scripted_http_server.h"
#include "updater/tcp_socket.h"
#include "updater/tls_test_server.h"

namespace {

// INADDR_LOOPBACK in network byte order, the form passed to nonblocking_connect.
const uint32_t loopback = htonl(INADDR_LOOPBACK);

// A port where nothing listens: bound, then closed.
int free_port() {
  int port = 0;
  // The port comes back through the out parameter; closing the fd leaves no listener on it.
  int fd = loopback_listener(1, &port);
  ::close(fd);
  return port;
}

TEST(TcpSocket, RefusedPortGivesConnectionRefused) {
  kesl_tcp_socket socket;
  // A failed connect returns -1, records the cause in last_error and leaves the socket
  // unconnected.
  EXPECT_EQ(socket.nonblocking_connect(loopback, free_port(), 2000), -1);
  EXPECT_EQ(socket.last_error(), kesl_network_socket::connection_refused);
  EXPECT_EQ(socket.state(), kesl_tcp_socket::unconnected);
}

TEST(TcpSocket, ReadAndWriteOnAnUnconnectedSocket) {
  kesl_tcp_socket socket;
  char buffer[8];
  // Reads and writes on an unconnected socket fail with not_connected rather than blocking.
  EXPECT_EQ(socket.read(buffer, sizeof buffer, 10), -1);
  EXPECT_EQ(socket.last_error(), kesl_network_socket::not_connected);
  EXPECT_EQ(socket.write("x", 1, 10), -1);
  EXPECT_EQ(socket.last_error(), kesl_network_socket::not_connected);
}

TEST(TcpSocket, DataThenCloseGivesTheDataThenAnOrderlyEnd) {
  scripted_http_server server({{send_bytes("some data"), fin()}});
  ASSERT_TRUE(server.ok());
  kesl_tcp_socket socket;
  EXPECT_EQ(socket.poll_state(), kesl_tcp_socket::unconnected);
  // A return of 1 means the connection is up.
  ASSERT_EQ(socket.nonblocking_connect(loopback, server.port(), 2000), 1);
  EXPECT_EQ(socket.poll_state(), kesl_tcp_socket::connected);
  // write returns the byte count, here the whole 18-byte request.
  ASSERT_EQ(socket.write("GET / HTTP/1.1\r\n\r\n", 18, 2000), 18);
  std::string got;
  char buffer[4];
  int n = 0;
  // Reading 4 bytes at a time takes "some data" in pieces of 4, 4 and 1; the loop stops at the
  // first negative return, and the 100-read cap bounds it if that never comes.
  for (int i = 0; i < 100 && (n = socket.read(buffer, sizeof buffer, 2000)) >= 0; ++i)
    got.append(buffer, static_cast<std::size_t>(n));
  EXPECT_EQ(got, "some data");
  // An orderly end is -1 with last_error 0, unlike a reset, and it drops the socket back to
  // unconnected.
  EXPECT_EQ(n, -1);
  EXPECT_EQ(socket.last_error(), 0);
  EXPECT_EQ(socket.state(), kesl_tcp_socket::unconnected);
}

TEST(TcpSocket, ReadWaitsNoLongerThanItsTimeout) {
  scripted_http_server server({{hold(3000)}});
  kesl_tcp_socket socket;
  ASSERT_EQ(socket.nonblocking_connect(loopback, server.port(), 2000), 1);
  socket.write("\r\n\r\n", 4, 1000);
  char buffer[8];
  const auto start = std::chrono::steady_clock::now();
  // A read that times out returns 0, not -1, and leaves the connection open.
  EXPECT_EQ(socket.read(buffer, sizeof buffer, 100), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(socket.state(), kesl_tcp_socket::connected);
  socket.close();
}

TEST(TcpSocket, ResetByPeerIsAnError) {
  // The peer sends one byte and then resets, so the reads end in an error rather than an orderly
  // close.
  scripted_http_server server({{send_bytes("x"), pause_ms(50), reset()}});
  kesl_tcp_socket socket;
  ASSERT_EQ(socket.nonblocking_connect(loopback, server.port(), 2000), 1);
  socket.write("\r\n\r\n", 4, 1000);
  char buffer[8];
  int n = 0;
  for (int i = 0; i < 10 && (n = socket.read(buffer, sizeof buffer, 2000)) >= 0; ++i) {
  }
  EXPECT_EQ(n, -1);
  EXPECT_EQ(socket.last_error(), kesl_network_socket::connection_reset);
}

// A listener whose accept queue is full drops further connection attempts,
// so a connect to it can only time out.
TEST(TcpSocket, ConnectTimesOutOnAFullBacklog) {
  int port = 0;
  int listener = loopback_listener(0, &port);
  ASSERT_GE(listener, 0);
  std::vector<std::unique_ptr<kesl_tcp_socket>> fillers;
  bool full = false;
  // Up to 16 connects of 200 ms each, stopping as soon as one fails to connect, which shows the
  // queue is full.
  for (int i = 0; i < 16 && !full; ++i) {
    fillers.push_back(std::make_unique<kesl_tcp_socket>());
    full = fillers.back()->nonblocking_connect(loopback, port, 200) != 1;
  }
  ASSERT_TRUE(full) << "the backlog never filled";
  kesl_tcp_socket socket;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(socket.nonblocking_connect(loopback, port, 300), -1);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(socket.last_error(), kesl_network_socket::timed_out);
  // The lower bound shows the connect really waited out its 300 ms timeout, allowing for timer
  // slack.
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  for (auto& filler : fillers) filler->close();
  ::close(listener);
}

TEST(TcpSocket, TlsSwitchOnlyWhileUnconnected) {
  log_capture log(1);
  scripted_http_server server({{hold(3000)}});
  kesl_tcp_socket socket;
  EXPECT_TRUE(socket.enable_ssl());
  // A second enable still returns true but logs a soft failure.
  EXPECT_TRUE(socket.enable_ssl());
  EXPECT_TRUE(log.contains("kesl_socket.softfail Error in kesl_server_socket_writeable::make_ssl_capable(), socket "
                           "already SSL enabled."));
  EXPECT_TRUE(socket.disable_ssl());
  ASSERT_EQ(socket.nonblocking_connect(loopback, server.port(), 2000), 1);
  // Once connected, switching TLS either way is refused and logged.
  EXPECT_FALSE(socket.enable_ssl());
  EXPECT_FALSE(socket.disable_ssl());
  EXPECT_TRUE(log.contains("Error in kesl_tcp_socket::enable_ssl(), socket not in unconnected state."));
  EXPECT_TRUE(log.contains("Error in kesl_tcp_socket::disable_ssl(), socket not in unconnected state."));
  // Connecting an already connected socket fails with already_connected.
  EXPECT_EQ(socket.nonblocking_connect(loopback, server.port(), 100), -1);
  EXPECT_EQ(socket.last_error(), kesl_network_socket::already_connected);
  // Left open on purpose: the destructor reports and closes it.
  log.clear();
  {
    kesl_tcp_socket open_one;
    ASSERT_EQ(open_one.nonblocking_connect(loopback, server.port(), 2000), 1);
  }
  EXPECT_TRUE(log.contains("kesl_socket.softfail Error in ~kesl_tcp_socket(), socket not closed."));
  socket.close();
}

// ---- TLS that checks its peer ----

std::string read_all(kesl_tcp_socket& socket) {
  // Collects reads until the first negative return, at most 100 of them.
  std::string got;
  char buffer[64];
  for (int i = 0; i < 100; ++i) {
    int n = socket.read(buffer, sizeof buffer, 2000);
    if (n < 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(TcpSocketTls, SelfSignedServerRefusedUntilNamedTrusted) {
  kesl_tls_identity identity;
  ASSERT_TRUE(kesl_make_self_signed_identity("localhost", 1, &identity));
  log_capture log(3);
  {
    // Each block starts its own server, since a greeter serves one connection and its destructor
    // joins its thread.
    tls_greeter server(identity, "hello over tls");
    kesl_tcp_socket socket;
    ASSERT_TRUE(socket.enable_ssl());
    socket.set_ssl_peer_name("localhost");
    // Without trust the handshake fails: the connect reports connection_reset and the log names
    // the verification error.
    EXPECT_EQ(socket.nonblocking_connect(loopback, server.port(), 5000), -1);
    EXPECT_EQ(socket.last_error(), kesl_network_socket::connection_reset);
    EXPECT_EQ(socket.state(), kesl_tcp_socket::unconnected);
    EXPECT_TRUE(log.contains("SSL connect failed in kesl_tcp_socket::ssl_retry_connect().")) << log.text();
    EXPECT_TRUE(log.contains("self-signed certificate")) << log.text();
  }
  {
    tls_greeter server(identity, "hello over tls");
    kesl_tcp_socket socket;
    ASSERT_TRUE(socket.enable_ssl());
    socket.set_ssl_peer_name("localhost");
    socket.add_ssl_trusted_certificate(identity.certificate_pem);
    // Trusting the certificate lets the handshake and the name check pass.
    ASSERT_EQ(socket.nonblocking_connect(loopback, server.port(), 5000), 1) << log.text();
    EXPECT_EQ(read_all(socket), "hello over tls");
    // The greeter's TLS shutdown shows up as an orderly end with no error.
    EXPECT_EQ(socket.last_error(), 0);
  }
  {
    // Trusted, but the certificate names another host.
    tls_greeter server(identity, "hello over tls");
    kesl_tcp_socket socket;
    ASSERT_TRUE(socket.enable_ssl());
    socket.set_ssl_peer_name("sounds.example");
    socket.add_ssl_trusted_certificate(identity.certificate_pem);
    // Trust alone is not enough: the name set for the peer must match the certificate.
    EXPECT_EQ(socket.nonblocking_connect(loopback, server.port(), 5000), -1);
    EXPECT_TRUE(log.contains("hostname mismatch")) << log.text();
  }
}

}  // namespace
