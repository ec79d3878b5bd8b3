// bench-libs: vellmoor_app vellmoor_widgets
//
// Rebuilding the main window's background for a 2,560 x 1,440 client area in
// each background style. The window keeps a bitmap rounded up to multiples of
// 256 (2,560 x 1,536 here): "refill" paints that bitmap again (a theme
// change), "new bitmap" allocates it first (the window grew). The target is
// one main-loop tick, 20 ms, per rebuild.

#include <benchmark/benchmark.h>

#include "app/window_background.h"
#include "widgets/themes.h"

namespace {

constexpr int client_width = 2560;
constexpr int client_height = 1440;

const char* style_name(int style) {
  switch (style) {
    case KESL_BG_NONE: return "none";
    case KESL_BG_SOLID: return "solid";
    case KESL_BG_MAZE1: return "maze1";
    case KESL_BG_MAZE2: return "maze2";
    case KESL_BG_MAZE3: return "maze3";
    case KESL_BG_BUBBLES: return "bubbles";
  }
  return "?";
}

void rebuild(benchmark::State& state, bool allocate) {
  const int style = static_cast<int>(state.range(0));
  const kesl_background_theme* theme = kesl_find_background_theme(KESL_THEME_RED);
  kesl_background_plan plan = kesl_plan_background({}, client_width, client_height, KESL_THEME_RED, style);
  kesl_bitmap kept(plan.width, plan.height);
  for (auto _ : state) {
    if (allocate) {
      kesl_bitmap fresh(plan.width, plan.height);
      kesl_paint_background_style(fresh, style, theme->a, theme->b, theme->c);
      benchmark::DoNotOptimize(fresh.pixels());
    } else {
      kesl_paint_background_style(kept, style, theme->a, theme->b, theme->c);
      benchmark::DoNotOptimize(kept.pixels());
    }
  }
  state.SetLabel(std::string(style_name(style)) + ", " + std::to_string(plan.width) + " x " +
                 std::to_string(plan.height) + " pixels");
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * plan.width *
                                                      plan.height / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void refill(benchmark::State& state) { rebuild(state, false); }
void new_bitmap(benchmark::State& state) { rebuild(state, true); }

void styles(benchmark::internal::Benchmark* b) {
  for (int style : {KESL_BG_NONE, KESL_BG_SOLID, KESL_BG_MAZE1, KESL_BG_MAZE2, KESL_BG_MAZE3, KESL_BG_BUBBLES})
    b->Arg(style);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(refill)->Apply(styles);
BENCHMARK(new_bitmap)->Apply(styles);

BENCHMARK_MAIN();
