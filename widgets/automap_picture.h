#pragma once
// Draws the map bitmap: terrain squares and the seams between them, corner
// blends, textures, diagonal links with their doors, wall stubs, roads and
// paths, markers and the marks on straight links, in that order, so later
// passes lie on top of earlier ones.

#include "widgets/automap_map.h"
#include "widgets/automap_terrain.h"
#include "widgets/bitmap.h"

// The side of the square map bitmap for a cell size.
inline int kesl_automap_bitmap_side(int cell_size) { return kesl_automap_grid_cells * cell_size + 1; }

// Makes `bitmap` the picture of the grid at cell size s (at least 5). While
// the player is not logged in it stays black.
void kesl_draw_automap_picture(kesl_bitmap& bitmap, const kesl_automap_grid& grid,
                               const kesl_automap_terrain_table& terrain, int s, bool logged_in);

// Colours the picture uses beside the terrain.
namespace kesl_automap_colors {
inline constexpr kesl_color white{255, 255, 255};
inline constexpr kesl_color black{0, 0, 0};
inline constexpr kesl_color green_door{0, 128, 0};
inline constexpr kesl_color red_door{192, 0, 0};
inline constexpr kesl_color road_dark{92, 51, 23};
inline constexpr kesl_color road_light{131, 90, 34};
}  // namespace kesl_automap_colors
