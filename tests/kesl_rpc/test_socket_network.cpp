// The socket handle's error codes and texts, the outgoing buffer's writes
// (complete, partial, to a closed peer), and the process TLS set-up with its
// Diffie-Hellman parameter sets.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <openssl/ssl.h>

#include "kesl_rpc/network_socket.h"
#include "kesl_rpc/socket_buffer.h"
#include "kesl_rpc/ssl_dh.h"
#include "kesl_rpc/ssl_init.h"
#include "support/log_capture.h"
#include "socket_test_support.h"

namespace {

using net = kesl_network_socket;

// Pairs each network code with the text name_of returns; the last four rows show that codes
// outside the table, -1, -3, 0 and -99 among them, share the text "unknown error".
TEST(NetworkSocketCodes, EveryCodeHasItsText) {
  struct row {
    int code;
    const char* text;
  };
  const row rows[] = {
      {-2, "no error"},
      {-10, "network socket subsystem uninitialized"},
      {-11, "bad function argument"},
      {-12, "address/segmentation fault"},
      {-13, "out of file descriptors"},
      {-14, "oom or buffer space"},
      {-15, "data too big for operation"},
      {-16, "address in use"},
      {-20, "broken network pipe"},
      {-21, "connection aborted/reset"},
      {-22, "remote host down"},
      {-23, "remote host unreachable"},
      {-24, "network down"},
      {-25, "network unreachable"},
      {-26, "network was reset"},
      {-30, "would block"},
      {-31, "in progress"},
      {-32, "interrupted"},
      {-40, "connection refused"},
      {-41, "timeout"},
      {-42, "already done"},
      {-43, "already is connected"},
      {-44, "is not connected"},
      {-1, "unknown error"},
      {-3, "unknown error"},
      {0, "unknown error"},
      {-99, "unknown error"},
  };
  // Streaming the code into the failure message makes a mismatch name its row.
  for (const row& r : rows) EXPECT_STREQ(net::name_of(r.code), r.text) << r.code;
}

// from_errno folds several errno values onto one code: EBADF, EINVAL and ENOTSOCK all give -11,
// EMFILE and ENFILE give -13, errno 0 gives -2 ("no error"), and an errno outside the table, such
// as ENOENT or EACCES, gives -1.
TEST(NetworkSocketCodes, SystemErrorsMapOntoNetworkCodes) {
  struct row {
    int system_error;
    int code;
  };
  const row rows[] = {
      {0, -2},          {EBADF, -11},        {EINVAL, -11},      {ENOTSOCK, -11},     {EFAULT, -12},
      {EMFILE, -13},    {ENFILE, -13},       {ENOBUFS, -14},     {EMSGSIZE, -15},     {EADDRINUSE, -16},
      {EPIPE, -20},     {ESHUTDOWN, -20},    {ECONNABORTED, -21}, {ECONNRESET, -21},  {EHOSTDOWN, -22},
      {EHOSTUNREACH, -23}, {ENETDOWN, -24},  {ENETUNREACH, -25}, {ENETRESET, -26},    {EAGAIN, -30},
      {EWOULDBLOCK, -30}, {EINPROGRESS, -31}, {EINTR, -32},      {ECONNREFUSED, -40}, {ETIMEDOUT, -41},
      {EALREADY, -42},  {EISCONN, -43},      {ENOTCONN, -44},    {ENOENT, -1},        {EACCES, -1},
  };
  // strerror labels a failing row with the errno's own text, which matters because many rows
  // expect the same code.
  for (const row& r : rows) EXPECT_EQ(net::from_errno(r.system_error), r.code) << std::strerror(r.system_error);
}

// Checks every code from -50 to 0: only -32 (interrupted), -31 (in progress), -30 (would block)
// and -2 (no error) count as try-again, while codes such as -40 (refused) or -41 (timeout) are
// final.
TEST(NetworkSocketCodes, OnlyTheFourWaitingCodesCountAsTryAgain) {
  for (int code = -50; code <= 0; ++code) {
    bool expected = code == -32 || code == -31 || code == -30 || code == -2;
    EXPECT_EQ(net::is_try_again(code), expected) << code;
  }
}

TEST(NetworkSocket, ConnectToAClosedLoopbackPortIsRefused) {
  // Find a port nobody listens on: listen, note the port, close.
  int port = 0;
  {
    raw_listener probe;
    port = probe.port();
  }
  net socket;
  ASSERT_EQ(socket.create_tcp(), 0);
  // connect_ipv4 returns a code from the table above rather than 0 or -1, so the result can go
  // straight to name_of.
  int code = socket.connect_ipv4("127.0.0.1", port);
  // A blocking connect to loopback answers at once.
  EXPECT_EQ(code, net::connection_refused);
  EXPECT_STREQ(net::name_of(code), "connection refused");
  // A string that does not parse as an IPv4 address gives bad_argument (-11), the same code
  // from_errno gives for EINVAL.
  EXPECT_EQ(socket.connect_ipv4("not an address", port), net::bad_argument);
}

// Move construction hands the descriptor to b and leaves a invalid, so only b closes it when the
// scope ends.
TEST(NetworkSocket, HandleClosesWhenDestroyedAndMovesOwnership) {
  int fd = -1;
  {
    net a;
    ASSERT_EQ(a.create_tcp(), 0);
    fd = a.fd();
    net b(std::move(a));
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.fd(), fd);
    // fcntl with F_GETFD succeeds only on an open descriptor, so it tells whether fd is still open
    // without reading or writing the socket.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
  }
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

// --- the outgoing buffer ------------------------------------------------------------

struct socket_pair {
  // Two connected ends: bytes written on a are read on b and the other way round.
  net a, b;
  socket_pair() {
    int fds[2];
    // If socketpair fails, both handles are left as default-constructed and set_non_blocking is
    // not called.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      a = net(fds[0]);
      b = net(fds[1]);
      // Non-blocking ends let a write to a full socket stop short and return instead of waiting
      // for the peer to read, which the partial-write test needs.
      a.set_non_blocking();
      b.set_non_blocking();
    }
  }
};

// Writes byte i as seed + 7*i modulo 256, so seed 3 gives 3, 10, 17, 24 and so on, making a lost
// or shifted byte visible to memcmp; length must not exceed capacity, because the loop writes
// through data() before set_length could clamp, and the caller must release the buffer.
kesl_socket_buffer* filled_buffer(int length, unsigned char seed) {
  kesl_socket_buffer* buffer = kesl_socket_buffer::create();
  for (int i = 0; i < length; ++i) buffer->data()[i] = static_cast<unsigned char>(seed + i * 7);
  buffer->set_length(length);
  return buffer;
}

TEST(SocketBuffer, ACompleteWriteReturnsZeroAndDeliversEveryByte) {
  socket_pair pair;
  kesl_socket_buffer* buffer = filled_buffer(1000, 3);
  // try_write returns 0 when the buffer went out whole, and written() then equals the length, 1000
  // here.
  EXPECT_EQ(buffer->try_write(pair.a, nullptr), 0);
  EXPECT_EQ(buffer->written(), 1000);
  std::string got = read_available(pair.b);
  ASSERT_EQ(got.size(), 1000u);
  EXPECT_EQ(std::memcmp(got.data(), buffer->data(), 1000), 0);
  buffer->release();
}

// try_write returns 1 when the buffer did not go out whole; the test fills the socket to reach
// that case, then shows that written() is where a later call picks up.
TEST(SocketBuffer, AFullSocketKeepsTheRestForLater) {
  socket_pair pair;
  // A small send buffer (the kernel may adjust the value) makes the socket fill after a few
  // capacity-sized buffers; the setsockopt result is not checked.
  int small = 4096;
  ::setsockopt(pair.a.fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  std::vector<kesl_socket_buffer*> held;
  // Fill the socket until a buffer cannot go out whole (bounded).
  kesl_socket_buffer* partial = nullptr;
  // At most 200 buffers are tried; those that went out whole wait in held until the end, and the
  // first one returning 1 stops the loop.
  for (int i = 0; i < 200 && partial == nullptr; ++i) {
    kesl_socket_buffer* buffer = filled_buffer(kesl_socket_buffer::capacity, static_cast<unsigned char>(i));
    if (buffer->try_write(pair.a, nullptr) == 1)
      partial = buffer;
    else
      held.push_back(buffer);
  }
  ASSERT_NE(partial, nullptr) << "the socket never filled up";
  // written() marks how far the buffer got, so a later try_write continues from there instead of
  // resending from byte 0.
  int written_before = partial->written();
  EXPECT_LT(written_before, partial->length());
  EXPECT_EQ(partial->try_write(pair.a, nullptr), 1) << "nothing was read, so nothing more can go";
  EXPECT_EQ(partial->written(), written_before);

  // Drain the peer; the rest then goes out.
  int result = 1;
  // Each round reads from b to make room, then retries the write, for at most 400 rounds or until
  // try_write returns 0.
  for (int round = 0; round < 400 && result == 1; ++round) {
    read_available(pair.b, 5);
    result = partial->try_write(pair.a, nullptr);
  }
  EXPECT_EQ(result, 0);
  // The resumed writes add up to exactly the buffer's length.
  EXPECT_EQ(partial->written(), partial->length());
  partial->release();
  for (kesl_socket_buffer* buffer : held) buffer->release();
}

TEST(SocketBuffer, AClosedPeerFailsTheWriteQuietly) {
  log_capture log;
  socket_pair pair;
  pair.b.close();
  kesl_socket_buffer* buffer = filled_buffer(100, 1);
  EXPECT_EQ(buffer->try_write(pair.a, nullptr), -1);  // broken pipe, and no SIGPIPE
  buffer->release();
  // A broken pipe ends the connection without an error-code line in the log.
  EXPECT_FALSE(log.contains("write failed with kesl_network_socket error code"));
}

TEST(SocketBuffer, AnEmptyBufferIsReported) {
  log_capture log;
  socket_pair pair;
  kesl_socket_buffer* buffer = kesl_socket_buffer::create();
  buffer->set_length(0);
  // A zero length returns 0, the same value as a complete write, so the logged error below is the
  // only sign of it.
  EXPECT_EQ(buffer->try_write(pair.a, nullptr), 0);
  buffer->release();
  EXPECT_TRUE(log.contains("Error in kesl_socket_buffer::try_write(), data size was zero?  xlen was 0."));
}

TEST(SocketBuffer, BuffersComeFromTheirOwnPoolAndAreReused) {
  kesl_socket_buffer* first = kesl_socket_buffer::create();
  first->release();
  kesl_socket_buffer* second = kesl_socket_buffer::create();
  EXPECT_EQ(first, second) << "a released record is the next one handed out";
  // set_length clamps to capacity: capacity + 5 reads back as capacity.
  second->set_length(kesl_socket_buffer::capacity + 5);
  EXPECT_EQ(second->length(), kesl_socket_buffer::capacity);
  second->release();
}

// --- TLS set-up ------------------------------------------------------------------------

TEST(SslInit, MakesOneContextAndLoadsAGeneratedCertificate) {
  ASSERT_TRUE(socket_test_tls_ready());
  // A non-null context shows set-up has already run; init_ssl reports success as 1.
  ssl_ctx_st* context = kesl_ssl_context();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(init_ssl(), 1);
  EXPECT_EQ(kesl_ssl_context(), context) << "a second call keeps the context";
}

// Each row breaks one field of otherwise default settings, two with inline PEM text that does not
// parse and four naming files that do not exist; every row must return 0 and log a message naming
// the problem, with the file path where there is one.
TEST(SslInit, BrokenCertificatesAndKeysAreReportedWithTheirTexts) {
  ASSERT_TRUE(socket_test_tls_ready());
  log_capture log;
  struct row {
    kesl_ssl_settings settings;
    const char* message;
  };
  // rows(6) value-initialises every row, so each row's settings differ from the defaults only in
  // the single field set below.
  std::vector<row> rows(6);
  rows[0].settings.certificate_pem = "not a certificate";
  rows[0].message = "Unable to read static certificate.";
  rows[1].settings.private_key_pem = "not a key";
  rows[1].message = "Unable to read static private key.";
  rows[2].settings.certificate_chain_files = {"/nonexistent/chain.pem"};
  rows[2].message = "Error in init_ssl(), unable to load server certificate chain from file '/nonexistent/chain.pem'.";
  rows[3].settings.extra_chain_files = {"/nonexistent/extra.pem"};
  rows[3].message =
      "Error in init_ssl(), unable to load server extra certificate chain from file '/nonexistent/extra.pem'.";
  rows[4].settings.certificate_files = {"/nonexistent/cert.pem"};
  rows[4].message = "Error in init_ssl(), unable to load server certificate from file '/nonexistent/cert.pem'.";
  rows[5].settings.private_key_files = {"/nonexistent/key.pem"};
  rows[5].message = "Error in init_ssl(), unable to load server private key from file '/nonexistent/key.pem'.";
  for (const row& r : rows) {
    EXPECT_EQ(kesl_ssl_load_certificates(r.settings), 0) << r.message;
    EXPECT_TRUE(log.contains(r.message)) << r.message;
  }
}

// The certificate and private key come from two separate identities; both parse, so the failure is
// logged as "Unable to load" rather than the "Unable to read" of an unparseable key.
TEST(SslInit, AKeyThatDoesNotMatchTheCertificateIsRefused) {
  ASSERT_TRUE(socket_test_tls_ready());
  log_capture log;
  kesl_tls_identity other;
  ASSERT_TRUE(kesl_make_self_signed_identity("other", 1, &other));
  kesl_tls_identity mine;
  ASSERT_TRUE(kesl_make_self_signed_identity("mine", 1, &mine));
  kesl_ssl_settings settings;
  settings.certificate_pem = mine.certificate_pem;
  settings.private_key_pem = other.private_key_pem;
  EXPECT_EQ(kesl_ssl_load_certificates(settings), 0);
  EXPECT_TRUE(log.contains("Unable to load static private key."));
  // Put a consistent pair back for the other tests of this program.
  settings.private_key_pem = mine.private_key_pem;
  // 1 is the success value of kesl_ssl_load_certificates.
  EXPECT_EQ(kesl_ssl_load_certificates(settings), 1);
}

// kesl_ssl_tmp_dh_prime_bits takes the export flag and requested length and returns the size of
// the parameter set it picks, or 0 for none; each of the five lengths gets a set of exactly that
// size and no warning.
TEST(SslDh, KnownLengthsGetParameterSetsOfThatSize) {
  log_capture log;
  for (int bits : {1024, 1536, 2048, 3072, 4096}) EXPECT_EQ(kesl_ssl_tmp_dh_prime_bits(0, bits), bits);
  EXPECT_FALSE(log.contains("get_tmp_dh_callback"));
}

// 768 is short but still served, returning 768 with a warning; 1000 is no known length and gets 0;
// 512 draws both warnings and 0. The two spaces before 768 and 512 are part of the expected text.
TEST(SslDh, ShortAndUnsupportedLengthsAreReported) {
  log_capture log;
  EXPECT_EQ(kesl_ssl_tmp_dh_prime_bits(1, 768), 768);
  EXPECT_TRUE(log.contains("Warning in get_tmp_dh_callback(), requested short key length  768, export 1."));
  EXPECT_EQ(kesl_ssl_tmp_dh_prime_bits(0, 1000), 0);
  EXPECT_TRUE(log.contains("Warning in get_tmp_dh_callback(), unsupported key length 1000, export 0."));
  EXPECT_EQ(kesl_ssl_tmp_dh_prime_bits(0, 512), 0);
  EXPECT_TRUE(log.contains("requested short key length  512, export 0."));
  EXPECT_TRUE(log.contains("unsupported key length  512, export 0."));
}

TEST(SslDh, ADheOnlyPeerCompletesAHandshakeWithTheBuiltInParameters) {
  ASSERT_TRUE(socket_test_tls_ready());
  socket_pair pair;
  SSL* server = SSL_new(kesl_ssl_context());
  SSL* client = SSL_new(kesl_ssl_context());
  ASSERT_NE(server, nullptr);
  ASSERT_NE(client, nullptr);
  // A client that offers nothing but finite-field Diffie-Hellman suites; the
  // parameters must also pass the default security level.
  SSL_set_max_proto_version(client, TLS1_2_VERSION);
  // Cipher-list strings choose suites only for TLS 1.2 and earlier; without the version cap above,
  // the two ends could settle on TLS 1.3 and never use these DHE suites.
  ASSERT_EQ(SSL_set_cipher_list(client, "DHE-RSA-AES256-GCM-SHA384:DHE-RSA-AES128-GCM-SHA256"), 1);
  SSL_set_fd(server, pair.a.fd());
  SSL_set_fd(client, pair.b.fd());
  SSL_set_accept_state(server);
  SSL_set_connect_state(client);
  int server_done = 0, client_done = 0;
  // Both handshakes run on one thread over non-blocking sockets: each SSL_do_handshake call goes
  // as far as it can without blocking, and the loop alternates the two for at most 200 rounds
  // until both return 1.
  for (int round = 0; round < 200 && (server_done != 1 || client_done != 1); ++round) {
    if (client_done != 1) client_done = SSL_do_handshake(client);
    if (server_done != 1) server_done = SSL_do_handshake(server);
  }
  EXPECT_EQ(client_done, 1);
  EXPECT_EQ(server_done, 1);
  // A DHE-RSA cipher name shows the key exchange used finite-field Diffie-Hellman, drawing on the
  // server's DH parameters.
  EXPECT_NE(std::string(SSL_get_cipher_name(client)).find("DHE-RSA"), std::string::npos);
  SSL_free(client);
  SSL_free(server);
}

}  // namespace
