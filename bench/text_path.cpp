// bench-libs: vellmoor_session vellmoor_display
//
// The whole path of game text inside the client, from framed bytes as a
// socket read would hand them over to stored scrollback lines: proto framer
// (with its line framer), channel interface, the "text_block" packet service,
// the dispatch, the tagged-text parser, the ANSI display and the text model.
//
// The stream is a stretch of play repeated: prompts, rooms, fights and
// channel chatter, coloured with ANSI codes, with tagged data between the
// lines (experience, group status, map, a bare tag, a literal ";;") and the
// server's text packets cut at arbitrary points, so tags straddle packets.
//
// text_path_stream   every framed byte of the stream, in socket reads of
//                    262,144 bytes: lines per second and MB per second.
// text_path_read_pass one socket read of 262,144 framed bytes handled whole
//                    (every complete packet in it dispatched): time per pass.
// Every 200,000 lines the display is cleared (untimed) so memory stays flat.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/play_text.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "display/ansi_model_text.h"
#include "display/text_model.h"
#include "kesl_rpc/channel_interface.h"
#include "kesl_rpc/proto_framer.h"
#include "session/dispatch.h"
#include "session/dispatch_services.h"
#include "session/session_ports.h"

namespace {

constexpr int char_width = 8;
constexpr int line_height = 14;
constexpr std::size_t read_size = 262144;

// The main window as far as game text goes: its main display is an ANSI
// display over a bare text model.
class model_display : public kesl_session_text_display {
 public:
  explicit model_display(kesl_ansi_model_text& ansi) : ansi_(ansi) {}
  void xdisplay_ansi_text(const char* data, std::size_t length) override { ansi_.xdisplay_ansi_text(data, length); }
  void xdisplay_tilde_text(const char* data, std::size_t length) override { ansi_.xdisplay_tilde_text(data, length); }
  void display_text(const char* text) override { ansi_.display_text(text); }
  void reset_attributes() override { ansi_.reset_attributes(); }
  void clear_all() override { ansi_.clear_all(); }

 private:
  kesl_ansi_model_text& ansi_;
};

class main_display_only : public kesl_text_displays_port {
 public:
  explicit main_display_only(kesl_session_text_display& main) : main_(main) {}
  kesl_session_text_display* main_display() override { return &main_; }

 private:
  kesl_session_text_display& main_;
};

// Counts the tagged data that reached the group and the automap.
struct tag_counter : kesl_group_view_port, kesl_automap_view_port {
  int tags = 0;
  void parse(const char*, std::size_t) override { ++tags; }
  void parse_map(const char*, std::size_t) override { ++tags; }
};

// The window's side as the dispatch reaches it: the main display, the group
// and the automap.
struct text_owner {
  explicit text_owner(kesl_session_text_display& main) : displays(main) {
    ports.displays = &displays;
    ports.group = &counter;
    ports.automap = &counter;
  }
  main_display_only displays;
  tag_counter counter;
  kesl_session_ports ports;
};

struct framed_stream {
  std::string bytes;        // framed, as read from the socket
  std::size_t lines = 0;    // line feeds in the game text
  std::size_t text_bytes = 0;
};

std::string play_text(std::size_t* lines) {
  const std::string tags =
      ";sxpp;1200 450 3 0 17 99 2 8;expp;"
      ";sgroup;1 Bob 100 90 80\n2 Ann 55 100 70;egroup;"
      ";smap;..#..\n.#@#.\n..#..;emap;"
      ";tcombat;";
  std::string out;
  for (int round = 0; round < 20; ++round) {
    *lines += append_play_round(out, tags);
    out += "Gossip;; someone says \x1b[35mhello\x1b[0m\n";
    ++*lines;
  }
  return out;
}

// The stream as the server frames it: text packets of 700 to 2,000 bytes.
const framed_stream& stream() {
  static const framed_stream s = [] {
    framed_stream out;
    std::string text;
    for (int copy = 0; copy < 40; ++copy) text += play_text(&out.lines);
    out.text_bytes = text.size();

    kesl_rpc_channel_interface server;
    kesl_proto_framer framer;
    std::size_t at = 0, step = 0;
    while (at < text.size()) {
      const std::size_t n = std::min<std::size_t>(700 + (step++ * 331) % 1300, text.size() - at);
      kesl_client_rpc::text_block block;
      block.set_text(text.substr(at, n));
      at += n;
      server.tx_send_packet("text_block", block);
      std::unique_ptr<kesl_rpc_frame_info> info;
      std::unique_ptr<unsigned char[]> data;
      std::size_t size = 0;
      while (server.take_outgoing_block(&info, &data, &size)) framer.tx_send_block(*info, data.get(), size);
      char buffer[65536];
      int got = 0;
      while ((got = framer.tx_get_framed_bytes(buffer, sizeof buffer)) > 0) out.bytes.append(buffer, got);
    }
    return out;
  }();
  return s;
}

void setup_model(kesl_text_model& model) {
  int widths[256] = {};
  for (int c = 32; c <= 126; ++c) widths[c] = char_width;
  model.set_font_metrics(widths, line_height);
  model.set_frame_enabled(false);
  model.set_scrollbar(false, 0);
  model.set_client_size(100 * char_width + 1, 40 * line_height);
}

// The client's receiving side, wired as in the running program.
struct client_side {
  kesl_text_model model;
  std::unique_ptr<kesl_ansi_model_text> ansi;
  std::unique_ptr<model_display> display;
  std::unique_ptr<text_owner> owner;
  kesl_client_system_config system;
  std::unique_ptr<TesselConfig> config;
  std::unique_ptr<kesl_session_dispatch> dispatch;
  kesl_rpc_channel_interface channel;
  kesl_proto_framer framer;

  client_side() {
    setup_model(model);
    ansi = std::make_unique<kesl_ansi_model_text>(model);
    display = std::make_unique<model_display>(*ansi);
    owner = std::make_unique<text_owner>(*display);
    config = std::make_unique<TesselConfig>(system);
    dispatch = std::make_unique<kesl_session_dispatch>(owner->ports, *config, system);
    kesl_register_game_services(channel, *dispatch);
  }

  // One socket read: store the bytes, dispatch every complete block.
  void read(const char* data, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
      const int took = framer.rx_store_framed_bytes(data + at, static_cast<int>(size - at));
      at += static_cast<std::size_t>(took > 0 ? took : 0);
      std::unique_ptr<kesl_rpc_frame_info> info;
      std::unique_ptr<unsigned char[]> block;
      std::size_t block_size = 0;
      bool any = false;
      while (framer.rx_take_block(&info, &block, &block_size)) {
        channel.rx_store_block(*info, block.get(), block_size);
        any = true;
      }
      if (took <= 0 && !any) break;  // a framing failure: nothing more will be taken
    }
  }
};

void text_path_stream(benchmark::State& state) {
  const framed_stream& s = stream();
  client_side client;
  std::size_t lines = 0, bytes = 0, since_clear = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < s.bytes.size(); at += read_size)
      client.read(s.bytes.data() + at, std::min(read_size, s.bytes.size() - at));
    lines += s.lines;
    bytes += s.bytes.size();
    since_clear += s.lines;
    if (since_clear >= 200000) {
      state.PauseTiming();
      client.ansi->clear_all();
      since_clear = 0;
      state.ResumeTiming();
    }
  }
  if (client.framer.get_failure_reason()) state.SkipWithError(client.framer.get_failure_reason());
  if (client.owner->counter.tags == 0) state.SkipWithError("no tagged data reached the window");
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
  state.counters["lines"] = static_cast<double>(lines);
  state.SetLabel(std::to_string(s.bytes.size()) + " framed bytes (" + std::to_string(s.text_bytes) +
                 " of game text, " + std::to_string(s.lines) + " lines) per pass, 262,144-byte reads");
}
BENCHMARK(text_path_stream)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void text_path_read_pass(benchmark::State& state) {
  const framed_stream& s = stream();
  client_side client;
  // Start on a frame boundary: the first read of the stream.
  const std::size_t size = std::min(read_size, s.bytes.size());
  // One untimed read to learn how many scrollback lines a read stores.
  const std::size_t lines_before = client.model.source_line_count();
  client.read(s.bytes.data(), size);
  const std::size_t lines_in_read = client.model.source_line_count() - lines_before;
  client.framer.reset();
  std::size_t since_clear = 0;
  for (auto _ : state) {
    client.read(s.bytes.data(), size);
    state.PauseTiming();
    // The next read starts fresh, as if the same bytes arrived on a new connection.
    client.framer.reset();
    if ((since_clear += lines_in_read) >= 200000) {
      client.ansi->clear_all();
      since_clear = 0;
    }
    state.ResumeTiming();
  }
  if (client.framer.get_failure_reason()) state.SkipWithError(client.framer.get_failure_reason());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["lines/read"] = static_cast<double>(lines_in_read);
  state.SetLabel("one read of " + std::to_string(size) + " framed bytes");
}
BENCHMARK(text_path_read_pass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
