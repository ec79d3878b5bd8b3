#pragma once
// A stand-in for the desktop speech service: it listens on a Unix socket in a
// fresh temporary folder, answers the service's line protocol as the real
// one does, and records every command and every text it was given to speak.
// It can drop a client's connection to play a service that went away. It
// runs on its own thread and stops in the destructor.

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class scripted_speech_server {
 public:
  scripted_speech_server() {
    static int serial = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("vsp" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "s").string();
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    ok_ = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          ::listen(listener_, 4) == 0;
    thread_ = std::thread([this] { run(); });
  }
  ~scripted_speech_server() {
    stopping_ = true;
    thread_.join();
    if (listener_ >= 0) ::close(listener_);
    std::filesystem::remove_all(folder_);
  }
  scripted_speech_server(const scripted_speech_server&) = delete;
  scripted_speech_server& operator=(const scripted_speech_server&) = delete;

  bool listening() const { return ok_; }
  // The value for SPEECHD_ADDRESS.
  std::string address() const { return "unix_socket:" + path_; }

  // Commands as received (data lines excluded), e.g. "SET SELF PRIORITY text".
  std::vector<std::string> commands() const {
    std::lock_guard<std::mutex> guard(lock_);
    return commands_;
  }
  // Texts received after SPEAK, with the protocol's dot escaping undone.
  std::vector<std::string> spoken() const {
    std::lock_guard<std::mutex> guard(lock_);
    return spoken_;
  }
  int connections() const { return connections_; }
  // Closes the current client's connection when the next SPEAK arrives.
  void drop_at_next_speak() { drop_next_ = true; }

  // Waits (at most two seconds) until the condition holds.
  template <typename F>
  bool wait_for(F condition) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  void run() {
    int client = -1;
    std::string buffer;
    bool in_data = false;
    std::string data;
    while (!stopping_) {
      pollfd fd{client >= 0 ? client : listener_, POLLIN, 0};
      if (::poll(&fd, 1, 20) <= 0) continue;
      if (client < 0) {
        client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0) ++connections_;
        buffer.clear();
        in_data = false;
        continue;
      }
      char chunk[4096];
      const ssize_t got = ::read(client, chunk, sizeof chunk);
      if (got <= 0) {
        ::close(client);
        client = -1;
        continue;
      }
      buffer.append(chunk, static_cast<size_t>(got));
      for (size_t end; client >= 0 && (end = buffer.find("\r\n")) != std::string::npos;) {
        const std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        if (in_data) {
          if (line == ".") {
            in_data = false;
            record_spoken(data);
            reply(client, "225-" + std::to_string(++message_id_) + "\r\n225 OK MESSAGE QUEUED\r\n");
          } else {
            if (!data.empty()) data += "\n";
            data += line.rfind("..", 0) == 0 ? line.substr(1) : line;
          }
          continue;
        }
        record_command(line);
        if (line == "SPEAK" || line == "speak") {
          if (drop_next_.exchange(false)) {
            ::close(client);
            client = -1;
            break;
          }
          in_data = true;
          data.clear();
          reply(client, "230 OK RECEIVING DATA\r\n");
        } else if (starts_with_word(line, "QUIT")) {
          reply(client, "231 HAPPY HACKING\r\n");
          ::close(client);
          client = -1;
        } else if (starts_with_word(line, "CANCEL")) {
          reply(client, "210 OK CANCELED\r\n");
        } else if (line.find("CLIENT_NAME") != std::string::npos) {
          reply(client, "208 OK CLIENT NAME SET\r\n");
        } else if (line.find("PRIORITY") != std::string::npos) {
          reply(client, "202 OK PRIORITY SET\r\n");
        } else {
          reply(client, "200 OK\r\n");
        }
      }
    }
    if (client >= 0) ::close(client);
  }

  static bool starts_with_word(const std::string& line, const char* word) {
    const size_t n = std::strlen(word);
    return line.size() >= n && strncasecmp(line.c_str(), word, n) == 0;
  }
  static void reply(int client, const std::string& text) {
    (void)::send(client, text.data(), text.size(), MSG_NOSIGNAL);
  }
  void record_command(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    commands_.push_back(line);
  }
  void record_spoken(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    spoken_.push_back(text);
  }

  std::filesystem::path folder_;
  std::string path_;
  int listener_ = -1;
  bool ok_ = false;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> drop_next_{false};
  std::atomic<int> connections_{0};
  int message_id_ = 0;
  mutable std::mutex lock_;
  std::vector<std::string> commands_;
  std::vector<std::string> spoken_;
  std::thread thread_;
};
