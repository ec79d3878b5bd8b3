// The procedural background pictures of the main window. Every row of a
// picture restarts the private pattern generator from a seed derived from the
// row, so a picture depends only on its size and colours, and any part of it
// can be repainted identically.

#include "widgets/pattern_generator.h"
#include "widgets/themes.h"

namespace {

constexpr int maze_cell = 5;
constexpr int bubble_cell = 16;
const kesl_color black{0, 0, 0};

// Short walls from each grid point in one of four directions.
void paint_maze_walls(kesl_bitmap& bitmap, bool two_colors, const kesl_color& a,
                      const kesl_color& b) {
  kesl_pattern_generator& generator = kesl_background_pattern_generator();
  for (int y = 0; y < bitmap.GetHeight(); y += maze_cell) {
    generator.reseed(static_cast<uint32_t>(y));
    for (int x = 0; x < bitmap.GetWidth(); x += maze_cell) {
      const uint32_t v = generator.step();
      const kesl_color& color = (!two_colors || (v & 0x1C) != 0) ? b : a;
      switch (v & 3) {
        case 0: bitmap.DrawLine(x, y, x + maze_cell, y, color); break;
        case 1: bitmap.DrawLine(x, y, x, y + maze_cell, color); break;
        case 2: bitmap.DrawLine(x, y, x - maze_cell, y, color); break;
        default: bitmap.DrawLine(x, y, x, y - maze_cell, color); break;
      }
    }
  }
}

// One diagonal across every cell.
void paint_maze_diagonals(kesl_bitmap& bitmap, const kesl_color& a, const kesl_color& b) {
  kesl_pattern_generator& generator = kesl_background_pattern_generator();
  for (int y = 0; y < bitmap.GetHeight(); y += maze_cell) {
    generator.reseed(static_cast<uint32_t>(y));
    for (int x = 0; x < bitmap.GetWidth(); x += maze_cell) {
      const uint32_t v = generator.step();
      const kesl_color& color = (v & 2) ? b : a;
      if (v & 1)
        bitmap.DrawLine(x, y, x + maze_cell - 1, y + maze_cell - 1, color);
      else
        bitmap.DrawLine(x + maze_cell - 1, y, x, y + maze_cell - 1, color);
    }
  }
}

// Four layers of rings; later layers lie over earlier ones.
void paint_bubbles(kesl_bitmap& bitmap, const kesl_color& a, const kesl_color& b,
                   const kesl_color& c) {
  kesl_pattern_generator& generator = kesl_background_pattern_generator();
  const kesl_color* layer_colors[4] = {&c, &c, &b, &a};
  for (int layer = 0; layer < 4; ++layer) {
    uint32_t row_seed = 1097233u + 137u * static_cast<uint32_t>(layer);
    for (int y = 0; y < bitmap.GetHeight(); y += bubble_cell) {
      generator.reseed(row_seed);
      row_seed += 128144u + 16u * static_cast<uint32_t>(layer);
      for (int x = -bubble_cell; x < bitmap.GetWidth(); x += bubble_cell) {
        const uint32_t va = generator.step();
        const uint32_t vb = generator.step();
        const uint32_t vc = generator.step();
        const int radius = static_cast<int>((vc >> 2) & 3) + 2;
        const int cx = static_cast<int>(va & 15) + x;
        const int cy = static_cast<int>(vb & 15) + y;
        bitmap.DrawFilledCircle(cx, cy, radius, *layer_colors[layer]);
        bitmap.DrawFilledCircle(cx, cy, radius - 1, black);
      }
    }
  }
}

}  // namespace

void kesl_paint_background_style(kesl_bitmap& bitmap, int style, const kesl_color& a,
                                 const kesl_color& b, const kesl_color& c) {
  if (style == KESL_BG_SOLID) {
    bitmap.Clear(c);
    return;
  }
  bitmap.Clear(black);
  switch (style) {
    case KESL_BG_MAZE1: paint_maze_walls(bitmap, false, a, b); break;
    case KESL_BG_MAZE2: paint_maze_walls(bitmap, true, a, b); break;
    case KESL_BG_BUBBLES: paint_bubbles(bitmap, a, b, c); break;
    case KESL_BG_MAZE3: paint_maze_diagonals(bitmap, a, b); break;
    default: break;  // none, or a style this client does not know
  }
}
