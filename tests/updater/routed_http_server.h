#pragma once
// A loopback server (127.0.0.1, a free port) that answers each request by
// its path: the raw bytes set for that path, or a 404. An answer may stall
// (keep the connection open without sending) to test giving up. It records
// every path asked for. Every wait is bounded; the destructor stops it.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "updater/gzip_text.h"
#include "updater/scripted_http_server.h"

inline std::string http_ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Chunked, split into pieces of `piece` bytes.
inline std::string http_ok_chunked(const std::string& body, std::size_t piece = 7) {
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size[32];
  for (std::size_t at = 0; at < body.size(); at += piece) {
    const std::string part = body.substr(at, piece);
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size + part + "\r\n";
  }
  return out + "0\r\n\r\n";
}

inline std::string gzip_text(const std::string& text) { return kesl_gzip_text(text); }

class routed_http_server {
 public:
  routed_http_server() {
    listener_ = loopback_listener(16, &port_);
    if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
  }
  ~routed_http_server() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  routed_http_server(const routed_http_server&) = delete;
  routed_http_server& operator=(const routed_http_server&) = delete;

  int port() const { return port_; }
  bool ok() const { return listener_ >= 0; }

  void answer(const std::string& path, const std::string& raw) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_[path] = raw;
    stalls_.erase(path);
  }
  // Sends nothing for this path until the client closes or the server stops.
  void stall(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    stalls_[path] = true;
  }
  std::vector<std::string> paths() const {
    std::lock_guard<std::mutex> guard(lock_);
    return paths_;
  }
  void forget_paths() {
    std::lock_guard<std::mutex> guard(lock_);
    paths_.clear();
  }
  bool stalled_request_seen() const { return stalled_seen_; }

 private:
  void serve() {
    while (!stopping_) {
      if (!wait_readable_unless(listener_, 60000, stopping_)) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) play(fd);
    }
  }

  void play(int fd) {
    const std::string request = read_request_head(fd, stopping_);
    char buffer[4096];
    const std::size_t space = request.find(' ');
    const std::size_t end = request.find(' ', space + 1);
    const std::string path =
        space == std::string::npos || end == std::string::npos ? "" : request.substr(space + 1, end - space - 1);
    std::string raw = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    bool stalled = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      paths_.push_back(path);
      if (stalls_.count(path)) stalled = true;
      auto found = answers_.find(path);
      if (found != answers_.end()) raw = found->second;
    }
    if (stalled) {
      stalled_seen_ = true;
      // Hold until the client gives up (its read sees the close) or we stop.
      while (!stopping_) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 20) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
      }
      ::close(fd);
      return;
    }
    for (std::size_t at = 0; at < raw.size();) {
      const ssize_t n = ::send(fd, raw.data() + at, raw.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> stalled_seen_{false};
  mutable std::mutex lock_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, bool> stalls_;
  std::vector<std::string> paths_;
};
