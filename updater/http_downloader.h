#pragma once
// Fetches one path from one host with a single blocking GET over a fresh TCP
// connection, for background threads. File mode writes the body of a 200
// answer to a named file; callback mode hands it in pieces to a data callback.
//
// A transfer succeeds only when a 200 message arrived whole: its length
// reached, its last chunk and trailers read, or, for a body with neither, an
// orderly close after the headers. Anything less fails, and in file mode the
// file it opened is removed. The connection is closed as soon as the message
// is complete, and a transfer during which no byte arrives for the idle limit
// fails instead of waiting on a silent server. The waits are members with
// the usual values as defaults, so tests may shorten them.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "updater/http_processor.h"
#include "updater/tcp_socket.h"

class kesl_http_downloader {
 public:
  using data_fn = bool (*)(void* user, const char* data, int length);
  using progress_fn = void (*)(void* user, int64_t received, int64_t expected);

  kesl_http_downloader() = default;
  ~kesl_http_downloader();
  kesl_http_downloader(const kesl_http_downloader&) = delete;
  kesl_http_downloader& operator=(const kesl_http_downloader&) = delete;

  // Stores the port and TLS flag and resolves the host to one IPv4 address
  // (a dotted address directly, else the system resolver's first answer).
  bool set_connection(const char* host, int port, bool use_tls);
  void set_data_callback(data_fn callback) { data_callback_ = callback; }
  void set_progress_callback(progress_fn callback) { progress_callback_ = callback; }
  void set_user_pointer(void* user) { user_ = user; }

  // File mode: the body of a 200 answer goes to `destination`.
  bool download(const char* host, const char* path, const char* destination);
  // Callback mode: the body goes to the data callback.
  bool download(const char* host, const char* path);

  // Waits and limits (milliseconds; bytes for the body limit, -1 for none).
  int connect_timeout_ms = 5000;
  int write_timeout_ms = 5000;
  int read_timeout_ms = 5000;
  int idle_limit_ms = 60000;
  int64_t body_limit = -1;
  // Bytes asked for per read. 8 KiB reads cost about a third of the rate of
  // a large loopback transfer; 64 KiB keeps up with common command-line clients.
  int read_size = 65536;
  // When set, the transfer fails within cancel_poll_ms once it turns true, so
  // a thread that is told to stop is never held by a slow server.
  const std::atomic<bool>* cancel = nullptr;
  int cancel_poll_ms = 100;

  // Certificates trusted in addition to the system store when TLS is on.
  void add_ssl_trusted_certificate(const std::string& pem) { socket_.add_ssl_trusted_certificate(pem); }

  int64_t expected() const { return expected_; }
  int64_t received() const { return received_; }

 private:
  bool transfer(const char* host, const char* path);
  bool send_request(kesl_http_data_processor_oline& processor);
  bool receive_answer(kesl_http_data_processor_oline& processor);
  void finish_file(bool keep);
  bool cancelled() const;

  static void on_close(kesl_http_data_processor_oline* processor, void* user);
  static bool on_message_received(kesl_http_data_processor_oline* processor, void* user);
  static bool on_message_complete(kesl_http_data_processor_oline* processor, void* user);
  static bool on_content_data(kesl_http_data_processor_oline* processor, void* user, const char* data, int length);
  static int on_tx_data(kesl_http_data_processor_oline* processor, void* user, char* buffer, int max, bool* end);

  bool use_tls_ = false;
  int port_ = 0;
  bool resolved_ = false;
  in_addr address_{};
  std::string destination_;
  bool file_mode_ = false;
  kesl_tcp_socket socket_;
  int64_t expected_ = -1;
  int64_t received_ = 0;
  data_fn data_callback_ = nullptr;
  progress_fn progress_callback_ = nullptr;
  void* user_ = nullptr;
  std::FILE* output_file_ = nullptr;
  bool file_opened_ = false;
  bool body_started_ = false;
  bool message_done_ = false;  // a 200 message arrived whole
};
