#pragma once
// The application-facing layer of an RPC connection. Two kinds of exchange
// ride on the authenticated channel's blocks:
//   packets       one-way messages addressed to a service name;
//   transactions  requests addressed to a service name, answered by exactly
//                 one response or error response (matched by transaction id)
//                 and bounded by a time-out.
// The interface dispatches received blocks to registered handlers, queues the
// blocks to send (its socket moves them), and runs the keepalive transaction
// "rpc/ping" that measures the latency in both directions.
//
// Service names compare like command words: the first word only, ignoring
// ASCII letter case. Single-threaded: every call comes from the poll pass.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include <google/protobuf/message_lite.h>

#include "core/string_buffer.h"
#include "core/words.h"
#include "kesl_rpc/proto/kesl_rpc.pb.h"
#include "kesl_rpc/proto/kesl_server_rpc.pb.h"
#include "kesl_rpc/proto_framer.h"

class kesl_rpc_channel_interface;

using kesl_rpc_frame_info = kesl_proto_framer::frame_info;

namespace kesl_rpc_detail {
// Reports through the interface's module; kept out of line so the templates
// below stay small.
void report(const char* text, unsigned flags);
// Parses `data` into `message` after checking the frame's type name against
// the expected one; reports under `who` ("kesl_rpc_channel_packet_handler" ...).
bool try_extract_proto(const char* who, const kesl_rpc_frame_info& info, const unsigned char* data,
                       std::size_t size, google::protobuf::MessageLite* message);
// The same with the expected type name given, for callers that keep it.
bool try_extract_proto(const char* who, const std::string& expected, const kesl_rpc_frame_info& info,
                       const unsigned char* data, std::size_t size, google::protobuf::MessageLite* message);
}  // namespace kesl_rpc_detail

// --- handlers -----------------------------------------------------------------

class kesl_rpc_channel_packet_handler_base {
 public:
  explicit kesl_rpc_channel_packet_handler_base(const char* service_name)
      : has_name_(service_name != nullptr), name_(service_name ? service_name : "") {}
  virtual ~kesl_rpc_channel_packet_handler_base() = default;
  // Null when made without a name.
  const char* service_name() const { return has_name_ ? name_.c_str() : nullptr; }
  // Extracts the message and handles it; 1 when handled.
  virtual int handle(kesl_rpc_channel_interface* channel, const kesl_rpc_frame_info& info,
                     const unsigned char* data, std::size_t size) = 0;

 private:
  bool has_name_;
  std::string name_;
};

// A packet handler for one message type. Either give a function, or derive
// and override handle_message. The message handed over lives only for the
// call.
template <class message_type>
class kesl_rpc_channel_packet_handler : public kesl_rpc_channel_packet_handler_base {
 public:
  using function = std::function<void(kesl_rpc_channel_interface*, const kesl_rpc_frame_info&, const message_type&)>;
  // Packets up to this size are read into the handler's one kept message.
  static constexpr std::size_t reuse_limit = 65536;

  explicit kesl_rpc_channel_packet_handler(const char* service_name, function handler = {})
      : kesl_rpc_channel_packet_handler_base(service_name),
        type_name_(message_type::default_instance().GetTypeName()),
        handler_(std::move(handler)) {}

  // A stream of packets is read into one kept message, so that its strings
  // keep their buffers from packet to packet. A large packet (whose buffers
  // should not stay behind) or one arriving while the handler is still busy
  // with the last gets a message of its own.
  int handle(kesl_rpc_channel_interface* channel, const kesl_rpc_frame_info& info, const unsigned char* data,
             std::size_t size) override {
    if (busy_ || size > reuse_limit) {
      message_type message;
      return extract_and_handle(channel, info, data, size, message);
    }
    busy_ = true;
    struct release {
      bool& busy;
      ~release() { busy = false; }
    } released{busy_};
    return extract_and_handle(channel, info, data, size, kept_);
  }

 protected:
  virtual void handle_message(kesl_rpc_channel_interface* channel, const kesl_rpc_frame_info& info,
                              const message_type& message) {
    if (handler_) handler_(channel, info, message);
  }

 private:
  int extract_and_handle(kesl_rpc_channel_interface* channel, const kesl_rpc_frame_info& info,
                         const unsigned char* data, std::size_t size, message_type& message) {
    if (!kesl_rpc_detail::try_extract_proto("kesl_rpc_channel_packet_handler", type_name_, info, data, size,
                                            &message))
      return 0;
    handle_message(channel, info, message);
    return 1;
  }

  const std::string type_name_;
  function handler_;
  message_type kept_;
  bool busy_ = false;
};

class kesl_rpc_channel_transaction_handler_base {
 public:
  kesl_rpc_channel_transaction_handler_base(const char* service_name, const std::string& request_type_name)
      : has_name_(service_name != nullptr),
        name_(service_name ? service_name : ""),
        request_type_name_(request_type_name) {}
  virtual ~kesl_rpc_channel_transaction_handler_base() = default;
  const char* service_name() const { return has_name_ ? name_.c_str() : nullptr; }
  const std::string& request_type_name() const { return request_type_name_; }
  // Extracts the request, runs the typed handler and queues the answer; 0
  // (and no answer at all) when the request cannot be read.
  virtual int handle(kesl_rpc_channel_interface* channel, const kesl_rpc_frame_info& info,
                     const unsigned char* data, std::size_t size) = 0;

 private:
  bool has_name_;
  std::string name_;
  std::string request_type_name_;
};

// A transaction handler for one request and one response type. The typed
// handler fills the response, or sets a non-zero failure code (and text) to
// answer with an error response instead.
template <class request_type, class response_type>
class kesl_rpc_channel_transaction_handler : public kesl_rpc_channel_transaction_handler_base {
 public:
  using function = std::function<void(kesl_rpc_channel_interface*, const kesl_rpc_frame_info&, const request_type&,
                                      response_type*, int* failure_code, string_buffer* failure_text)>;

  explicit kesl_rpc_channel_transaction_handler(const char* service_name, function handler = {})
      : kesl_rpc_channel_transaction_handler_base(service_name, request_type::default_instance().GetTypeName()),
        handler_(std::move(handler)) {}

  int handle(kesl_rpc_channel_interface* channel, const kesl_rpc_frame_info& info, const unsigned char* data,
             std::size_t size) override;

 protected:
  virtual void handle_request(kesl_rpc_channel_interface* channel, const kesl_rpc_frame_info& info,
                              const request_type& request, response_type* response, int* failure_code,
                              string_buffer* failure_text) {
    if (handler_) handler_(channel, info, request, response, failure_code, failure_text);
  }

 private:
  function handler_;
};

// --- transactions -------------------------------------------------------------

class kesl_rpc_channel_transaction_private_base {
 public:
  static constexpr int default_timeout_ms = 15000;

  explicit kesl_rpc_channel_transaction_private_base(const char* service_name);
  virtual ~kesl_rpc_channel_transaction_private_base() = default;

  const char* service_name() const { return has_name_ ? name_.c_str() : nullptr; }
  // The result: 0 and null until the transaction completes, 0 on success.
  int failure_code() const { return failure_code_; }
  const char* failure_text() const { return has_failure_text_ ? failure_text_.c_str() : nullptr; }
  uint32_t transaction_id() const { return transaction_id_; }
  // Milliseconds; negative: never times out.
  int timeout_ms() const { return timeout_ms_; }
  void set_timeout_ms(int timeout) { timeout_ms_ = remaining_ms_ = timeout; }
  int remaining_ms() const { return remaining_ms_; }

  virtual const google::protobuf::MessageLite& request_message() const = 0;
  // The answer arrived: sets the result from it, then completes.
  virtual void response_received(const kesl_rpc_frame_info& info, const unsigned char* data, std::size_t size) = 0;
  // No answer in time (or the interface closed): a time-out result, then completes.
  virtual void expired(kesl_rpc_channel_interface* channel);

 protected:
  virtual void complete() = 0;
  void set_result(int code, const char* text);

 private:
  friend class kesl_rpc_channel_interface;
  bool has_name_;
  std::string name_;
  int failure_code_ = 0;
  bool has_failure_text_ = false;
  std::string failure_text_;
  uint32_t transaction_id_ = 0;
  int timeout_ms_ = default_timeout_ms;
  int remaining_ms_ = default_timeout_ms;
};

template <class request_type, class response_type>
class kesl_rpc_channel_transaction : public kesl_rpc_channel_transaction_private_base {
 public:
  explicit kesl_rpc_channel_transaction(const char* service_name)
      : kesl_rpc_channel_transaction_private_base(service_name) {}

  request_type* request() { return &request_; }
  const response_type& response() const { return response_; }
  const google::protobuf::MessageLite& request_message() const override { return request_; }

  void response_received(const kesl_rpc_frame_info& info, const unsigned char* data, std::size_t size) override {
    if (info.failure_type() != 0) {
      set_result(info.failure_type(), info.failure_message().c_str());
    } else if (!kesl_rpc_detail::try_extract_proto("kesl_rpc_channel_transaction_base", info, data, size,
                                                   &response_)) {
      set_result(kesl_rpc::RPC_FAILURE_TYPE_RESPONSE_PARSE_FAILURE, "response proto parse failed");
    }
    complete();
  }

 private:
  request_type request_;
  response_type response_;
};

// A transaction whose completion calls a function with one caller-supplied argument.
template <class request_type, class response_type>
class kesl_rpc_channel_transaction_cb_1arg : public kesl_rpc_channel_transaction<request_type, response_type> {
 public:
  using callback = void (*)(kesl_rpc_channel_transaction_cb_1arg* transaction, void* argument);

  kesl_rpc_channel_transaction_cb_1arg(const char* service_name, callback function, void* argument)
      : kesl_rpc_channel_transaction<request_type, response_type>(service_name),
        function_(function),
        argument_(argument) {}

 protected:
  void complete() override {
    if (function_) function_(this, argument_);
  }

 private:
  callback function_;
  void* argument_;
};

// --- the interface ------------------------------------------------------------

class kesl_rpc_channel_interface {
 public:
  using frame_info = kesl_rpc_frame_info;
  // Hears each keepalive result: failed, then my latency, my average, peer
  // latency, peer average (milliseconds).
  using status_callback = void (*)(void* argument, int failed, int my_latency, int my_average, int peer_latency,
                                   int peer_average);
  // Test seam: 1 to n. The default is the process generator (Random::rnd).
  using random_source = std::function<int(int n)>;

  static constexpr std::size_t max_block_size = 4000000;
  static constexpr int first_keepalive_countdown = 30;
  static constexpr const char* keepalive_service = "rpc/ping";

  explicit kesl_rpc_channel_interface(random_source random = {});
  ~kesl_rpc_channel_interface();
  kesl_rpc_channel_interface(const kesl_rpc_channel_interface&) = delete;
  kesl_rpc_channel_interface& operator=(const kesl_rpc_channel_interface&) = delete;

  // Take ownership and return 1; a nameless or duplicate handler is refused
  // with 0 and stays the caller's.
  int register_packet_handler(kesl_rpc_channel_packet_handler_base* handler);
  int register_transaction_handler(kesl_rpc_channel_transaction_handler_base* handler);

  // Serializes the message and queues a packet; the caller keeps the message.
  int tx_send_packet(const char* service_name, const google::protobuf::MessageLite& message);
  // Takes the transaction in every case; 1 when it was queued. A refused
  // transaction is destroyed without completing.
  int tx_own_and_send_transaction(kesl_rpc_channel_transaction_private_base* transaction);

  // Dispatches one received block; 1 when handled. The caller keeps the block.
  int rx_store_block(const frame_info& info, const unsigned char* data, std::size_t size);

  bool has_outgoing_blocks() const { return !outgoing_.empty(); }
  // Hands the oldest queued block over (1), else 0.
  int take_outgoing_block(std::unique_ptr<frame_info>* out_info, std::unique_ptr<unsigned char[]>* out_data,
                          std::size_t* out_size);

  int send_transaction_response(const frame_info& request_info, const google::protobuf::MessageLite& response);
  int send_transaction_failure_response(const frame_info& request_info, int failure_code, const char* failure_text);

  // Once per new second: transaction time-outs and the keepalive.
  void tick_second();
  // The connection closed: no further sends; pending transactions time out.
  void disable();
  bool is_disabled() const { return disabled_; }

  // Whether my latency or my average is non-zero; any out-pointer may be null.
  bool get_latency(int* my_latency, int* my_average, int* peer_latency, int* peer_average) const;
  void set_status_callback(status_callback callback, void* argument);

  int pending_transaction_count() const { return static_cast<int>(pending_.size()); }
  int keepalive_countdown() const { return keepalive_countdown_; }

 private:
  using ping_transaction = kesl_rpc_channel_transaction_cb_1arg<kesl_server_rpc::keepalive_info, kesl_server_rpc::keepalive_info>;
  struct outgoing_block {
    std::unique_ptr<frame_info> info;
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
  };

  bool serialize(const char* who, const char* service_name, const google::protobuf::MessageLite& message,
                 std::unique_ptr<unsigned char[]>* data, std::size_t* size);
  void queue(std::unique_ptr<frame_info> info, std::unique_ptr<unsigned char[]> data, std::size_t size);
  int handle_received_packet(const frame_info& info, const unsigned char* data, std::size_t size);
  int handle_received_transaction(const frame_info& info, const unsigned char* data, std::size_t size);
  int handle_transaction_response(const frame_info& info, const unsigned char* data, std::size_t size);
  void send_keepalive();
  static void update_my_latency(ping_transaction* transaction, void* argument);

  std::list<std::unique_ptr<kesl_rpc_channel_transaction_private_base>> pending_;  // newest first
  std::list<std::unique_ptr<kesl_rpc_channel_packet_handler_base>> packet_handlers_;
  std::list<std::unique_ptr<kesl_rpc_channel_transaction_handler_base>> transaction_handlers_;
  std::deque<outgoing_block> outgoing_;
  random_source random_;
  int keepalive_countdown_ = first_keepalive_countdown;
  int64_t keepalive_send_time_ = 0;
  int my_latency_ = 0;
  int my_average_ = 0;
  int peer_latency_ = 0;
  int peer_average_ = 0;
  bool disabled_ = false;
  status_callback status_callback_ = nullptr;
  void* status_argument_ = nullptr;
};

template <class request_type, class response_type>
int kesl_rpc_channel_transaction_handler<request_type, response_type>::handle(kesl_rpc_channel_interface* channel,
                                                                             const kesl_rpc_frame_info& info,
                                                                             const unsigned char* data,
                                                                             std::size_t size) {
  request_type request;
  if (!kesl_rpc_detail::try_extract_proto("kesl_rpc_channel_transaction_handler", info, data, size, &request))
    return 0;
  response_type response;
  int failure_code = 0;
  string_buffer failure_text;
  handle_request(channel, info, request, &response, &failure_code, &failure_text);
  if (failure_code != 0)
    channel->send_transaction_failure_response(info, failure_code, failure_text.c_str());
  else
    channel->send_transaction_response(info, response);
  return 1;
}
