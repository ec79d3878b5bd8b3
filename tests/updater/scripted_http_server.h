#pragma once
// A loopback server (127.0.0.1, a free port) that plays one script per
// connection: send bytes, pause, half-close (FIN), reset (SO_LINGER 0), or
// hold the connection open. Before its script it reads the request up to the
// blank line and records it. Every wait is bounded, and the destructor stops
// the server thread.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct server_step {
  enum kind { send, pause, fin, reset, hold };
  kind what;
  std::string bytes;
  int ms = 0;
};

inline server_step send_bytes(std::string bytes) { return {server_step::send, std::move(bytes), 0}; }
inline server_step pause_ms(int ms) { return {server_step::pause, "", ms}; }
inline server_step fin() { return {server_step::fin, "", 0}; }
inline server_step reset() { return {server_step::reset, "", 0}; }
// Keeps the connection until the peer closes it or `ms` pass.
inline server_step hold(int ms = 10000) { return {server_step::hold, "", ms}; }

// A listening loopback socket on a free port; -1 when none could be made.
inline int loopback_listener(int backlog, int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// Waits up to `ms` for the descriptor to turn readable; false on time-out or
// once `stopping` is set.
inline bool wait_readable_unless(int fd, int ms, const std::atomic<bool>& stopping) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping && std::chrono::steady_clock::now() < until) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 20) > 0) return true;
  }
  return false;
}

// A request's head, read up to its blank line, each read waiting at most 5 s.
inline std::string read_request_head(int fd, const std::atomic<bool>& stopping) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && wait_readable_unless(fd, 5000, stopping)) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  return request;
}

class scripted_http_server {
 public:
  // Connection i plays scripts[i], the last script repeating for later ones.
  explicit scripted_http_server(std::vector<std::vector<server_step>> scripts) : scripts_(std::move(scripts)) {
    listener_ = loopback_listener(16, &port_);
    if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
  }
  ~scripted_http_server() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  scripted_http_server(const scripted_http_server&) = delete;
  scripted_http_server& operator=(const scripted_http_server&) = delete;

  int port() const { return port_; }
  bool ok() const { return listener_ >= 0; }
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }
  // Whether the client closed a held connection before the hold ran out.
  bool peer_closed_during_hold() const { return peer_closed_during_hold_; }

 private:
  bool wait_readable(int fd, int ms) { return wait_readable_unless(fd, ms, stopping_); }

  void serve() {
    for (std::size_t index = 0; !stopping_;) {
      if (!wait_readable(listener_, 60000)) continue;
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      play(fd, scripts_.empty() ? std::vector<server_step>{} : scripts_[std::min(index, scripts_.size() - 1)]);
      ++index;
    }
  }

  void play(int fd, const std::vector<server_step>& script) {
    const std::string request = read_request_head(fd, stopping_);
    char buffer[4096];
    {
      std::lock_guard<std::mutex> guard(lock_);
      requests_.push_back(request);
    }
    bool closed = false;
    for (const server_step& step : script) {
      if (step.what == server_step::send) {
        for (std::size_t at = 0; at < step.bytes.size();) {
          ssize_t n = ::send(fd, step.bytes.data() + at, step.bytes.size() - at, MSG_NOSIGNAL);
          if (n <= 0) break;
          at += static_cast<std::size_t>(n);
        }
      } else if (step.what == server_step::pause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
      } else if (step.what == server_step::fin) {
        ::shutdown(fd, SHUT_WR);
      } else if (step.what == server_step::reset) {
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd);
        closed = true;
        break;
      } else if (step.what == server_step::hold) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.ms);
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
          if (wait_readable(fd, 50)) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
              peer_closed_during_hold_ = true;
              break;
            }
          }
        }
      }
    }
    if (!closed) ::close(fd);
  }

  std::vector<std::vector<server_step>> scripts_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> peer_closed_during_hold_{false};
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
};
