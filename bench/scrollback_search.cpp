// bench-libs: vellmoor_display
//
// Searching the scrollback: 1,000,000 stored lines of 80 characters in a text
// model, searched without regard to case for a word that occurs once, in the
// first line, starting from the newest line (as the find line does), so every
// line is looked at. Target: at most 50 ms per search.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "display/scrollback_search.h"
#include "display/source_lines.h"
#include "display/text_model.h"

namespace {

constexpr int line_length = 80;
constexpr size_t line_count = 1000000;

void setup(kesl_text_model& model) {
  int widths[256] = {};
  for (int c = 32; c <= 126; ++c) widths[c] = 8;
  model.set_font_metrics(widths, 14);
  model.set_frame_enabled(false);
  model.set_scrollbar(false, 0);
  model.set_client_size(100 * 8 + 1, 50 * 14);
}

// Random lower-case words and blanks; the first line holds "Dragonstone".
const kesl_text_model& filled_model() {
  static kesl_text_model* model = [] {
    auto* m = new kesl_text_model;
    setup(*m);
    std::mt19937 random(99);
    std::string first = "The Dragonstone lies here.";
    first.resize(line_length, ' ');
    first += '\n';
    m->append_text(first.c_str(), first.size());
    std::string line;
    for (size_t i = 1; i < line_count; ++i) {
      line.clear();
      while (line.size() < line_length) line += (random() % 6 == 0) ? ' ' : static_cast<char>('a' + random() % 26);
      line.resize(line_length);
      line += '\n';
      m->append_text(line.c_str(), line.size());
    }
    return m;
  }();
  return *model;
}

void search_for_the_oldest_line(benchmark::State& state) {
  const kesl_text_model& model = filled_model();
  kesl_text_model_lines lines(model);
  kesl_scrollback_search search(lines);
  size_t found_line = 0;
  for (auto _ : state) {
    search.start("dragonstone");
    const auto hit = search.previous();
    found_line = hit ? hit->line : 0xffffffff;
    benchmark::DoNotOptimize(found_line);
  }
  if (found_line != 0) state.SkipWithError("the word was not found in the first line");
  state.counters["lines"] = static_cast<double>(lines.line_count());
  state.counters["found_in_line"] = static_cast<double>(found_line);
  state.SetLabel(std::to_string(line_count) +
                 " lines of 80 characters, any case, from the newest line back to a single match at the top");
}
BENCHMARK(search_for_the_oldest_line)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
