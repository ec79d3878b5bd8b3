// fuzz-libs: vellmoor_updater vellmoor_rpc vellmoor_core
//
// The HTTP processor fed by a hostile peer, in both roles. Input layout:
//   byte 0        bit 0: client role (a GET was queued first) or server role;
//                 bit 1: answer every request with a chunked response
//   byte 1        piece size for delivery (1-256), so splits vary
//   the rest      the peer's bytes; the connection closes after them
//
// Checked: process_input never claims more bytes than it was given, keeps
// failing once failed, and a counted body never delivers past its length.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/log.h"
#include "updater/http_processor.h"

namespace {

struct watch {
  int64_t delivered = 0;
  int sent = 0;
};

bool on_headers(kesl_http_data_processor_oline*, void* user) {
  static_cast<watch*>(user)->delivered = 0;
  return true;
}

bool on_data(kesl_http_data_processor_oline* processor, void* user, const char*, int length) {
  auto* w = static_cast<watch*>(user);
  if (length <= 0) __builtin_trap();
  w->delivered += length;
  if (!processor->chunked() && processor->content_length() >= 0 && w->delivered > processor->content_length())
    __builtin_trap();
  return true;
}

int on_tx(kesl_http_data_processor_oline*, void* user, char* buffer, int max, bool* end) {
  auto* w = static_cast<watch*>(user);
  if (max > kesl_http_data_processor_oline::max_tx_piece) __builtin_trap();
  const int n = max < 100 ? max : 100;
  for (int i = 0; i < n; ++i) buffer[i] = 'b';
  w->sent += n;
  *end = w->sent >= 300;
  return n;
}

void drain(kesl_http_data_processor_oline& processor) {
  char out[512];
  for (int guard = 0; guard < 1000 && processor.get_output(out, sizeof out) > 0; ++guard) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kesl_set_debug_level(0);
  if (size < 2) return 0;
  const bool client = data[0] & 1;
  const bool chunked_answers = data[0] & 2;
  const std::size_t piece = static_cast<std::size_t>(data[1]) + 1;
  const char* stream = reinterpret_cast<const char*>(data + 2);
  const std::size_t length = size - 2;

  watch w;
  kesl_http_data_processor_oline::callbacks handlers;
  handlers.message_received = on_headers;
  handlers.content_data_received = on_data;
  handlers.content_body_get_tx_data = on_tx;
  kesl_http_data_processor_oline processor(handlers, &w);
  if (client && !processor.start_http_GET("fuzz.example", "/a b")) __builtin_trap();
  drain(processor);

  bool failed = false;
  for (std::size_t at = 0; at < length;) {
    const std::size_t count = piece < length - at ? piece : length - at;
    const int n = processor.process_input(stream + at, static_cast<int>(count));
    if (n > static_cast<int>(count) || n < -1) __builtin_trap();
    if (n < 0) {
      failed = true;
      break;
    }
    if (n == 0) break;
    at += static_cast<std::size_t>(n);
    if (!client && !processor.in_headers() && !processor.in_body() && !processor.finished() && !processor.has_output())
      processor.start_http_response(200, "OK", chunked_answers ? -1 : 50, chunked_answers);
    drain(processor);
  }
  if (failed && (processor.process_input("x", 1) != -1 || !processor.failed())) __builtin_trap();
  processor.process_connection_closed();
  return 0;
}
