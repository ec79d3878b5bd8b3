// bench-libs: vellmoor_speech
//
// What speech adds to a flood: 1,000,000 coloured lines of 80 characters
// handed to the speech feed, flushed every 1,000 lines (one main-loop pass of
// a heavy flood) into a recording port. Reports the cost per line; the flood
// target of 100,000 lines/s leaves 10 us a line, so speech may take 500 ns of
// it (5 %).

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "speech/recording_speech_port.h"
#include "speech/speech_feed.h"

namespace {

const std::vector<std::string>& sample_lines() {
  static const std::vector<std::string> lines = [] {
    std::mt19937 random(7);
    std::vector<std::string> out;
    for (int i = 0; i < 4096; ++i) {
      std::string line;
      while (line.size() < 80) {
        line += "\x1b[0m\x1b[3" + std::to_string(1 + random() % 7) + "m";
        for (int k = 0; k < 10; ++k) line += (random() % 6 == 0) ? ' ' : static_cast<char>('a' + random() % 26);
      }
      out.push_back(std::move(line));
    }
    return out;
  }();
  return lines;
}

void speak_a_flood(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::vector<std::string>& lines = sample_lines();
  kesl_recording_speech_port port;
  port.start();
  kesl_speech_feed feed(port);
  feed.set_enabled(true);
  feed.set_reader_mode(true);
  for (auto _ : state) {
    port.clear();
    for (size_t i = 0; i < count; ++i) {
      feed.add_line(lines[i & 4095], kesl_speech_source::ansi);
      if (i % 1000 == 999) feed.flush();
    }
    feed.flush();
    benchmark::DoNotOptimize(port.spoken().size());
  }
  // Seconds per line (shown with an SI prefix: "85n" is 85 ns).
  state.counters["s_per_line"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::to_string(count) + " coloured lines of 80 characters, flushed every 1,000, reader mode");
}
BENCHMARK(speak_a_flood)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
