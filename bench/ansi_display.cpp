// bench-libs: vellmoor_display
//
// Game text through the ANSI parser into the scrollback: a realistic coloured
// stream (prompts, room descriptions, exits, combat spam) of about 60 bytes a
// line, fed in blocks of about 1,400 bytes as the network would hand them
// over, parsed with xdisplay_ansi_text and shown with display_text in a text
// model that wraps at 100 columns. Reports lines and megabytes per second.
// Every 200,000 lines the display is cleared (untimed) so memory stays flat.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/play_text.h"
#include "display/ansi_model_text.h"
#include "display/text_model.h"

namespace {

constexpr int char_width = 8;
constexpr int line_height = 14;

struct sample {
  std::string text;
  size_t lines = 0;
};

// One stretch of play, repeated: a prompt, a room, then a fight.
const sample& sample_stream() {
  static const sample s = [] {
    sample out;
    for (int round = 0; round < 20; ++round) out.lines += append_play_round(out.text);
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

void ansi_stream_into_text_model(benchmark::State& state) {
  const sample& s = sample_stream();
  constexpr size_t block = 1400;
  kesl_text_model model;
  setup_model(model);
  kesl_ansi_model_text display(model);
  size_t lines = 0, bytes = 0, since_clear = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < s.text.size(); at += block) {
      const size_t n = std::min(block, s.text.size() - at);
      display.xdisplay_ansi_text(s.text.data() + at, n);
    }
    lines += s.lines;
    bytes += s.text.size();
    since_clear += s.lines;
    if (since_clear >= 200000) {
      state.PauseTiming();
      display.clear_all();
      since_clear = 0;
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
  state.counters["lines"] = static_cast<double>(lines);
  state.SetLabel(std::to_string(s.text.size()) + " bytes, " + std::to_string(s.lines) +
                 " lines per pass, 1400-byte blocks");
}
BENCHMARK(ansi_stream_into_text_model)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
