// bench-libs: vellmoor_widgets
//
// One repaint of the status display at 1,000 x 42 pixels with the points,
// experience and enemy rows all shown, drawn with a glyph table of 7 x 14
// pixel characters (about the interface font's size). "ordinary" has
// maxima of a few hundred points; "hostile maxima" has every maximum at
// 2,147,483,647, where a walk over every multiple of 100 would take 21
// million steps per bar; the target for it is under 0.5 ms per repaint.

#include <benchmark/benchmark.h>

#include <climits>

#include "widgets/status_layout.h"
#include "widgets/status_painter.h"
#include "widgets/synthetic_font.h"  // tests/widgets/

namespace {

constexpr int width = 1000;
constexpr int height = 42;

void render(benchmark::State& state, const kesl_status_display_values& values) {
  static const kesl_glyph_table font = synthetic_font(7, 14);
  kesl_status_display_picture picture;
  picture.values = &values;
  picture.parts = {true, true, true};
  picture.layout = kesl_layout_status_display(
      width, height, picture.parts,
      [](const char* text) { return kesl_bitmap::MeasureText(font, text).width; }, 14);
  kesl_bitmap bitmap(width, height);
  for (auto _ : state) {
    kesl_paint_status_display(bitmap, font, picture);
    benchmark::DoNotOptimize(bitmap.pixels());
  }
  state.SetLabel("1000 x 42 pixels, three rows of bars shown");
  state.counters["repaints/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void status_display_ordinary(benchmark::State& state) {
  kesl_status_display_values values;
  values.hp = 312;
  values.max_hp = 480;
  values.mana = 95;
  values.max_mana = 220;
  values.move = 140;
  values.max_move = 150;
  values.enemy_name = "a training dummy";
  values.enemy_hp_percent = 64;
  kesl_parse_experience("725 300 120", values.exp);
  render(state, values);
}

void status_display_hostile_maxima(benchmark::State& state) {
  kesl_status_display_values values;
  values.hp = INT_MAX / 2;
  values.max_hp = INT_MAX;
  values.mana = INT_MAX / 3;
  values.max_mana = INT_MAX;
  values.move = INT_MAX - 1;
  values.max_move = INT_MAX;
  values.enemy_name = "a training dummy";
  values.enemy_hp_percent = INT_MAX;
  kesl_parse_experience("2147483647 2147483647 1000 999 500 250 100 1", values.exp);
  render(state, values);
}

}  // namespace

BENCHMARK(status_display_ordinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(status_display_hostile_maxima)->Unit(benchmark::kMicrosecond);
