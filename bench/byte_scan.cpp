// bench-libs: vellmoor_core
//
// Finding the end of plain-text runs of a given length, as the ANSI parser
// does (it stops at control bytes, ESC and high bytes): a 256 KiB block of
// printable text with an ESC after every run, scanned from stop to stop. Both
// scans are measured, the 16-byte vector one (where the machine has SSE2) and
// the 64-bit word one other machines use; short runs show the cost of
// starting a scan and of its tail. Runs of one length make every branch
// predictable, which flatters a byte-by-byte tail; game text is irregular,
// so runs of random lengths (1 to 2N - 1 bytes, N on average) are measured
// too.
//
// byte_scan/vectors/N/0   runs of N bytes: MB per second, time per run.
// byte_scan/vectors/N/1   runs of N bytes on average, lengths at random.
// byte_scan/words/N/...

#include "core/byte_scan.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using namespace kesl_byte_scan;

constexpr stop_table ansi_run_ends = [] {
  stop_table t{};
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = c != '\t' && (c < 28 || c > 126);
  return t;
}();

constexpr auto may_end_ansi_run = [](auto chunk) { return below(chunk, 28) | above(chunk, 126); };

std::string runs_of(std::size_t length, bool irregular) {
  std::string text;
  const std::string letters = "the quick brown fox jumps over the lazy dog, 0123456789 ";
  std::mt19937 random(23);
  while (text.size() < 262144) {
    const std::size_t n = irregular ? 1 + random() % (2 * length - 1) : length;
    for (std::size_t i = 0; i < n; ++i) text += letters[(text.size() + i) % letters.size()];
    text += '\x1b';
  }
  return text;
}

template <typename Scan>
void scan_runs(benchmark::State& state, Scan scan) {
  const std::string text = runs_of(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  const char* const end = text.data() + text.size();
  std::size_t runs = 0;
  for (auto _ : state) {
    for (const char* at = text.data(); at < end; ++runs) {
      at = scan(at, end, ansi_run_ends, may_end_ansi_run) + 1;
      benchmark::DoNotOptimize(at);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["s/run"] = benchmark::Counter(static_cast<double>(runs),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void run_lengths(benchmark::internal::Benchmark* b) {
  for (int irregular : {0, 1}) {
    for (int length : {3, 7, 12, 20, 56, 1000}) b->Args({length, irregular});
  }
}

#if defined(__SSE2__)
void byte_scan_vectors(benchmark::State& state) {
  scan_runs(state, [](auto... args) { return detail::find_stop_by_vectors(args...); });
}
BENCHMARK(byte_scan_vectors)->Name("byte_scan/vectors")->Apply(run_lengths);
#endif

void byte_scan_words(benchmark::State& state) {
  scan_runs(state, [](auto... args) { return detail::find_stop_by_words(args...); });
}
BENCHMARK(byte_scan_words)->Name("byte_scan/words")->Apply(run_lengths);

}  // namespace
