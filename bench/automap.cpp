// bench-libs: vellmoor_widgets
//
// One full map frame: parsing a dense map (121 rooms with roads, paths,
// markers, doors, walls and diagonal links), drawing the map picture and
// painting the widget with the compass shown, at cell sizes 13, 9 and 7
// (target: under 2 ms at 13). Also one step of a slide with its repaint,
// and an idle animation tick. Labels are drawn from block glyphs of 7 x 14
// pixels, about the size of the 9-point interface font.

#include <benchmark/benchmark.h>

#include <string>

#include "widgets/automap_fixture.h"
#include "widgets/automap_view.h"

namespace {

class logged_in_port : public kesl_automap_port {
 public:
  int session_state() const override { return 2; }
};

std::string dense_map(char letter) {
  automap_text_builder map;
  map.letter(letter);
  unsigned r = 12345;
  auto next = [&r](unsigned n) {
    r = r * 1103515245u + 12345u;
    return (r >> 16) % n;
  };
  for (int y = 1; y < 23; y += 2)
    for (int x = 1; x < 23; x += 2) {
      static constexpr int markers[] = {0, 0, 1, 2, 4, 8, 0x10, 0x20};
      const int flags = (x + y) % 4 == 0 ? 2 : ((x * y) % 3 == 0 ? 4 : 0);
      map.room(x, y, static_cast<int>(next(4)), 1 + static_cast<int>(next(60)),
               flags | (next(6) == 0 ? 8 : 0), markers[next(8)]);
    }
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 23; ++x) {
      if ((x + y) % 2 == 1) {
        static constexpr int links[] = {1, 1, 1, 2, 3, 4};
        map.link(x, y, links[next(6)]);
      } else if (x % 2 == 0 && y % 2 == 0) {
        static constexpr int diagonals[] = {4, 4, 1, 2, 3};
        map.corner(x, y, diagonals[next(5)], diagonals[next(5)]);
      }
    }
  return map.text();
}

struct bench_setup {
  bench_setup() {
    kesl_bitmap block(7, 14);
    block.Clear({255, 255, 255});
    for (int c = kesl_glyph_table::first_printable; c <= kesl_glyph_table::last_printable; ++c)
      glyphs.set_glyph(c, block);
    kesl_automap_terrain().set({0x6E6E6E, 0x3C8C3C, 0x2850C8, 0x8B5A2B}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
  }
  kesl_glyph_table glyphs;
  logged_in_port port;
};

bench_setup& setup() {
  static bench_setup s;
  return s;
}

void BM_full_map_frame(benchmark::State& state) {
  const int cell_size = static_cast<int>(state.range(0));
  const std::string text = dense_map('-');
  kesl_automap_view view(&setup().port, cell_size);
  view.set_exits(0x1 | 0x4 | 0x10 | 0x100);
  view.set_pointer_inside(true);
  view.pointer_moved(view.widget_size() / 2, 10);
  kesl_bitmap widget;
  for (auto _ : state) {
    view.display_socket_data(text.data(), text.size());
    view.paint(widget, setup().glyphs);
    benchmark::DoNotOptimize(widget.pixels());
  }
  state.counters["cell_size"] = cell_size;
  state.counters["widget_px"] = view.widget_size();
  state.counters["map_bytes"] = static_cast<double>(text.size());
  state.counters["rooms"] = 121;
  state.SetLabel("parse + map picture + widget with compass");
}
BENCHMARK(BM_full_map_frame)->Arg(13)->Arg(9)->Arg(7)->Unit(benchmark::kMillisecond);

// A step of a running slide and its repaint: the picture is only blitted.
void BM_slide_step(benchmark::State& state) {
  const int cell_size = static_cast<int>(state.range(0));
  const std::string text = dense_map('A');
  kesl_automap_view view(&setup().port, cell_size);
  kesl_bitmap widget;
  const auto rnd = [](int) { return 2; };
  view.display_socket_data(text.data(), text.size());
  view.paint(widget, setup().glyphs);
  for (auto _ : state) {
    if (!view.animating()) view.wall_bump(0);  // keeps the picture moving
    view.tick(rnd);
    view.paint(widget, setup().glyphs);
    benchmark::DoNotOptimize(widget.pixels());
  }
  state.counters["cell_size"] = cell_size;
  state.SetLabel("tick + blit + player mark");
}
BENCHMARK(BM_slide_step)->Arg(13)->Arg(9)->Unit(benchmark::kMicrosecond);

// The 20 ms timer when nothing moves.
void BM_idle_tick(benchmark::State& state) {
  const std::string text = dense_map('-');
  kesl_automap_view view(&setup().port, 9);
  view.display_socket_data(text.data(), text.size());
  const auto rnd = [](int) { return 2; };
  while (view.animating()) view.tick(rnd);
  for (auto _ : state) benchmark::DoNotOptimize(view.tick(rnd));
  state.SetLabel("no animation running");
}
BENCHMARK(BM_idle_tick);

}  // namespace
