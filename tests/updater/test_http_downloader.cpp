// The downloader against scripted loopback servers: a file arrives whole or
// the download fails and leaves no file; the exact request on the wire;
// progress; the idle limit and the closing of a connection the server holds.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kesl_rpc/testing/self_signed_certificate.h"
#include "support/log_capture.h"
#include "updater/http_downloader.h"
#include "updater/scripted_http_server.h"
#include "updater/tls_test_server.h"

namespace {

namespace fs = std::filesystem;

const std::string expected_request =
    "GET /pack/a%20b.ogg HTTP/1.1\r\nHost: sounds.example\r\nContent-Length: 0\r\nAccept-Encoding: identity\r\n\r\n";

// A 200 status line, one Content-Length header and the blank line that ends the headers. For 11 it
// gives "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n". Callers append a body that matches the
// length, or one that is deliberately shorter or longer.
std::string headers_with_length(std::size_t length) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::string read_file(const fs::path& path) {
  // Binary mode, so the comparison sees every byte as written, with no line-end translation.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own temporary folder and one downloader. At most one scripted server is alive
// at a time, because each fetch() replaces server_ and destroys the previous server.
class DownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id plus the test name keeps runs and tests from sharing a folder. remove_all
    // first clears anything an aborted earlier run left behind.
    folder_ = fs::temp_directory_path() /
              ("vellmoor_download_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    target_ = (folder_ / "file.ogg").string();
    // A short read timeout. Several failure cases end with the server holding the connection, and
    // they assert that the download still returns within seconds.
    downloader_.read_timeout_ms = 200;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // File mode against a server playing `script`; records progress and time.
  bool fetch(const std::vector<server_step>& script) {
    // A fresh server whose outer vector holds just this one script, so requests() later reflects
    // only this call.
    server_ = std::make_unique<scripted_http_server>(std::vector<std::vector<server_step>>{script});
    EXPECT_TRUE(server_->ok());
    EXPECT_TRUE(downloader_.set_connection("127.0.0.1", server_->port(), false));
    // The progress callback is a captureless lambda, so it reaches the fixture only through the
    // user pointer. Each call appends "(received,expected)" to progress_.
    downloader_.set_user_pointer(this);
    downloader_.set_progress_callback([](void* user, int64_t received, int64_t expected) {
      static_cast<DownloaderTest*>(user)->progress_ +=
          "(" + std::to_string(received) + "," + std::to_string(expected) + ")";
    });
    // Only download() itself is timed. The tests use elapsed_ to bound how long failures and held
    // connections may take.
    const auto start = std::chrono::steady_clock::now();
    // Passing a file name selects file mode. The host name and path are separate from the address
    // given to set_connection().
    const bool ok = downloader_.download("sounds.example", "/pack/a b.ogg", target_.c_str());
    elapsed_ = std::chrono::steady_clock::now() - start;
    return ok;
  }

  fs::path folder_;
  std::string target_;
  kesl_http_downloader downloader_;
  std::unique_ptr<scripted_http_server> server_;
  std::string progress_;
  std::chrono::steady_clock::duration elapsed_{};
};

TEST_F(DownloaderTest, WholeBodiesArriveAsFiles) {
  // Each case is a server script, the file contents it must produce, and the progress trace. An
  // expected total of -1 marks a body whose length is unknown up front: chunked, or running until
  // the server closes. The chunked case also carries a chunk extension and a trailer line that
  // must not reach the file. The zero-length case reports no progress at all, yet still creates an
  // empty file.
  const struct {
    const char* name;
    std::vector<server_step> script;
    std::string body;
    std::string progress;
  } cases[] = {
      {"by length", {send_bytes(headers_with_length(11) + "hello world"), fin()}, "hello world",
       "(0,11)(11,11)"},
      {"in pieces with pauses",
       {send_bytes(headers_with_length(6) + "abc"), pause_ms(50), send_bytes("def"), fin()}, "abcdef",
       "(0,6)(3,6)(6,6)"},
      {"chunked",
       {send_bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\nwhol\r\n1\r\ne\r\n0\r\nT: 1\r\n\r\n"),
        fin()},
       "whole", "(0,-1)(4,-1)(5,-1)"},
      {"until the server closes", {send_bytes("HTTP/1.0 200 OK\r\n\r\nuntil close"), fin()}, "until close",
       "(0,-1)(11,-1)"},
      {"zero bytes", {send_bytes(headers_with_length(0)), fin()}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    progress_.clear();
    // Removing the file first means exists() proves that this case created it.
    fs::remove(target_);
    EXPECT_TRUE(fetch(c.script));
    ASSERT_TRUE(fs::exists(target_));
    EXPECT_EQ(read_file(target_), c.body);
    EXPECT_EQ(progress_, c.progress);
    // Exactly one request per download, compared byte for byte.
    ASSERT_EQ(server_->requests().size(), 1u);
    EXPECT_EQ(server_->requests()[0], expected_request);
  }
}

// Every case must return false, leave no target file, and finish in under 3 s. The last two cases
// hold the connection for 3000 ms, so they pass only if the downloader gives up on bad data by
// itself rather than waiting for the server to close.
TEST_F(DownloaderTest, FailuresLeaveNoFile) {
  const std::string chunked_header = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const struct {
    const char* name;
    std::vector<server_step> script;
  } cases[] = {
      {"404", {send_bytes("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"), fin()}},
      {"length longer than what was sent", {send_bytes(headers_with_length(10) + "short"), fin()}},
      {"closed before the headers ended", {send_bytes("HTTP/1.1 200 OK\r\nContent-Le"), fin()}},
      {"closed before any answer", {fin()}},
      {"reset inside the body", {send_bytes(headers_with_length(10) + "part"), pause_ms(50), reset()}},
      {"closed inside a chunk", {send_bytes(chunked_header + "a\r\nabc"), fin()}},
      {"chunk size of twenty f", {send_bytes(chunked_header + std::string(20, 'f') + "\r\nxx"), hold(3000)}},
      {"not HTTP", {send_bytes("Welcome to the chat server!\r\n"), hold(3000)}},
  };
  log_capture quiet(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(fetch(c.script));
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_LT(elapsed_, std::chrono::seconds(3));
  }
}

TEST_F(DownloaderTest, NonOkAnswerNeverTouchesAnExistingFile) {
  { std::ofstream(target_) << "the good copy"; }
  log_capture log(1);
  // A 404 must leave the existing file with its old contents. The log must show a warning naming
  // the file and then the general fetch error.
  EXPECT_FALSE(fetch({send_bytes("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"), fin()}));
  EXPECT_EQ(read_file(target_), "the good copy");
  EXPECT_TRUE(log.contains("kesl_http_download.softfail Warning in kesl_http_downloader::callback_message_received(), "
                           "download failed for file '" + target_ + "'.  Aborting download."))
      << log.text();
  EXPECT_TRUE(log.contains("Error in kesl_http_downloader::download(), http data fetch failed."));
}

TEST_F(DownloaderTest, LengthShorterThanTheDataKeepsExactlyTheLengthAndEndsAtOnce) {
  // Content-Length says 5 but 16 bytes arrive, and the server then holds for 10 s. Only "12345"
  // may be written, and the download must end within 2 s. That means it completes on the length,
  // not on the close.
  EXPECT_TRUE(fetch({send_bytes(headers_with_length(5) + "12345EXTRA BYTES"), hold(10000)}));
  EXPECT_EQ(read_file(target_), "12345");
  EXPECT_LT(elapsed_, std::chrono::seconds(2));
}

TEST_F(DownloaderTest, ConnectionHeldOpenAfterACompleteMessageIsClosedByTheClient) {
  // The body is complete after 4 bytes, but the server would keep the connection for 10 s. The
  // download must return well before that.
  EXPECT_TRUE(fetch({send_bytes(headers_with_length(4) + "done"), hold(10000)}));
  EXPECT_EQ(read_file(target_), "done");
  EXPECT_LT(elapsed_, std::chrono::seconds(2));
  // Polls for up to 200 × 10 ms = 2 s, because the server may only notice the client's close after
  // download() has returned.
  for (int i = 0; i < 200 && !server_->peer_closed_during_hold(); ++i) usleep(10000);
  EXPECT_TRUE(server_->peer_closed_during_hold());
}

TEST_F(DownloaderTest, StalledTransferFailsAtTheIdleLimit) {
  log_capture log(1);
  // The headers promise 100 bytes, only 5 arrive, then nothing for 10 s. With a 300 ms idle limit,
  // the 280 ms lower bound shows the downloader waited roughly the limit; the 3 s upper bound
  // shows it did not wait for the server. The log line repeats the limit value.
  downloader_.idle_limit_ms = 300;
  EXPECT_FALSE(fetch({send_bytes(headers_with_length(100) + "first"), hold(10000)}));
  EXPECT_FALSE(fs::exists(target_));
  EXPECT_GE(elapsed_, std::chrono::milliseconds(280));
  EXPECT_LT(elapsed_, std::chrono::seconds(3));
  EXPECT_TRUE(log.contains("Error in kesl_http_downloader::download(), no data for 300 ms, giving up.")) << log.text();
}

TEST_F(DownloaderTest, BodyLimitFailsABodyThatGrowsPastIt) {
  log_capture quiet(0);
  // With a limit of 8, a 10-byte until-close body fails and a counted 9-byte body fails. A counted
  // body of exactly 8 bytes succeeds, so the limit itself is allowed.
  downloader_.body_limit = 8;
  EXPECT_FALSE(fetch({send_bytes("HTTP/1.0 200 OK\r\n\r\n0123456789"), fin()}));
  EXPECT_FALSE(fs::exists(target_));
  EXPECT_FALSE(fetch({send_bytes(headers_with_length(9) + "012345678"), fin()}));
  EXPECT_TRUE(fetch({send_bytes(headers_with_length(8) + "01234567"), fin()}));
}

TEST_F(DownloaderTest, RefusedPortAndFullBacklogFailToConnect) {
  log_capture log(1);
  int port = 0;
  // The listener never accepts. Up to 16 filler connections are opened against it, stopping at the
  // first whose connect does not return 1, with the aim of filling its backlog.
  int listener = loopback_listener(0, &port);
  ASSERT_GE(listener, 0);
  std::vector<std::unique_ptr<kesl_tcp_socket>> fillers;
  for (int i = 0; i < 16; ++i) {
    fillers.push_back(std::make_unique<kesl_tcp_socket>());
    if (fillers.back()->nonblocking_connect(htonl(INADDR_LOOPBACK), port, 200) != 1) break;
  }
  // A connect that cannot complete must end at the 300 ms connect timeout, well inside the 3 s
  // bound checked below.
  downloader_.connect_timeout_ms = 300;
  ASSERT_TRUE(downloader_.set_connection("127.0.0.1", port, false));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(downloader_.download("h", "/", target_.c_str()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  for (auto& filler : fillers) filler->close();
  ::close(listener);  // now nothing listens there

  // The same port with nothing listening is refused outright. Both failures log the same "connect
  // failed." line, hence the count of 2.
  ASSERT_TRUE(downloader_.set_connection("127.0.0.1", port, false));
  EXPECT_FALSE(downloader_.download("h", "/", target_.c_str()));
  EXPECT_EQ(log.count("kesl_http_download.pwarn Error in kesl_http_downloader::download(), connect failed."), 2);
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(DownloaderTest, CallbackModeAndItsRefusal) {
  log_capture log(1);
  std::string body;
  // Builds a new server each call. Without a file name, download() hands the body to the data
  // callback.
  auto serve = [&](bool accept) {
    server_ = std::make_unique<scripted_http_server>(
        std::vector<std::vector<server_step>>{{send_bytes(headers_with_length(3) + "abc"), fin()}});
    EXPECT_TRUE(downloader_.set_connection("127.0.0.1", server_->port(), false));
    // A null user pointer is the callback's signal to refuse the data, returning false, which must
    // fail the download.
    downloader_.set_user_pointer(accept ? &body : nullptr);
    downloader_.set_data_callback([](void* user, const char* data, int length) {
      if (user == nullptr) return false;
      static_cast<std::string*>(user)->append(data, static_cast<std::size_t>(length));
      return true;
    });
    return downloader_.download("sounds.example", "/m.gz");
  };
  EXPECT_TRUE(serve(true));
  EXPECT_EQ(body, "abc");
  EXPECT_FALSE(serve(false));
  EXPECT_TRUE(log.contains("kesl_http_download.softfail Error in kesl_http_downloader::download(), http data fetch "
                           "failed."));
  // A file download after setting a data callback is refused.
  EXPECT_FALSE(downloader_.download("h", "/", target_.c_str()));
  EXPECT_TRUE(log.contains("kesl_http_download.sanity Error in kesl_http_downloader::download(), attempt to do file "
                           "based download after setting data callback."));
}

TEST_F(DownloaderTest, ArgumentChecks) {
  log_capture log(1);
  // Each null argument is rejected and logged with its own sanity message. The two-argument
  // download() fails because this downloader has neither a file name nor a data callback.
  EXPECT_FALSE(downloader_.set_connection(nullptr, 80, false));
  EXPECT_FALSE(downloader_.download(nullptr, "/", "f"));
  EXPECT_FALSE(downloader_.download("h", nullptr, "f"));
  EXPECT_FALSE(downloader_.download("h", "/", nullptr));
  EXPECT_FALSE(downloader_.download("h", "/"));
  for (const char* text : {"Error in kesl_http_downloader::set_connection(), NULL host name.",
                           "Error in kesl_http_downloader::download(), NULL host.",
                           "Error in kesl_http_downloader::download(), NULL path.",
                           "Error in kesl_http_downloader::download(), NULL destination file name.",
                           "Error in kesl_http_downloader::download(), NULL destination file name and NULL download "
                           "data callback."})
    EXPECT_TRUE(log.contains(std::string("kesl_http_download.sanity ") + text)) << text;
}

TEST_F(DownloaderTest, HostNamesGoThroughTheResolver) {
  server_ = std::make_unique<scripted_http_server>(
      std::vector<std::vector<server_step>>{{send_bytes(headers_with_length(2) + "ok"), fin()}});
  // "localhost" is a name rather than a numeric address, so it has to be resolved before
  // connecting.
  ASSERT_TRUE(downloader_.set_connection("localhost", server_->port(), false));
  EXPECT_TRUE(downloader_.download("localhost", "/", target_.c_str()));
  EXPECT_EQ(read_file(target_), "ok");
}

TEST_F(DownloaderTest, TlsChecksTheServerAgainstTheRequestedHost) {
  kesl_tls_identity identity;
  // A self-signed identity issued for "localhost".
  ASSERT_TRUE(kesl_make_self_signed_identity("localhost", 1, &identity));
  const std::string reply = headers_with_length(6) + "secret";
  log_capture quiet(0);
  {
    // Each server lives in its own block, so it is gone before the next one starts. The first
    // attempt fails because the certificate is not yet trusted, and no file appears.
    tls_greeter server(identity, reply, true);
    ASSERT_TRUE(downloader_.set_connection("127.0.0.1", server.port(), true));
    EXPECT_FALSE(downloader_.download("localhost", "/s", target_.c_str()));
    EXPECT_FALSE(fs::exists(target_));
  }
  downloader_.add_ssl_trusted_certificate(identity.certificate_pem);
  {
    tls_greeter server(identity, reply, true);
    ASSERT_TRUE(downloader_.set_connection("127.0.0.1", server.port(), true));
    EXPECT_TRUE(downloader_.download("localhost", "/s", target_.c_str()));
    EXPECT_EQ(read_file(target_), "secret");
  }
}

}  // namespace
