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
    const std::string prompt =
        "\x1b[32m<\x1b[1m412\x1b[0m\x1b[32m/450hp \x1b[1m98\x1b[0m\x1b[32m/120m \x1b[1m233\x1b[0m\x1b[32mmv>\x1b[0m \n";
    const std::vector<std::string> room = {
        "\x1b[1;36mThe Old Market Square\x1b[0m\n",
        "Stalls of faded canvas crowd the square, their keepers calling out prices\n",
        "for bread, lamp oil and cheap charms. A fountain, long dry, stands in the\n",
        "middle, its basin full of leaves and the odd copper coin tossed for luck.\n",
        "\x1b[32m[Exits: north east south west]\x1b[0m\n",
        "\x1b[33mA rusty dagger lies here.\x1b[0m\n",
        "\x1b[1;31mA goblin scout glares at you, clutching a notched blade.\x1b[0m\n",
    };
    const std::vector<std::string> fight = {
        "\x1b[1;33mYour slash \x1b[1;31mMAULS\x1b[1;33m the goblin scout!\x1b[0m\n",
        "\x1b[31mThe goblin scout's stab grazes you.\x1b[0m\n",
        "\x1b[33mYour pierce hits the goblin scout.\x1b[0m\n",
        "\x1b[31mThe goblin scout's stab misses you.\x1b[0m\n",
        "The goblin scout is \x1b[33mslightly wounded\x1b[0m and looks nervous.\n",
    };
    sample out;
    for (int round = 0; round < 20; ++round) {
      out.text += prompt;
      ++out.lines;
      for (const std::string& line : room) {
        out.text += line;
        ++out.lines;
      }
      for (int hit = 0; hit < 6; ++hit) {
        for (const std::string& line : fight) {
          out.text += line;
          ++out.lines;
        }
      }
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
