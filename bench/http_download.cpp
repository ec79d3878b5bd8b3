// bench-libs: vellmoor_updater vellmoor_rpc vellmoor_core
//
// Download throughput on loopback. One server thread on 127.0.0.1 answers
// HTTP/1.1 GETs and keeps each connection open for further requests:
//   /big     a 256 MiB file, sent with sendfile() from a temporary file
//   /small/N 4 KiB from memory
// In the same run the downloader (file mode) and curl fetch /big into the
// same temporary folder; their rates and the ratio are printed. Then the
// downloader fetches 1,000 small files one after another (files per second).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "updater/http_downloader.h"

// Passed to posix_spawnp so that curl runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// 256 MiB. int64_t keeps the size and the byte counts multiplied from it clear of 32-bit overflow.
constexpr int64_t big_size = 256LL * 1024 * 1024;
constexpr int small_size = 4096;
constexpr int small_files = 1000;

// One thread accepts and serves connections one at a time. A second client waits in the listen
// backlog until the current connection closes.
class loopback_file_server {
 public:
  explicit loopback_file_server(const std::string& big_file) : big_file_(big_file), small_(small_size, 's') {
    // sin_port is left at zero, so the kernel chooses a free loopback port. getsockname then reads
    // that port back.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread is started last, after port_ and the listener are ready.
    thread_ = std::thread([this] { serve(); });
  }
  // serve() checks stopping_ at least every 50 ms because of its poll timeout. The thread is
  // joined before the listener is closed, so it never polls a closed descriptor.
  ~loopback_file_server() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  // Loops over partial sends. MSG_NOSIGNAL makes a send to a closed peer return an error instead
  // of raising SIGPIPE.
  static bool send_all(int fd, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

  void serve() {
    while (!stopping_) {
      pollfd entry{listener_, POLLIN, 0};
      if (::poll(&entry, 1, 50) <= 0) continue;
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      serve_connection(fd);
      ::close(fd);
    }
  }

  // Answers requests on one connection until the client closes it.
  void serve_connection(int fd) {
    std::string pending;
    char buffer[4096];
    while (!stopping_) {
      // Only the header block up to the blank line is parsed. Request bodies are not read.
      std::size_t end = pending.find("\r\n\r\n");
      if (end == std::string::npos) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0) continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // Only a request line beginning "GET /big " takes the sendfile path; the trailing space
      // means "/bigger" does not. Every other complete request, /small/N included, is answered
      // with the 4 KiB body.
      const bool big = pending.compare(0, 9, "GET /big ") == 0;
      // Only the request just answered is removed. Bytes of a following pipelined request stay in
      // pending for the next loop.
      pending.erase(0, end + 4);
      if (!big) {
        if (!send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(small_size) + "\r\n\r\n" + small_))
          return;
        continue;
      }
      if (!send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big_size) + "\r\n\r\n")) return;
      int file = ::open(big_file_.c_str(), O_RDONLY | O_CLOEXEC);
      off_t offset = 0;
      // sendfile advances offset on its own, so after a partial send the loop resumes where it
      // stopped. It ends on error or on a zero return.
      while (file >= 0 && offset < big_size) {
        if (::sendfile(fd, file, &offset, static_cast<std::size_t>(big_size - offset)) <= 0) break;
      }
      if (file >= 0) ::close(file);
    }
  }

  std::string big_file_;
  std::string small_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  // Written by the destructor's thread and read by the serving thread.
  std::atomic<bool> stopping_{false};
};

// State shared by all benchmarks in the run. The two 256 MiB benchmarks record their rates here,
// and the ratio benchmark reads them afterwards.
struct bench_world {
  fs::path folder;
  std::unique_ptr<loopback_file_server> server;
  double downloader_mib_s = 0;
  double curl_mib_s = 0;

  bench_world() {
    kesl_set_debug_level(0);
    // The process id in the folder name keeps concurrent runs apart.
    folder = fs::temp_directory_path() / ("vellmoor_bench_download_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path big = folder / "source.bin";
    std::FILE* out = std::fopen(big.c_str(), "wb");
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
    // Writes 256 blocks of 1 MiB, giving exactly big_size bytes.
    for (int64_t written = 0; out && written < big_size; written += static_cast<int64_t>(block.size()))
      std::fwrite(block.data(), 1, block.size(), out);
    if (out) std::fclose(out);
    server = std::make_unique<loopback_file_server>(big.string());
  }
  ~bench_world() {
    server.reset();
    fs::remove_all(folder);
  }
  std::string url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(server->port()) + path;
  }
};

// Built on first use and destroyed at exit, which stops the server and removes the folder.
bench_world& world() {
  static bench_world w;
  return w;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_downloader_256MiB(benchmark::State& state) {
  bench_world& w = world();
  const std::string target = (w.folder / "downloader.bin").string();
  double seconds = 0;
  for (auto _ : state) {
    kesl_http_downloader downloader;
    // The read size comes from the benchmark argument, either 8192 or 65536.
    downloader.read_size = static_cast<int>(state.range(0));
    downloader.set_connection("127.0.0.1", w.server->port(), false);
    // Only the download call is timed, not the construction or setup of the downloader.
    const auto start = std::chrono::steady_clock::now();
    const bool ok = downloader.download("127.0.0.1", "/big", target.c_str());
    seconds += seconds_since(start);
    if (!ok || fs::file_size(target) != static_cast<uintmax_t>(big_size)) state.SkipWithError("download failed");
  }
  // MiB per second over all iterations. For example, 3 downloads of 256 MiB in 1.5 s give 768 /
  // 1.5 = 512 MiB/s.
  const double rate = static_cast<double>(big_size) * static_cast<double>(state.iterations()) / seconds / (1 << 20);
  // The ratio uses only the run whose argument equals a default-constructed downloader's
  // read_size. If neither argument matches, downloader_mib_s stays 0.
  if (state.range(0) == kesl_http_downloader().read_size) w.downloader_mib_s = rate;
  state.counters["MiB/s"] = rate;
  state.SetBytesProcessed(big_size * state.iterations());
  state.SetLabel("256 MiB file, file mode, read size " + std::to_string(state.range(0)));
}

void BM_curl_256MiB(benchmark::State& state) {
  bench_world& w = world();
  const std::string target = (w.folder / "curl.bin").string();
  const std::string url = w.url("/big");
  double seconds = 0;
  for (auto _ : state) {
    std::vector<std::string> args = {"curl", "-s", "-o", target, url};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = -1;
    // If spawning fails, status stays -1 and the check below flags the failure. The timing
    // includes curl's process start-up.
    if (posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) == 0) waitpid(child, &status, 0);
    seconds += seconds_since(start);
    if (status != 0 || fs::file_size(target) != static_cast<uintmax_t>(big_size)) state.SkipWithError("curl failed");
  }
  w.curl_mib_s = static_cast<double>(big_size) * static_cast<double>(state.iterations()) / seconds / (1 << 20);
  state.counters["MiB/s"] = w.curl_mib_s;
  state.SetBytesProcessed(big_size * state.iterations());
  state.SetLabel("256 MiB file, curl -s -o");
}

void BM_downloader_to_curl_ratio(benchmark::State& state) {
  bench_world& w = world();
  // The loop only satisfies the framework. The ratio comes from rates already stored by the
  // earlier benchmarks, which run first because they are registered first.
  for (auto _ : state) benchmark::DoNotOptimize(w.curl_mib_s);
  const double ratio = w.curl_mib_s > 0 ? w.downloader_mib_s / w.curl_mib_s : 0;
  state.counters["downloader_MiB/s"] = w.downloader_mib_s;
  state.counters["curl_MiB/s"] = w.curl_mib_s;
  state.counters["ratio"] = ratio;
  state.SetLabel("downloader (default read size) / curl, target >= 0.80");
}

void BM_downloader_small_files(benchmark::State& state) {
  bench_world& w = world();
  const std::string target = (w.folder / "small.bin").string();
  // A single downloader serves all 1,000 requests, and the server keeps each connection open for
  // further requests.
  kesl_http_downloader downloader;
  downloader.set_connection("127.0.0.1", w.server->port(), false);
  double seconds = 0;
  int64_t files = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < small_files; ++i) {
      const std::string path = "/small/" + std::to_string(i);
      if (!downloader.download("127.0.0.1", path.c_str(), target.c_str())) {
        state.SkipWithError("small download failed");
        break;
      }
      ++files;
    }
    seconds += seconds_since(start);
  }
  // Only successful downloads are counted. For example, 1,000 files in 2.5 s give 400 files/s.
  state.counters["files/s"] = static_cast<double>(files) / seconds;
  state.SetItemsProcessed(files);
  state.SetLabel("1,000 files of 4 KiB, one connection each, server keeps connections open; target >= 200/s");
}

}  // namespace

// Registration order matters: both 256 MiB benchmarks must run before the ratio benchmark reads
// their rates.
BENCHMARK(BM_downloader_256MiB)->Arg(8192)->Arg(65536)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_curl_256MiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_downloader_to_curl_ratio)->Iterations(1);
BENCHMARK(BM_downloader_small_files)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
