// The demo world's sound pack server: a real update pass against it fetches
// the pack byte for byte, and requests for anything but the pack's regular
// files get a 404. The server has no thread of its own; the test drives its
// passes from one while the client side blocks.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/log_capture.h"
#include "tools/demo/demo_soundpack_server.h"
#include "updater/filesystem_updater.h"

namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so pack files with embedded NULs compare exactly against the
// client's copies.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The status code of the answer to a hand-written request line.
int status_of(int port, const std::string& request_line) {
  // Makes one fresh loopback connection per call, so every case is answered on its own connection.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A 5-second receive time-out makes a silent server end recv with an error, so the call returns
  // -1 instead of blocking the test.
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
    ::close(fd);
    return -1;
  }
  // The request line is sent as given, followed by a Host header and the blank line that ends the
  // head.
  const std::string request = request_line + "\r\nHost: 127.0.0.1\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  // Zero-filled, and read with one byte to spare, so the received text stays NUL-terminated for
  // atoi.
  char buffer[256] = {};
  const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, 0);
  ::close(fd);
  // The status code starts at offset 9 of a line such as "HTTP/1.1 404 Not Found", and atoi stops
  // at the following space, giving 404. At least 13 bytes are required so that all three digits
  // are present; a shorter reply or a failed recv gives -1.
  return n > 12 ? std::atoi(buffer + 9) : -1;
}

class DemoSoundpackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id and the test name, so separate runs and tests never
    // share files; leftovers are removed before the folder is rebuilt.
    root_ = fs::temp_directory_path() / ("vellmoor_demo_pack_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "pack/ambience");
    fs::create_directories(root_ / "pack/empty dir");
    // The pack holds a 10-byte file with an embedded NUL, since the explicit length keeps it, a
    // 70000-byte file with a space in its name, and an empty directory. secret.txt sits beside the
    // pack root, not inside it.
    std::ofstream(root_ / "pack/chime.ogg", std::ios::binary) << std::string("OggS\0chime", 10);
    std::ofstream(root_ / "pack/ambience/soft rain.ogg", std::ios::binary) << std::string(70000, 'r');
    std::ofstream(root_ / "secret.txt") << "not for the client";
    std::string error;
    // Port 0 lets the server take a free port, which port() then reports.
    ASSERT_TRUE(server_.start((root_ / "pack").string(), "127.0.0.1", 0, &error)) << error;
    // run_pass is called in a loop until TearDown sets stopping_, so a client that blocks in the
    // test thread still gets its answers.
    driver_ = std::thread([this] {
      while (!stopping_) {
        server_.run_pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  void TearDown() override {
    // The driver is stopped and joined before the folder it serves is removed.
    stopping_ = true;
    if (driver_.joinable()) driver_.join();
    fs::remove_all(root_);
  }

  fs::path root_;
  kesl_demo_soundpack_server server_;
  std::thread driver_;
  std::atomic<bool> stopping_{false};
};

TEST_F(DemoSoundpackServerTest, AnUpdatePassFetchesThePackByteForByte) {
  // Two lines in name order: "<sha-256 hex> <size> <name>".
  const std::string& manifest = server_.manifest_text();
  EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 2);
  // The hash fills the first 64 characters, so the text from offset 64 is the size and name of the
  // first line. That line being ambience/soft rain.ogg and not chime.ogg shows the names are
  // sorted.
  EXPECT_EQ(manifest.substr(64, 30), " 70000 ambience/soft rain.ogg\n");
  EXPECT_NE(manifest.find(" 10 chime.ogg\n"), std::string::npos);
  kesl_pass_paths paths{"127.0.0.1",
                        "/soundpack",
                        "file_manifest_audio.txt.gz",
                        (root_ / "client/soundpack/").string(),
                        (root_ / "client/soundpack/update_manifest.lst").string(),
                        (root_ / "client/soundpack/update_exclude.lst").string(),
                        (root_ / "client/soundpack/tmp/update.tmp").string()};
  kesl_update_counts counts;
  ASSERT_TRUE(kesl_run_update_pass(
      paths, false, [this](kesl_filesystem_updater& u) { u.fetch.port = server_.port(); }, &counts));
  EXPECT_EQ(counts.updated, 2);
  EXPECT_EQ(read(root_ / "client/soundpack/chime.ogg"), read(root_ / "pack/chime.ogg"));
  EXPECT_EQ(read(root_ / "client/soundpack/ambience/soft rain.ogg"), read(root_ / "pack/ambience/soft rain.ogg"));
}

TEST_F(DemoSoundpackServerTest, OnlyThePacksRegularFilesAreServed) {
  const struct {
    const char* request;
    int status;
  } cases[] = {
      {"GET /soundpack/chime.ogg HTTP/1.1", 200},
      {"GET /soundpack/ambience/soft%20rain.ogg HTTP/1.1", 200},
      {"GET /soundpack/file_manifest_audio.txt.gz HTTP/1.1", 200},
      {"GET /soundpack/../secret.txt HTTP/1.1", 404},
      {"GET /soundpack/%2e%2e/secret.txt HTTP/1.1", 404},
      {"GET /soundpack/ambience/..%2f..%2fsecret.txt HTTP/1.1", 404},
      {"GET /soundpack//etc/passwd HTTP/1.1", 404},
      {"GET /soundpack/empty%20dir HTTP/1.1", 404},
      {"GET /soundpack/missing.ogg HTTP/1.1", 404},
      {"GET /soundpack/chime.ogg%00.txt HTTP/1.1", 404},
      {"GET /secret.txt HTTP/1.1", 404},
      {"POST /soundpack/chime.ogg HTTP/1.1", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(status_of(server_.port(), c.request), c.status);
  }
  stopping_ = true;
  driver_.join();
  // The driver is joined first, so the log is not read while run_pass could still add to it. It
  // holds one record per request in order, 404s included, and keeps each path percent-encoded as
  // it was sent.
  ASSERT_EQ(server_.served_requests().size(), std::size(cases));
  EXPECT_EQ(server_.served_requests()[1].path, "/soundpack/ambience/soft%20rain.ogg");
  EXPECT_EQ(server_.served_requests()[3].status, 404);
}

}  // namespace
