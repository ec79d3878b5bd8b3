// fuzz-libs: vellmoor_session
// The game text stream of any bytes, fed whole and in blocks of a size taken
// from the first byte. Oracles: both feeds give the same text, tags, telnet
// switches and bells (text joined across flushes); no flush is longer than
// the text buffer; tag names and data stay within their limits, data is
// terminated and free of carriage returns; nothing shown or handed over is
// longer than what came in.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/log.h"
#include "session/telnet_protocol_parser.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

class checking_sink : public kesl_tagged_text_sink {
 public:
  std::vector<std::string> events;
  std::size_t output_bytes = 0;

  void show_game_text(const char* data, std::size_t length) override {
    check(length > 0 && length <= static_cast<std::size_t>(telnet_protocol_parser::text_buffer));
    output_bytes += length;
    if (!events.empty() && events.back()[0] == 'T')
      events.back().append(data, length);
    else
      events.push_back("T" + std::string(data, length));
  }
  void set_hidden_input(bool on) override { events.push_back(on ? "H1" : "H0"); }
  void alert_sound() override { events.push_back("B"); }
  void process_tagged_data(const char* tag, const char* data, std::size_t length) override {
    check(std::strlen(tag) <= static_cast<std::size_t>(telnet_protocol_parser::name_max));
    check(length <= static_cast<std::size_t>(telnet_protocol_parser::data_max));
    check(data[length] == '\0');
    check(std::memchr(data, '\r', length) == nullptr);
    output_bytes += length;
    events.push_back("G" + std::string(tag) + '\x01' + std::string(data, length));
  }
  void clear_text_received_flags() override {}
  void refresh_displays_with_new_text() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    kesl_log_open("/dev/null");
    kesl_set_debug_level(3);  // every warning path runs, with the server's bytes as its data
    return true;
  }();
  (void)quiet;
  if (size < 1) return 0;
  const size_t block = 1 + data[0] % 97;
  const char* text = reinterpret_cast<const char*>(data + 1);
  size -= 1;

  checking_sink whole_sink;
  telnet_protocol_parser whole(&whole_sink);
  whole.process_tagged_rx_text(text, size);
  check(whole_sink.output_bytes <= size);

  checking_sink pieces_sink;
  telnet_protocol_parser pieces(&pieces_sink);
  for (size_t at = 0; at < size; at += block) pieces.process_tagged_rx_text(text + at, size - at < block ? size - at : block);
  check(pieces_sink.events == whole_sink.events);
  check(pieces.current_state() == whole.current_state());

  pieces.reset();
  check(pieces.current_state() == telnet_protocol_parser::text);
  return 0;
}
