#pragma once
// An HTTP/1.x message processor that does no input or output of its own: the
// owner hands it received bytes (process_input) and takes the bytes it wants
// sent (get_output). Body bytes and message events reach the owner through
// five callbacks, each given the processor and one opaque user pointer.
//
// The same class serves both ends of a connection. After start_http_GET (or
// start_http_request) it is a client for good, and every message it parses
// must be a response; otherwise it parses requests, answers a malformed one
// with "400 Bad Request" itself, and sends responses started with
// start_http_response, pulling their bodies from the tx-data callback.
//
// Numbers from the peer (status code, Content-Length, chunk sizes) are parsed
// without overflow, and a value that does not fit fails the message. Body
// lengths are 64-bit. Bodies are passed through, never buffered, so a huge
// announced size costs nothing until its bytes arrive.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/data_queue.h"

class kesl_http_data_processor_oline {
 public:
  // The processor wants the connection closed.
  using close_connection_fn = void (*)(kesl_http_data_processor_oline* processor, void* user);
  // A message's headers are complete (message received) or its body is
  // complete (message complete). Returning false fails the message.
  using message_event_fn = bool (*)(kesl_http_data_processor_oline* processor, void* user);
  // Body bytes in order. Returning false fails the message.
  using content_data_fn = bool (*)(kesl_http_data_processor_oline* processor, void* user, const char* data,
                                   int length);
  // Outgoing body bytes of a started response: fills at most `max` bytes and
  // returns the count (0: nothing at the moment), or a negative value to fail.
  // Sets *end_of_body once the body is complete.
  using tx_data_fn = int (*)(kesl_http_data_processor_oline* processor, void* user, char* buffer, int max,
                             bool* end_of_body);

  struct callbacks {
    close_connection_fn close_connection = nullptr;
    message_event_fn message_received = nullptr;
    message_event_fn message_complete = nullptr;
    content_data_fn content_data_received = nullptr;
    tx_data_fn content_body_get_tx_data = nullptr;
  };

  enum content_type_code : int {
    content_none = 0,
    content_text_plain = 1,
    content_text_html = 2,
    content_form_urlencoded = 10,
    content_application_xml = 11,
    content_rss_xml = 12,
    content_json = 13,
    content_octet_stream = 14,
    content_other = 99,
  };

  static constexpr int max_line_length = 5999;
  static constexpr int max_tx_piece = 8192;

  kesl_http_data_processor_oline();
  kesl_http_data_processor_oline(const callbacks& handlers, void* user);
  kesl_http_data_processor_oline(const kesl_http_data_processor_oline&) = delete;
  kesl_http_data_processor_oline& operator=(const kesl_http_data_processor_oline&) = delete;

  void set_callbacks(const callbacks& handlers, void* user);

  // Options of the requests this processor sends.
  void set_basic_credentials(const char* user, const char* password);  // each cut at 63 characters
  void set_http10_mode(bool on) { http10_mode_ = on; }
  void set_expect_continue(bool on) { expect_continue_option_ = on; }
  void set_request_close(bool on) { close_requested_by_owner_ = on; }
  void add_outgoing_cookie(const char* name_value);

  // Queues a GET request for `path` with "Host: host". Refused (false) while
  // a message is still incomplete or after a failure.
  bool start_http_GET(const char* host, const char* path);
  bool start_http_request(const char* method, const char* host, const char* path);

  // Server role: queues the status line and headers of a response. With
  // `chunked` the body is sent in chunks; otherwise `content_length` bytes
  // (0 for none) are taken from the tx-data callback. False after a failure.
  bool start_http_response(int status, const char* reason, int64_t content_length, bool chunked);

  // Bytes consumed (> 0), 0 once finished (or for empty input), −1 on failure.
  int process_input(const char* data, int length);
  // The connection has closed. A body that runs until the close ends here
  // (1); with nothing in progress the close is harmless (0); a close that
  // cuts a message fails it (−1).
  int process_connection_closed();
  // Up to `max` bytes to send; 0 when none are queued; −1 after a failure or
  // for max <= 0.
  int get_output(char* buffer, int max);

  bool failed() const { return failed_; }
  bool finished() const { return finished_; }
  bool in_headers() const { return in_headers_; }
  bool in_body() const { return in_body_; }
  bool has_output() const { return !output_.is_empty(); }

  // The message being (or last) parsed.
  int status_code() const { return status_code_; }
  int peer_version() const { return peer_version_; }
  const std::string& reason() const { return reason_; }
  const std::string& method() const { return method_; }
  int64_t content_length() const { return content_length_; }
  int64_t body_bytes_delivered() const { return body_delivered_; }
  int content_type() const { return content_type_; }
  const std::string& transfer_encoding() const { return transfer_encoding_; }
  bool chunked() const { return chunked_; }
  bool expects_continue() const { return expects_continue_; }
  bool close_requested() const { return close_requested_; }
  const std::string& host() const { return host_; }
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }
  const std::vector<std::pair<std::string, std::string>>& cookies() const { return cookies_; }

 private:
  // Line assembly: true when `byte` completed a line; *consumed tells
  // whether the byte belongs to that line (a lone line end leaves it).
  bool assemble_line(char byte, bool* consumed);
  bool complete_pending_line_end();
  void handle_line();
  void start_message();
  void parse_status_line();
  void parse_request_line();
  void parse_header_line();
  void end_of_headers();
  void handle_chunk_line();
  int deliver_body(const char* data, int length);
  void complete_message();
  void after_message();
  void answer_bad_request();
  void fail(const char* text, unsigned flags);
  void fail_line(const char* format, unsigned flags);
  bool pull_tx_body();
  void queue(const std::string& text);

  callbacks handlers_;
  void* user_ = nullptr;

  std::string line_;
  char previous_end_ = 0;
  int line_count_ = 0;
  bool in_headers_ = false;
  bool in_body_ = false;
  bool client_role_ = false;
  bool awaiting_response_ = false;
  bool http10_mode_ = false;
  bool expect_continue_option_ = false;
  bool close_requested_by_owner_ = false;

  std::string request_method_;  // of the last request sent
  std::string method_;
  int peer_version_ = 20;
  int last_peer_version_ = 20;
  int status_code_ = 0;
  std::string reason_;
  int64_t content_length_ = -1;
  int64_t body_delivered_ = 0;
  int content_type_ = content_none;
  std::string transfer_encoding_;
  bool chunked_ = false;
  int chunk_state_ = 1;
  int64_t chunk_remaining_ = 0;
  bool in_trailers_ = false;
  bool close_after_response_ = false;
  bool close_after_sending_ = false;
  bool close_requested_ = false;
  bool expects_continue_ = false;
  std::string host_;
  std::string path_;
  std::string query_;
  std::vector<std::pair<std::string, std::string>> cookies_;

  bool failed_ = false;
  bool finished_ = false;

  kesl_data_queue output_;
  std::string basic_user_;
  std::string basic_password_;
  std::vector<std::string> outgoing_cookies_;

  // Response body being sent (server role).
  bool sending_body_ = false;
  bool sending_chunked_ = false;
  int64_t send_remaining_ = 0;
};
