/*
 * Carries protobuf messages over a block stream, both as one-way packets and as request/response
 * transactions. Outgoing messages are serialized into blocks with a frame_info header and queued
 * in outgoing_, which the layer below empties through take_outgoing_block. Incoming blocks enter
 * rx_store_block, which passes packets and requests to the handler registered under their service
 * name and passes responses to the pending transaction with the same id. tick_second, driven once
 * a second, expires pending transactions and sends a keepalive transaction whose reply updates
 * smoothed latencies. disable expires everything pending and refuses further sends.
 */
#include "kesl_rpc/channel_interface.h"

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "core/random.h"

namespace {

// Shared by every interface in the process, so transaction ids do not repeat across interfaces
// until the 32-bit counter wraps; the first id handed out is 1.
std::atomic<uint32_t> transaction_id_counter{0};

// Round trips longer than this many milliseconds, about 17 minutes, are rejected as implausible
// rather than recorded as latency.
constexpr int max_plausible_latency_ms = 1000000;

void report_with_name(const char* start, const char* name, const char* end, unsigned flags,
                      int module = KESL_MOD_RPC_CHANNEL_INTERFACE) {
  string_buffer text;
  text.set_quiet(true);  // names may come from the peer; the start says enough
  text.append(start).append(name).append(end);
  library_code_notify(text.c_str(), flags, module);
}

// Exponential average that weights the old value 3 to 1: value 100 with average 200 gives (100 +
// 600) / 4 = 175. With no earlier sample (latest and average both 0), the average is seeded with
// the value, so the first result is the value itself. The 64-bit sum keeps large values from
// overflowing.
int smoothed(int value, int latest, int average) {
  if (latest == 0 && average == 0) average = value;
  return static_cast<int>((static_cast<int64_t>(value) + 3 * static_cast<int64_t>(average)) / 4);
}

}  // namespace

// --- helpers of the templates --------------------------------------------------

void kesl_rpc_detail::report(const char* text, unsigned flags) {
  library_code_notify(text, flags, KESL_MOD_RPC_CHANNEL_INTERFACE);
}

bool kesl_rpc_detail::try_extract_proto(const char* who, const kesl_rpc_frame_info& info, const unsigned char* data,
                                        std::size_t size, google::protobuf::MessageLite* message) {
  return try_extract_proto(who, message->GetTypeName(), info, data, size, message);
}

// Accepts a block only when its proto name matches the expected type and its bytes parse; every
// refusal is reported and returns false.
bool kesl_rpc_detail::try_extract_proto(const char* who, const std::string& expected, const kesl_rpc_frame_info& info,
                                        const unsigned char* data, std::size_t size,
                                        google::protobuf::MessageLite* message) {
  // Names as sent are almost always exactly the expected ones.
  if (info.proto_name() != expected && !word_equals(info.proto_name().c_str(), expected.c_str())) {
    string_buffer text;
    text.set_quiet(true);
    text.append("Error in ").append(who).append("::try_extract_proto(), expected proto type '");
    text.append(expected.c_str()).append("', got type '").append(info.proto_name().c_str()).append("'.");
    report(text.c_str(), KESL_PERR);
    return false;
  }
  // A non-empty block must have data and be no larger than max_block_size before parsing is
  // attempted.
  if (size > 0 && (!data || size > kesl_rpc_channel_interface::max_block_size ||
                   !message->ParseFromArray(data, static_cast<int>(size)))) {
    string_buffer text;
    text.append("Error in ").append(who).append("::try_extract_proto(), parse failed for type '");
    text.append(expected.c_str()).append("'.");
    report(text.c_str(), KESL_PERR);
    return false;
  }
  // An empty block is the empty message; a reused one must forget its last.
  if (size == 0) message->Clear();
  return true;
}

// --- transactions ---------------------------------------------------------------

kesl_rpc_channel_transaction_private_base::kesl_rpc_channel_transaction_private_base(const char* service_name)
    : has_name_(service_name != nullptr), name_(service_name ? service_name : "") {
  // A null name is kept as an empty string with has_name_ false, so the object stays usable after
  // the report.
  if (!service_name)
    library_code_notify("Error in kesl_rpc_channel_transaction_private_base constructor, null service name?",
                        KESL_SANITY, KESL_MOD_RPC_AUTH_CHANNEL);
}

// has_failure_text_ tells a null text apart from an empty one.
void kesl_rpc_channel_transaction_private_base::set_result(int code, const char* text) {
  failure_code_ = code;
  has_failure_text_ = text != nullptr;
  failure_text_ = text ? text : "";
}

// Called by tick_second and disable after the transaction has left pending_; the timeout result is
// set before complete(), so completion sees it.
void kesl_rpc_channel_transaction_private_base::expired(kesl_rpc_channel_interface*) {
  set_result(kesl_rpc::RPC_FAILURE_TYPE_TIMEOUT, "transaction timeout");
  complete();
}

// --- the interface ----------------------------------------------------------------

kesl_rpc_channel_interface::kesl_rpc_channel_interface(random_source random)
    : random_(random ? std::move(random) : random_source(&Random::rnd)) {
  using keepalive = kesl_server_rpc::keepalive_info;
  // Every interface answers keepalive transactions itself, replying with its own measured round
  // trip so that the peer learns this side's latency. Registering the handler here also reserves
  // keepalive_service, so a later registration under that name is rejected as a duplicate.
  auto* service = new kesl_rpc_channel_transaction_handler<keepalive, keepalive>(
      keepalive_service, [](kesl_rpc_channel_interface* channel, const frame_info&, const keepalive&,
                            keepalive* response, int*, string_buffer*) {
        response->set_latency_ms(channel->my_latency_);
      });
  register_transaction_handler(service);
}

kesl_rpc_channel_interface::~kesl_rpc_channel_interface() = default;  // pending: destroyed without completion

void kesl_rpc_channel_interface::set_status_callback(status_callback callback, void* argument) {
  status_callback_ = callback;
  status_argument_ = argument;
}

// Rejects a null handler, a null name, or a name equal as a word to one already registered, and
// returns 0 in each case. Only on success does the list take the handler, newest first.
int kesl_rpc_channel_interface::register_packet_handler(kesl_rpc_channel_packet_handler_base* handler) {
  if (!handler || !handler->service_name()) {
    kesl_rpc_detail::report("Error in kesl_rpc_channel_interface::register_packet_handler(), null service name?",
                            KESL_SANITY);
    return 0;
  }
  for (const auto& existing : packet_handlers_) {
    if (word_equals(existing->service_name(), handler->service_name())) {
      report_with_name("Error in kesl_rpc_channel_interface::register_packet_handler(), duplicate service name '",
                       existing->service_name(), "'.", KESL_SANITY);
      return 0;
    }
  }
  packet_handlers_.emplace_front(handler);
  return 1;
}

int kesl_rpc_channel_interface::register_transaction_handler(kesl_rpc_channel_transaction_handler_base* handler) {
  if (!handler || !handler->service_name()) {
    kesl_rpc_detail::report(
        "Error in kesl_rpc_channel_interface::register_transaction_handler(), null service name?", KESL_SANITY);
    return 0;
  }
  for (const auto& existing : transaction_handlers_) {
    if (word_equals(existing->service_name(), handler->service_name())) {
      report_with_name(
          "Error in kesl_rpc_channel_interface::register_transaction_handler(), duplicate service name '",
          existing->service_name(), "'.", KESL_SANITY);
      return 0;
    }
  }
  transaction_handlers_.emplace_front(handler);
  return 1;
}

// Refuses messages over max_block_size before allocating, and sets the outputs only on success, so
// the caller's data and size stay untouched on failure.
bool kesl_rpc_channel_interface::serialize(const char* who, const char* service_name,
                                           const google::protobuf::MessageLite& message,
                                           std::unique_ptr<unsigned char[]>* data, std::size_t* size) {
  std::size_t length = message.ByteSizeLong();
  if (length > max_block_size) {
    string_buffer text;
    text.set_quiet(true);
    text.append("Error in kesl_rpc_channel_interface::").append(who).append(", service '").append(service_name);
    text.append("', proto frame size ").append_int(static_cast<long long>(length)).append(" is too large.");
    kesl_rpc_detail::report(text.c_str(), KESL_SANITY);
    return false;
  }
  // Never a zero-length allocation: the block's buffer is valid even when empty.
  auto buffer = std::make_unique<unsigned char[]>(length > 0 ? length : 1);
  if (!message.SerializeToArray(buffer.get(), static_cast<int>(length))) {
    string_buffer text;
    text.set_quiet(true);
    text.append("Error in kesl_rpc_channel_interface::").append(who).append(", service '").append(service_name);
    text.append("', proto serialize failed?");
    kesl_rpc_detail::report(text.c_str(), KESL_SANITY);
    return false;
  }
  *data = std::move(buffer);
  *size = length;
  return true;
}

void kesl_rpc_channel_interface::queue(std::unique_ptr<frame_info> info, std::unique_ptr<unsigned char[]> data,
                                       std::size_t size) {
  outgoing_.push_back(outgoing_block{std::move(info), std::move(data), size});
}

// Returns 1 once the block is queued; it reaches the peer only when the layer below takes it. A
// null service name is sent as an empty one.
int kesl_rpc_channel_interface::tx_send_packet(const char* service_name,
                                               const google::protobuf::MessageLite& message) {
  if (disabled_) {
    report_with_name("Warning in kesl_rpc_channel_interface::tx_send_packet(), service '", service_name,
                     "', interface is disabled.", KESL_SOFTFAIL);
    return 0;
  }
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  if (!serialize("tx_send_packet()", service_name, message, &data, &size)) return 0;
  auto info = std::make_unique<frame_info>();
  info->set_proto_name(message.GetTypeName());
  info->set_rpc_service_name(service_name ? service_name : "");
  info->set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
  queue(std::move(info), std::move(data), size);
  return 1;
}

int kesl_rpc_channel_interface::tx_own_and_send_transaction(kesl_rpc_channel_transaction_private_base* transaction) {
  // Ownership is taken at once: every early return deletes the transaction here, and only a queued
  // transaction lives on in pending_.
  std::unique_ptr<kesl_rpc_channel_transaction_private_base> owned(transaction);
  if (!owned) return 0;
  const char* name = owned->service_name();
  if (disabled_) {
    report_with_name("Warning in kesl_rpc_channel_interface::tx_own_and_send_transaction(), service '", name,
                     "', interface is disabled.", KESL_SOFTFAIL);
    return 0;
  }
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  if (!serialize("tx_own_and_send_transaction()", name, owned->request_message(), &data, &size)) return 0;
  // The id is drawn only after serialization succeeds, so a failed send uses no id;
  // handle_transaction_response matches the response by this id.
  owned->transaction_id_ = ++transaction_id_counter;
  auto info = std::make_unique<frame_info>();
  info->set_proto_name(owned->request_message().GetTypeName());
  info->set_rpc_service_name(name ? name : "");
  info->set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST);
  info->set_transaction_id(owned->transaction_id_);
  info->set_transaction_timeout_ms(owned->timeout_ms());
  queue(std::move(info), std::move(data), size);
  pending_.push_front(std::move(owned));
  return 1;
}

// Hands out blocks in queue order; a null output pointer drops that part of the block.
int kesl_rpc_channel_interface::take_outgoing_block(std::unique_ptr<frame_info>* out_info,
                                                    std::unique_ptr<unsigned char[]>* out_data,
                                                    std::size_t* out_size) {
  if (outgoing_.empty()) return 0;
  outgoing_block& block = outgoing_.front();
  if (out_info) *out_info = std::move(block.info);
  if (out_data) *out_data = std::move(block.data);
  if (out_size) *out_size = block.size;
  outgoing_.pop_front();
  return 1;
}

int kesl_rpc_channel_interface::rx_store_block(const frame_info& info, const unsigned char* data,
                                               std::size_t size) {
  switch (info.message_type()) {
    case kesl_rpc::RPC_MESSAGE_TYPE_PACKET:
      return handle_received_packet(info, data, size);
    case kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST:
      return handle_received_transaction(info, data, size);
    case kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_RESPONSE:
    case kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_ERROR_RESPONSE:
      return handle_transaction_response(info, data, size);
    default:
      library_code_notify("Error in kesl_rpc_channel_interface::rx_store_block(), got bogus message type?", KESL_PERR,
                          KESL_MOD_RPC_CHANNEL_INTERFACE);
      // An unknown message type is reported but counted as handled (1), unlike an unknown service
      // name, which returns 0.
      return 1;
  }
}

namespace {

// The handler registered under `name`. Registered names are unique as words
// (letter case and anything after the first word aside), so at most one
// matches, whatever the order they are tried in: the exact spelling, which
// senders use, is the cheaper test and is tried first, and the handler found
// moves to the front, so that a stream of one kind of packet finds it at
// once.
template <typename Handlers>
typename Handlers::value_type::pointer find_handler(Handlers& handlers, const char* name) {
  for (auto at = handlers.begin(); at != handlers.end(); ++at) {
    const char* registered = (*at)->service_name();
    // Handlers without a name never match.
    if (!registered || std::strcmp(registered, name) != 0) continue;
    // splice relinks the node in place, so the handler object and the pointer returned to the
    // caller are unchanged.
    if (at != handlers.begin()) handlers.splice(handlers.begin(), handlers, at);
    return handlers.front().get();
  }
  for (const auto& handler : handlers) {
    if (word_equals(handler->service_name(), name)) return handler.get();
  }
  return nullptr;
}

}  // namespace

int kesl_rpc_channel_interface::handle_received_packet(const frame_info& info, const unsigned char* data,
                                                       std::size_t size) {
  const char* name = info.rpc_service_name().c_str();
  if (kesl_rpc_channel_packet_handler_base* handler = find_handler(packet_handlers_, name)) {
    handler->handle(this, info, data, size);
    return 1;
  }
  // Packets expect no answer, so an unknown name is only reported.
  report_with_name("Warning in kesl_rpc_channel_interface::handle_received_packet(), unknown packet service name '",
                   name, "'.", KESL_PWARN);
  return 0;
}

int kesl_rpc_channel_interface::handle_received_transaction(const frame_info& info, const unsigned char* data,
                                                            std::size_t size) {
  const char* name = info.rpc_service_name().c_str();
  if (kesl_rpc_channel_transaction_handler_base* handler = find_handler(transaction_handlers_, name)) {
    handler->handle(this, info, data, size);
    return 1;
  }
  report_with_name(
      "Warning in kesl_rpc_channel_interface::handle_received_transaction(), unknown transaction service name '",
      name, "'.", KESL_PWARN);
  // Answering with an error ends the sender's transaction now instead of at its timeout.
  send_transaction_failure_response(info, kesl_rpc::RPC_FAILURE_TYPE_UNKNOWN_SERVICE_NAME,
                                    "Unknown transaction service name");
  return 0;
}

int kesl_rpc_channel_interface::handle_transaction_response(const frame_info& info, const unsigned char* data,
                                                            std::size_t size) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if ((*it)->transaction_id() == info.transaction_id()) {
      // The transaction leaves pending_ before its callback runs, so the callback can queue new
      // transactions without disturbing this loop; the transaction is destroyed when this scope
      // ends.
      std::unique_ptr<kesl_rpc_channel_transaction_private_base> transaction = std::move(*it);
      pending_.erase(it);
      transaction->response_received(info, data, size);
      return 1;
    }
  }
  // A response whose id has no pending transaction, such as one that arrives after tick_second
  // expired it, is reported and dropped.
  string_buffer text;
  text.append_format(
      "Error in kesl_rpc_channel_interface::handle_transaction_response(), pending transaction id %d not found, "
      "possibly timed out.",
      static_cast<int>(info.transaction_id()));
  library_code_notify(text.c_str(), KESL_PWARN, KESL_MOD_RPC_CHANNEL_INTERFACE);
  return 0;
}

// A response block carries the request's transaction id but no service name; the id alone routes
// it back to the waiting transaction.
int kesl_rpc_channel_interface::send_transaction_response(const frame_info& request_info,
                                                          const google::protobuf::MessageLite& response) {
  std::size_t length = response.ByteSizeLong();
  if (length > max_block_size) {
    string_buffer text;
    text.append_format(
        "Error in kesl_rpc_channel_interface::send_transaction_response(), proto frame size %d is too large.",
        static_cast<int>(length));
    kesl_rpc_detail::report(text.c_str(), KESL_SANITY);
    // The requester still gets an answer: an oversized response becomes an error response that
    // carries the report text.
    return send_transaction_failure_response(request_info, kesl_rpc::RPC_FAILURE_TYPE_RESPONSE_TOO_LARGE,
                                             text.c_str());
  }
  auto data = std::make_unique<unsigned char[]>(length > 0 ? length : 1);
  if (!response.SerializeToArray(data.get(), static_cast<int>(length))) {
    const char* text = "Error in kesl_rpc_channel_interface::send_transaction_response(), proto serialize failed?";
    kesl_rpc_detail::report(text, KESL_SANITY);
    return send_transaction_failure_response(request_info, kesl_rpc::RPC_FAILURE_TYPE_UNKNOWN, text);
  }
  auto info = std::make_unique<frame_info>();
  info->set_proto_name(response.GetTypeName());
  info->set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_RESPONSE);
  info->set_transaction_id(request_info.transaction_id());
  queue(std::move(info), std::move(data), length);
  return 1;
}

int kesl_rpc_channel_interface::send_transaction_failure_response(const frame_info& request_info, int failure_code,
                                                                  const char* failure_text) {
  // A failure code of 0 would read as success, as the failure_code() != 0 test in
  // update_my_latency shows, so it is replaced by RPC_FAILURE_TYPE_UNKNOWN.
  if (failure_code == 0) {
    kesl_rpc_detail::report(
        "Error in kesl_rpc_channel_interface::send_transaction_failure_response(), no failure code set.",
        KESL_SANITY);
    failure_code = kesl_rpc::RPC_FAILURE_TYPE_UNKNOWN;
    if (!failure_text) failure_text = "(caller did not specify an error code)";
  }
  auto info = std::make_unique<frame_info>();
  info->set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_ERROR_RESPONSE);
  info->set_transaction_id(request_info.transaction_id());
  info->set_failure_type(static_cast<kesl_rpc::rpc_failure_type>(failure_code));
  if (failure_text) info->set_failure_message(failure_text);
  // The error travels in the frame_info alone; the block is empty, but as in serialize its buffer
  // is never zero-length.
  queue(std::move(info), std::make_unique<unsigned char[]>(1), 0);
  return 1;
}

// Counts each pending transaction down by one second; a transaction with a negative timeout is
// never counted down. With 2500 ms remaining it goes 2500, 1500, 500, and expires on the third
// tick, because 500 is not above 1000.
void kesl_rpc_channel_interface::tick_second() {
  std::vector<std::unique_ptr<kesl_rpc_channel_transaction_private_base>> expired;
  for (auto it = pending_.begin(); it != pending_.end();) {
    kesl_rpc_channel_transaction_private_base& transaction = **it;
    if (transaction.timeout_ms() < 0) {
      ++it;
    } else if (transaction.remaining_ms_ > 1000) {
      transaction.remaining_ms_ -= 1000;
      ++it;
    } else {
      expired.push_back(std::move(*it));
      it = pending_.erase(it);
    }
  }
  // Expiry callbacks run only after the loop, so they can queue new transactions into pending_
  // without invalidating its iterators.
  for (auto& transaction : expired) transaction->expired(this);
  expired.clear();

  if (--keepalive_countdown_ > 0) return;
  int r = random_(21);
  // The random draw varies the interval to the next keepalive: r = 0 gives 2670 / 100 = 26 ticks
  // and r = 20 gives 3270 / 100 = 32.
  keepalive_countdown_ = ((1335 + 15 * r) * 2) / 100;
  if (keepalive_countdown_ < 1) keepalive_countdown_ = 1;
  send_keepalive();
}

void kesl_rpc_channel_interface::send_keepalive() {
  // The send time is stored on the interface, not on the transaction, and update_my_latency
  // measures the round trip from it.
  keepalive_send_time_ = kesl_clock_ms();
  auto* ping = new ping_transaction(keepalive_service, &update_my_latency, this);
  // The ping carries this side's latency, and the peer's handler answers with its own.
  ping->request()->set_latency_ms(my_latency_);
  tx_own_and_send_transaction(ping);
}

void kesl_rpc_channel_interface::update_my_latency(ping_transaction* transaction, void* argument) {
  auto* self = static_cast<kesl_rpc_channel_interface*>(argument);
  // A failed ping leaves every latency unchanged and is reported through the status callback with
  // 1 as its second argument.
  if (transaction->failure_code() != 0) {
    string_buffer text;
    text.set_quiet(true);
    text.append("rpc interface keepalive failed, code ").append_int(transaction->failure_code()).append(" '");
    text.append(transaction->failure_text()).append("'.");
    library_code_notify(text.c_str(), KESL_INFO, KESL_MOD_SERVER_RPC_SOCKET);
    if (self->status_callback_)
      self->status_callback_(self->status_argument_, 1, self->my_latency_, self->my_average_, self->peer_latency_,
                             self->peer_average_);
    return;
  }
  int reported = transaction->response().latency_ms();
  // The peer's figure is smoothed before peer_latency_ is overwritten, because smoothed checks the
  // previous latest sample to spot the first one.
  self->peer_average_ = smoothed(reported, self->peer_latency_, self->peer_average_);
  self->peer_latency_ = reported;

  int64_t elapsed = kesl_clock_ms() - self->keepalive_send_time_;
  // An elapsed time that is zero, negative or beyond max_plausible_latency_ms is reported and not
  // used, so one bad sample does not skew the average.
  if (elapsed <= 0 || elapsed > max_plausible_latency_ms) {
    string_buffer text;
    text.append_format("kesl_rpc_channel_interface::update_my_latency() - bogus rpc keepalive latency of %d ms",
                       static_cast<int>(elapsed < INT32_MIN ? INT32_MIN : elapsed > INT32_MAX ? INT32_MAX : elapsed));
    library_code_notify(text.c_str(), KESL_PWARN, KESL_MOD_SERVER_RPC_SOCKET);
  } else {
    self->my_average_ = smoothed(static_cast<int>(elapsed), self->my_latency_, self->my_average_);
    self->my_latency_ = static_cast<int>(elapsed);
  }
  if (self->status_callback_)
    self->status_callback_(self->status_argument_, 0, self->my_latency_, self->my_average_, self->peer_latency_,
                           self->peer_average_);
}

// pending_ is moved into a local list before any callback runs, so a callback that tries to send
// finds the interface already disabled and pending_ empty. Receiving, and answering the peer's
// transactions, are not blocked.
void kesl_rpc_channel_interface::disable() {
  disabled_ = true;
  std::list<std::unique_ptr<kesl_rpc_channel_transaction_private_base>> expiring;
  expiring.swap(pending_);
  for (auto& transaction : expiring) transaction->expired(this);
}

bool kesl_rpc_channel_interface::get_latency(int* my_latency, int* my_average, int* peer_latency,
                                             int* peer_average) const {
  if (my_latency) *my_latency = my_latency_;
  if (my_average) *my_average = my_average_;
  if (peer_latency) *peer_latency = peer_latency_;
  if (peer_average) *peer_average = peer_average_;
  // Returns true once this side's latency or its average is non-zero, which happens after a round
  // trip has been measured.
  return my_latency_ != 0 || my_average_ != 0;
}
