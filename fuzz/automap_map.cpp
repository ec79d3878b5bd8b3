// fuzz-libs: vellmoor_widgets
// Map text of any bytes, parsed and drawn once. Oracles: parsing is
// repeatable; every link value comes from one byte (-64..191), corner codes
// keep six bits; the first byte is the slide letter; the picture has the
// size of its cell size and drawing stays inside it (ASan).
#include <cstddef>
#include <cstdint>

#include "widgets/automap_map.h"
#include "widgets/automap_picture.h"
#include "widgets/automap_terrain.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

const kesl_automap_terrain_table& terrain() {
  static const kesl_automap_terrain_table table = [] {
    kesl_automap_terrain_table t;
    t.set({0x5C5C5C, 0x2E8B57, 0x1E90FF, 0x8B5A2B}, {0, 0, 0, 0}, {0, 0x101010, 0, 0}, {0, 0, 0xFFFFFF, 0});
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kesl_automap_parsed parsed = kesl_parse_automap(data, size);
  const kesl_automap_parsed again = kesl_parse_automap(data, size);
  check(parsed.grid.cells == again.grid.cells && parsed.effect_kind == again.effect_kind);
  check(parsed.slide_letter == (size > 0 ? data[0] : 0));
  for (int y = 0; y < kesl_automap_grid_cells; ++y)
    for (int x = 0; x < kesl_automap_grid_cells; ++x) {
      const auto& cell = parsed.grid.cells[y][x];
      for (int v : cell) check(v >= -64 && v <= 191);
      if (x % 2 == 0 && y % 2 == 0) check(cell[0] >= 0 && cell[0] < 64 && cell[1] >= 0 && cell[1] < 64);
    }
  // Cell sizes 5 to 19 from the last byte keep a run fast.
  const int cell_size = 5 + (size > 0 ? data[size - 1] % 15 : 0);
  kesl_bitmap picture;
  kesl_draw_automap_picture(picture, parsed.grid, terrain(), cell_size, true);
  check(picture.GetWidth() == kesl_automap_bitmap_side(cell_size) && picture.GetHeight() == picture.GetWidth());
  return 0;
}
