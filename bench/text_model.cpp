// bench-libs: vellmoor_display
//
// The scrollback under a flood: appending 1,000,000 lines of 80 characters,
// each in 1 to 8 colour runs, to a text model that wraps at 100 columns, and
// rewrapping 100,000 and 1,000,000 stored lines after a width change.
// Reports lines per second, stored bytes per line (the model's own count,
// split into text, colour runs, line records, continuation rows and unused
// room, and the heap growth seen by malloc) and the time of one rewrap.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "core/block_pool.h"
#include "display/text_model.h"
#include "widgets/color.h"

namespace {

constexpr int char_width = 8;
constexpr int line_height = 14;
constexpr int line_length = 80;

struct run {
  std::string text;
  kesl_color color;
};
using line_runs = std::vector<run>;

// 4,096 different lines: words of random letters and blanks, cut into 1 to 8
// runs of random colours; the last run carries the line feed.
const std::vector<line_runs>& sample_lines() {
  static const std::vector<line_runs> lines = [] {
    std::mt19937 random(1234);
    std::vector<line_runs> out;
    for (int i = 0; i < 4096; ++i) {
      std::string text;
      while (text.size() < line_length) {
        text += (random() % 6 == 0) ? ' ' : static_cast<char>('a' + random() % 26);
      }
      text.resize(line_length);
      const int runs = 1 + static_cast<int>(random() % 8);
      line_runs line;
      size_t at = 0;
      for (int r = 0; r < runs; ++r) {
        const size_t end = r + 1 == runs ? text.size() : at + text.size() / runs;
        line.push_back({text.substr(at, end - at),
                        kesl_color(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                                   static_cast<int>(random() % 256))});
        at = end;
      }
      line.back().text += '\n';
      out.push_back(std::move(line));
    }
    return out;
  }();
  return lines;
}

void setup(kesl_text_model& model, int columns) {
  int widths[256] = {};
  for (int c = 32; c <= 126; ++c) widths[c] = char_width;
  model.set_font_metrics(widths, line_height);
  model.set_frame_enabled(false);
  model.set_scrollbar(false, 0);
  model.set_client_size(columns * char_width + 1, 50 * line_height);
}

void append_lines(kesl_text_model& model, size_t count) {
  const std::vector<line_runs>& lines = sample_lines();
  for (size_t i = 0; i < count; ++i) {
    for (const run& r : lines[i & 4095]) {
      model.set_text_colors(r.color, {0, 0, 0});
      model.append_text(r.text.c_str(), r.text.size());
    }
  }
}

// The heap and the block pool's regions, where the model's text and records lie.
size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd + kesl_block_pool::shared().counts().mapped_bytes();
}

void append_flood(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  sample_lines();
  double bytes_per_line = 0, heap_per_line = 0, wall_seconds = 0;
  kesl_text_model::memory_split split;
  size_t rows = 0;
  for (auto _ : state) {
    const size_t heap_before = heap_in_use();
    const auto started = std::chrono::steady_clock::now();
    auto* model = new kesl_text_model;
    setup(*model, 100);
    append_lines(*model, count);
    state.PauseTiming();
    wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    bytes_per_line = static_cast<double>(model->memory_bytes()) / static_cast<double>(count);
    split = model->memory_parts();
    // Run records recycle through a process-wide pool, so only the first
    // model's heap growth shows everything it holds.
    if (heap_per_line == 0) {
      heap_per_line = static_cast<double>(heap_in_use() - heap_before) / static_cast<double>(count);
    }
    rows = model->row_count();
    delete model;
    state.ResumeTiming();
  }
  // Per CPU second, and per second of wall clock (which counts time lost to
  // other processes on a shared machine).
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines_per_wall_s"] =
      static_cast<double>(count) * static_cast<double>(state.iterations()) / wall_seconds;
  state.counters["model_bytes_per_line"] = bytes_per_line;
  state.counters["heap_bytes_per_line"] = heap_per_line;
  const auto per_line = [&](size_t bytes) { return static_cast<double>(bytes) / static_cast<double>(count); };
  state.counters["text_per_line"] = per_line(split.text);
  state.counters["runs_per_line"] = per_line(split.runs);
  state.counters["records_per_line"] = per_line(split.line_records);
  state.counters["wrapped_rows_per_line"] = per_line(split.wrapped_rows);
  state.counters["unused_per_line"] = per_line(split.unused);
  state.counters["rows"] = static_cast<double>(rows);
  state.SetLabel(std::to_string(count) + " lines of 80 characters in 1-8 colour runs, wrap at 100 columns");
}
BENCHMARK(append_flood)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

void rewrap_after_width_change(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  kesl_text_model model;
  setup(model, 100);
  append_lines(model, count);
  bool narrow = false;
  for (auto _ : state) {
    narrow = !narrow;
    // The width change itself rewraps.
    model.set_client_size((narrow ? 60 : 100) * char_width + 1, 50 * line_height);
    benchmark::DoNotOptimize(model.row_count());
  }
  state.counters["rows_after"] = static_cast<double>(model.row_count());
  state.SetLabel(std::to_string(count) + " lines of 80 characters rewrapped between 100 and 60 columns");
}
BENCHMARK(rewrap_after_width_change)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
