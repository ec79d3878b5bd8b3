/*
 * Runs the one-line protocol negotiation on a connection's byte stream, then passes bytes straight
 * to the proto framer. A client has its REQUEST line built by reset, writes it from tx_get_bytes,
 * and waits in rx_store_bytes for the reply line, which process_reply_line turns into data mode or
 * a failure. A server gathers the request line, process_request_line prepares an ACK or a NACK,
 * and tx_get_bytes writes it and moves on to data mode or to failure. A failure reason joins this
 * layer's message with the framer's, and a failed or refused channel takes no more bytes.
 */
#include "kesl_rpc/channel_base.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/words.h"

namespace {

// The channel base reports under the proto framer's module code, as it always has.
constexpr int module_code = KESL_MOD_RPC_PROTO_FRAMER;

// Words end at a space, tab, line feed or the string's end; a carriage return counts as part of a
// word.
bool is_word_end(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n'; }

// The word starting at `text`, as written.
std::string word_at(const char* text) {
  // Copies the word as the client spelled it, so the ACK echoes the request's own text rather than
  // protocol_name.
  std::size_t length = 0;
  while (!is_word_end(text[length])) ++length;
  return std::string(text, length);
}

}  // namespace

kesl_rpc_channel_base::kesl_rpc_channel_base(int role) { reset(role); }

kesl_rpc_channel_base::~kesl_rpc_channel_base() {
  request_line_.clear();
  reply_line_.clear();
  failure_reason_.clear();
  has_failure_reason_ = false;
  state_ = state_destroyed;
}

// Clears the framer, the partial line and any reason, so a reset channel starts negotiation
// afresh; only the client builds its line in advance, since the server's reply depends on the
// request.
void kesl_rpc_channel_base::reset(int role) {
  proto_framer_.reset();
  line_buffer_.clear();
  request_line_.clear();
  reply_line_.clear();
  failure_reason_.clear();
  has_failure_reason_ = false;
  role_ = role;
  if (role == role_client) {
    request_line_ = std::string("REQUEST ") + protocol_name;
    state_ = state_request_unsent;
  } else if (role == role_server) {
    state_ = state_awaiting_request;
  } else {
    library_code_notifyf(KESL_SANITY, module_code,
                         "kesl_rpc_channel_base created with bogus server/client flag.");
    // A failed channel always carries a reason, so its owner closes it.
    fail("bogus server/client flag");
  }
}

// When the framer has already failed, its reason is appended: "bad ack" with framer reason "y"
// gives "bad ack - y". A null message then keeps whatever was set before, and get_failure_reason
// falls back to the framer's reason.
void kesl_rpc_channel_base::set_failure_reason(const char* message) {
  const char* lower = proto_framer_.get_failure_reason();
  if (lower != nullptr) {
    if (message == nullptr) return;
    failure_reason_ = std::string(message) + " - " + lower;
    has_failure_reason_ = true;
    return;
  }
  if (message == nullptr) {
    library_code_notifyf(KESL_SANITY, module_code, "kesl_rpc_channel_base double null failure string?");
    state_ = state_failed;
    return;
  }
  failure_reason_ = message;
  has_failure_reason_ = true;
}

void kesl_rpc_channel_base::fail(const char* message) {
  set_failure_reason(message);
  state_ = state_failed;
}

// The reason is stored now but stays hidden until the NACK line has been written, because
// get_failure_reason returns null in state_nack_ready.
void kesl_rpc_channel_base::prepare_refusal(const char* reason, const char* text) {
  set_failure_reason(reason);
  reply_line_ = std::string("NACK ") + (text != nullptr ? text : "(null)");
  state_ = state_nack_ready;
}

// Appends bytes up to the first line feed, keeping at most max_line_length characters; bytes past
// that are dropped but still counted as taken. Returns the bytes used, including the line feed:
// for "ACK x\nrest" with count 10, the feed is at offset 5, so five characters are kept and 6 is
// returned.
int kesl_rpc_channel_base::accumulate_line(const unsigned char* bytes, int count, bool* line_complete) {
  const void* found = std::memchr(bytes, '\n', static_cast<std::size_t>(count));
  const int line_part =
      found != nullptr ? static_cast<int>(static_cast<const unsigned char*>(found) - bytes) : count;
  const int room = max_line_length - static_cast<int>(line_buffer_.size());
  if (room > 0)
    line_buffer_.append(reinterpret_cast<const char*>(bytes), line_part < room ? line_part : room);
  *line_complete = found != nullptr;
  return found != nullptr ? line_part + 1 : count;
}

int kesl_rpc_channel_base::rx_store_bytes(const void* bytes, int count) {
  if (bytes == nullptr || count <= 0) return 0;
  const unsigned char* data = static_cast<const unsigned char*>(bytes);

  switch (state_) {
    case state_request_unsent:
      // The client has not sent its request yet, so any byte from the server is out of order.
      fail("bad server protocol - got early bytes");
      return 0;

    case state_awaiting_request:
    case state_awaiting_ack: {
      const bool server = state_ == state_awaiting_request;
      bool complete = false;
      const int used = accumulate_line(data, count, &complete);
      if (!complete) {
        // A full buffer with no line feed means the peer is not sending a line at all; the server
        // still answers with a NACK, while the client simply fails.
        if (static_cast<int>(line_buffer_.size()) >= max_line_length) {
          if (server) {
            prepare_refusal("bad client protocol - got lots of trash", "bad request");
          } else {
            fail("bad server protocol - got lots of trash");
          }
        }
        return count;
      }
      // Frames that came in the same read as the line belong to the framer,
      // whatever the line says.
      int taken = used;
      // The framer gets the trailing bytes before the line is judged, so they are not lost when
      // the line changes the state; it releases them as blocks only once the channel is
      // established.
      if (used < count) taken += proto_framer_.rx_store_framed_bytes(data + used, count - used);
      if (server) {
        process_request_line();
      } else {
        process_reply_line();
      }
      return taken;
    }

    case state_established:
      return proto_framer_.rx_store_framed_bytes(data, count);

    case state_nack_ready:
    case state_failed:
    case state_destroyed:
      return 0;

    // state_ack_ready lands here too: bytes that arrive in a later read while the server's ACK is
    // still unwritten fail the channel, keeping any earlier reason.
    default:
      library_code_notifyf(KESL_SANITY, module_code,
                           "kesl_rpc_channel_base::rx_store_bytes() should never be reached.");
      state_ = state_failed;
      if (!has_failure_reason_) set_failure_reason("bad client protocol - bytes before ack was sent");
      return 0;
  }
}

void kesl_rpc_channel_base::process_request_line() {
  const std::string line = line_buffer_;
  line_buffer_.clear();
  const char* text = line.c_str();

  // Only the first word is checked for REQUEST, and the request line is kept only once that check
  // passes.
  if (!word_equals(text, "REQUEST")) {
    prepare_refusal("bad client protocol - no request found", "bad request");
    return;
  }
  request_line_ = line;
  const char* word = next_arg(text);
  if (word == nullptr) {
    prepare_refusal("bad client protocol - no request args found", "bad request args");
    return;
  }
  // Scans the offered words in order and accepts the first that matches protocol_name; "REQUEST
  // other kesl_proto_rpc_1.0" skips "other" and answers with the second word.
  while (!word_equals(word, protocol_name)) {
    word = next_arg(word);
    if (word == nullptr) {
      prepare_refusal("bad client protocol - all request types invalid or unknown", "no valid protocols");
      return;
    }
  }
  reply_line_ = "ACK " + word_at(word);
  state_ = state_ack_ready;
}

void kesl_rpc_channel_base::process_reply_line() {
  const std::string line = line_buffer_;
  line_buffer_.clear();
  const char* text = line.c_str();

  // The rest of a NACK line becomes part of the reason: "NACK bad request" fails with "server had
  // no matching protocols: bad request".
  if (word_equals(text, "NACK")) {
    std::string reason = "server had no matching protocols";
    const char* rest = next_arg(text);
    if (rest != nullptr) reason += std::string(": ") + rest;
    fail(reason.c_str());
  } else if (word_equals(text, "ACK")) {
    reply_line_ = line;
    const char* word = next_arg(text);
    if (word == nullptr) {
      fail("bad server ack - no args found");
    } else if (word_equals(word, protocol_name)) {
      state_ = state_established;
    } else {
      fail("bad server protocol - all request types invalid or unknown");
    }
  } else if (word_equals(text, "REQUEST")) {
    fail("server sent us REQUEST instead of ack, perhaps not in server mode?");
  } else {
    fail("server sent us trash instead of ack");
  }
}

// Writes the whole line plus its line feed, or nothing: a buffer one byte short yields 0 and a
// sanity report, never a partial line.
int kesl_rpc_channel_base::write_line(const std::string& line, char* buffer, int capacity, const char* what) {
  // Negotiation lines are short (requests and replies are built here, at
  // most a 5999-character protocol word), so the length fits an int.
  const int needed = static_cast<int>(line.size()) + 1;
  if (buffer == nullptr || capacity < needed) {
    library_code_notifyf(KESL_SANITY, module_code,
                         "kesl_rpc_channel_base tx buffer needs at least %d bytes for %s, only got %d.",
                         needed, what, capacity);
    return 0;
  }
  std::memcpy(buffer, line.data(), line.size());
  buffer[line.size()] = '\n';
  return needed;
}

int kesl_rpc_channel_base::tx_get_bytes(void* buffer, int capacity) {
  char* out = static_cast<char*>(buffer);
  switch (state_) {
    case state_request_unsent: {
      const int written = write_line(request_line_, out, capacity, "initial negotiation string");
      if (written == 0) {
        fail("tx buffer too small for negotiation line");
        return 0;
      }
      state_ = state_awaiting_ack;
      return written;
    }
    case state_ack_ready:
    case state_nack_ready: {
      const int written = write_line(reply_line_, out, capacity, "nack send");
      if (written == 0) {
        // A refusal already holds its reason, which is kept rather than replaced by the buffer
        // message.
        if (!has_failure_reason_) set_failure_reason("tx buffer too small for negotiation line");
        state_ = state_failed;
        return 0;
      }
      // Once the NACK is written the channel fails, and the reason stored by prepare_refusal
      // becomes visible.
      if (state_ == state_nack_ready) {
        state_ = state_failed;
        return written;
      }
      state_ = state_established;
      // Blocks queued through tx_send_block before the ACK follow it in the same buffer: with
      // capacity 4096, the 23-byte ACK line leaves 4073 bytes for the framer.
      int total = written;
      if (total < capacity && proto_framer_.tx_has_data()) {
        total += proto_framer_.tx_get_framed_bytes(out + total, capacity - total);
      }
      return total;
    }
    case state_established:
      return proto_framer_.tx_get_framed_bytes(buffer, capacity);
    default:
      return 0;
  }
}

// A pending negotiation line counts as data, so the owner keeps calling tx_get_bytes until that
// line is written.
bool kesl_rpc_channel_base::tx_has_data() const {
  switch (state_) {
    case state_request_unsent:
    case state_ack_ready:
    case state_nack_ready:
      return true;
    case state_established:
      return proto_framer_.tx_has_data();
    default:
      return false;
  }
}

int kesl_rpc_channel_base::rx_get_block_available() {
  if (state_ != state_established) return 0;
  return proto_framer_.rx_get_block_available();
}

int kesl_rpc_channel_base::rx_get_block(std::unique_ptr<frame_info>* out_info,
                                        std::unique_ptr<unsigned char[]>* out_data, std::size_t* out_size) {
  if (state_ != state_established) return 0;
  return proto_framer_.rx_take_block(out_info, out_data, out_size);
}

// No state check: blocks sent before negotiation wait in the framer until tx_get_bytes reaches
// data mode.
int kesl_rpc_channel_base::tx_send_block(const frame_info& info, const void* data, std::size_t size) {
  return proto_framer_.tx_send_block(info, data, size);
}

const char* kesl_rpc_channel_base::get_failure_reason() {
  // While a refusal waits to be written the channel must not be torn down.
  if (state_ == state_nack_ready) return nullptr;
  if (has_failure_reason_) return failure_reason_.c_str();
  return proto_framer_.get_failure_reason();
}

int kesl_rpc_channel_base::rx_get_remaining_space() const {
  // A failed channel reports no room, whatever the framer below could still take.
  if (is_failed()) return 0;
  return proto_framer_.line_framer().rx_get_remaining_space();
}
