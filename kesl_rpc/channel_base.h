#pragma once
// Sits directly on a connection's byte stream. Before any frame, the two ends
// agree on a protocol with one text line each way:
//   client: "REQUEST kesl_proto_rpc_1.0\n"
//   server: "ACK kesl_proto_rpc_1.0\n"  (or "NACK <reason>\n")
// After that the bytes pass straight to and from the proto framer. The
// channel's failure reason is what every higher layer consults.

#include <cstddef>
#include <memory>
#include <string>

#include "kesl_rpc/proto_framer.h"

class kesl_rpc_channel_base {
 public:
  using frame_info = kesl_proto_framer::frame_info;

  enum role_value : int { role_client = 1, role_server = 2 };

  enum state_value : int {
    state_request_unsent = 0,   // client
    state_awaiting_request = 1, // server
    state_ack_ready = 2,        // server
    state_nack_ready = 3,       // server
    state_awaiting_ack = 4,     // client
    state_failed = 5,
    state_established = 6,      // data mode
    state_destroyed = 7,
  };

  static constexpr const char* protocol_name = "kesl_proto_rpc_1.0";
  static constexpr int max_line_length = 5999;

  explicit kesl_rpc_channel_base(int role);
  ~kesl_rpc_channel_base();
  kesl_rpc_channel_base(const kesl_rpc_channel_base&) = delete;
  kesl_rpc_channel_base& operator=(const kesl_rpc_channel_base&) = delete;

  // Back to the role's first state with an empty framer and no reason.
  void reset(int role);

  // Bytes read from the connection; returns the number taken.
  int rx_store_bytes(const void* bytes, int count);
  // Fills `buffer` with bytes to write to the connection; returns how many.
  // The buffer must hold the longest negotiation line plus its line feed.
  int tx_get_bytes(void* buffer, int capacity);
  // Whether tx_get_bytes would yield something now.
  bool tx_has_data() const;

  // In data mode: 1 when a complete block can be taken.
  int rx_get_block_available();
  // In data mode: hands the next complete block over (1), else 0.
  int rx_get_block(std::unique_ptr<frame_info>* out_info,
                   std::unique_ptr<unsigned char[]>* out_data,
                   std::size_t* out_size);
  // Straight to the proto framer (queued until negotiation completes).
  int tx_send_block(const frame_info& info, const void* data, std::size_t size);

  // Null while sound, and while a refusal waits to be written.
  const char* get_failure_reason();
  bool is_established() const { return state_ == state_established; }
  bool is_failed() const { return state_ == state_failed || state_ == state_destroyed; }
  int state() const { return state_; }
  int role() const { return role_; }
  // Room in the receive queue below: -1 when unbounded, 0 once failed.
  int rx_get_remaining_space() const;

  // The negotiation texts (empty until known).
  const std::string& request_line() const { return request_line_; }
  const std::string& reply_line() const { return reply_line_; }

  kesl_proto_framer& proto_framer() { return proto_framer_; }

 private:
  void set_failure_reason(const char* message);
  void fail(const char* message);
  void prepare_refusal(const char* reason, const char* text);
  int accumulate_line(const unsigned char* bytes, int count, bool* line_complete);
  void process_request_line();
  void process_reply_line();
  int write_line(const std::string& line, char* buffer, int capacity, const char* what);

  int role_ = role_client;
  int state_ = state_request_unsent;
  std::string request_line_;
  std::string reply_line_;
  std::string failure_reason_;
  bool has_failure_reason_ = false;
  std::string line_buffer_;
  kesl_proto_framer proto_framer_;
};
