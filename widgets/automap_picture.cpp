/*
 * Paints the automap picture from a parsed grid in passes, each over the one before: room squares
 * in their terrain colour, gradient seams and 3x3 corner blends between neighbours, speckle
 * textures, diagonal bands with white edges, roads and paths, room markers, and door or wall marks
 * on straight links. picture_painter holds the bitmap, the grid, the terrain table, the cell size
 * s and one texture generator, which each random pass reseeds from room seeds before it draws.
 * Cell i covers pixels i*s + 1 to i*s + s, and its centre is i*s + s/2 + 1.
 */
#include "widgets/automap_picture.h"

#include <cmath>

#include "widgets/texture_generator.h"

namespace {

using namespace kesl_automap_colors;
// The index of the last row and column, 22.
constexpr int last_cell = kesl_automap_grid_cells - 1;

class picture_painter {
 public:
  picture_painter(kesl_bitmap& bitmap, const kesl_automap_grid& grid,
                  const kesl_automap_terrain_table& terrain, int s)
      : bm_(bitmap), grid_(grid), terrain_(terrain), s_(s), hs_(s / 2) {}

  void draw() {
    room_squares();
    seams();
    corner_blends();
    textures();
    diagonal_links();
    roads_and_paths();
    markers();
    link_marks();
  }

 private:
  // Pixel centre of a grid position.
  int centre(int i) const { return i * s_ + hs_ + 1; }
  bool room(int x, int y) const { return grid_.room(x, y); }
  int32_t value(int x, int y, int index) const { return grid_.value(x, y, index); }
  // A missing room blends as black.
  const kesl_terrain_colors& colors(int x, int y) const {
    static const kesl_terrain_colors none{};
    return room(x, y) ? terrain_.colors(value(x, y, KESL_ROOM_TERRAIN)) : none;
  }
  kesl_color main(int x, int y) const { return colors(x, y).main; }
  template <class F>
  void each_room(F f) const {
    // Visits the positions with odd x and odd y, the only ones rooms occupy, row by row from the
    // top.
    for (int y = 1; y < kesl_automap_grid_cells; y += 2)
      for (int x = 1; x < kesl_automap_grid_cells; x += 2)
        if (room(x, y)) f(x, y);
  }

  void room_squares() {
    each_room([&](int x, int y) {
      // The square is 2s pixels wide: for s = 8 and x = 1, left = 8 - 4 + 1 = 5 and the right edge
      // 20, so it covers its own cell and half of each neighbouring link.
      const int left = x * s_ - hs_ + 1, top = y * s_ - hs_ + 1;
      bm_.DrawFilledRectangle(left, top, left + 2 * s_ - 1, top + 2 * s_ - 1, main(x, y));
    });
  }

  // Where a link has a room on at least one side, a strip three pixels thick across the link's
  // centre grades from one side's colour to the other's, a missing side counting as black. Links
  // on the outer rows and columns are never blended.
  void seams() {
    for (int y = 2; y <= 20; y += 2)
      for (int x = 1; x < kesl_automap_grid_cells; x += 2) {
        if (!room(x, y - 1) && !room(x, y + 1)) continue;
        const int cx = centre(x);
        bm_.DrawYGradientRectangle(cx - s_ + 2, y * s_ + hs_, cx + s_ - 2, y * s_ + hs_ + 2,
                                   main(x, y - 1), main(x, y + 1));
      }
    for (int y = 1; y < kesl_automap_grid_cells; y += 2)
      for (int x = 2; x <= 20; x += 2) {
        if (!room(x - 1, y) && !room(x + 1, y)) continue;
        const int cy = centre(y);
        bm_.DrawXGradientRectangle(x * s_ + hs_, cy - s_ + 2, x * s_ + hs_ + 2, cy + s_ - 2,
                                   main(x - 1, y), main(x + 1, y));
      }
  }

  // Fills the 3x3 pixels at a corner's centre by stepping between the four diagonal rooms'
  // colours: each side moves a quarter of the way from north to south per row, and each row a
  // quarter from left to right per column, with integer division truncating. Example for one
  // channel with nw = 0, ne = 100, sw = 0, se = 100: both steps are 0, and each row gives 25, 50,
  // 75.
  void corner_blends() {
    for (int y = 2; y <= 20; y += 2)
      for (int x = 2; x <= 20; x += 2) {
        if (!room(x - 1, y - 1) && !room(x + 1, y - 1) && !room(x - 1, y + 1) && !room(x + 1, y + 1))
          continue;
        const kesl_color nw = main(x - 1, y - 1), ne = main(x + 1, y - 1);
        const kesl_color sw = main(x - 1, y + 1), se = main(x + 1, y + 1);
        int out[3][3][3];  // [row][column][channel]
        const int32_t kesl_color::*channels[3] = {&kesl_color::r, &kesl_color::g, &kesl_color::b};
        for (int ch = 0; ch < 3; ++ch) {
          const int nwv = nw.*channels[ch], nev = ne.*channels[ch];
          const int swv = sw.*channels[ch], sev = se.*channels[ch];
          const int left_step = (swv - nwv) / 4, right_step = (sev - nev) / 4;
          int left = nwv + left_step, right = nev + right_step;
          for (int row = 0; row < 3; ++row) {
            const int step = (right - left) / 4;
            int v = left + step;
            for (int col = 0; col < 3; ++col) {
              out[row][col][ch] = v & 0xFF;
              v += step;
            }
            left += left_step;
            right += right_step;
          }
        }
        const int cx = centre(x), cy = centre(y);
        for (int row = 0; row < 3; ++row)
          for (int col = 0; col < 3; ++col)
            bm_.SetPixel(cx - 1 + col, cy - 1 + row,
                         {out[row][col][0], out[row][col][1], out[row][col][2]});
      }
  }

  // Scatters span*span/32 pixels of the light colour, then as many of the shade colour, inside
  // each room square one pixel in from its edge; for s = 8, span = 13 and n = 169 / 32 = 5. A
  // random value r in 0..32767 maps to an offset of r*span/32768, that is 0..span-1.
  void textures() {
    const int span = 2 * s_ - 3;
    const int n = span * span / 32;
    each_room([&](int x, int y) {
      const kesl_terrain_colors& c = colors(x, y);
      const int left = x * s_ - hs_ + 2, top = y * s_ - hs_ + 2;
      // Reseeding from the room's own seed gives each room its own pattern, whatever was drawn
      // before it.
      random_.seed(static_cast<uint32_t>(value(x, y, KESL_ROOM_SEED)));
      for (const kesl_color* colour : {&c.light, &c.shade})
        for (int i = 0; i < n; ++i) {
          const int r1 = random_.next();
          const int r2 = random_.next();
          bm_.SetPixel(left + r1 * span / 32768, top + r2 * span / 32768, *colour);
        }
    });
  }

  // A link code of a straight link next to a corner; 0 outside the grid.
  int32_t link(int x, int y) const { return value(x, y, 0); }

  // Visits every corner, border ones included, where rooms outside the grid read as absent.
  void diagonal_links() {
    for (int y = 0; y < kesl_automap_grid_cells; y += 2)
      for (int x = 0; x < kesl_automap_grid_cells; x += 2) diagonal_corner(x, y);
  }

  // Draws a band for each diagonal that is not walled and has a room at either end. Each half of a
  // band is drawn only when the room on that side is missing or both straight links bounding that
  // side exist; a drawn half gets white edge lines and a triangle of lines grading between the two
  // end rooms' colours. A door mark crosses the band only when both halves are drawn. With no
  // band, white walls carry the straight links into the corner.
  void diagonal_corner(int x, int y) {
    const int code1 = value(x, y, KESL_CORNER_NW_SE), code2 = value(x, y, KESL_CORNER_NE_SW);
    const int cx = centre(x), cy = centre(y), hs = hs_;
    const bool nw = room(x - 1, y - 1), ne = room(x + 1, y - 1);
    const bool sw = room(x - 1, y + 1), se = room(x + 1, y + 1);
    // Any non-zero link code, a wall included, counts as a link here.
    const bool above = link(x, y - 1) != 0, below = link(x, y + 1) != 0;
    const bool left = link(x - 1, y) != 0, right = link(x + 1, y) != 0;
    bool first_drawn = false, second_drawn = false;

    if (code1 != KESL_LINK_WALL && (nw || se)) {
      const kesl_color from = main(x - 1, y - 1), to = main(x + 1, y + 1);
      const bool ne_side = !ne || (above && right);
      const bool sw_side = !sw || (left && below);
      if (ne_side) {
        white_lines({{cx, cy - hs, cx + hs, cy}, {cx + 1, cy - hs, cx + hs, cy - 1},
                     {cx + 2, cy - hs, cx + hs, cy - 2}, {cx + 2, cy - hs - 1, cx + hs + 1, cy - 2}});
        // For hs = 4 the first line runs from (cx-1, cy-4) to (cx+4, cy+1) and the last from
        // (cx-1, cy-1) to (cx+1, cy+1), filling the north-east half.
        for (int r = cy - hs; r <= cy - 1; ++r)
          bm_.DrawGradientLine(cx - 1, r, cx + hs - (r - cy + hs), cy + 1, from, to);
      }
      if (sw_side) {
        white_lines({{cx - hs, cy, cx, cy + hs}, {cx - hs, cy + 1, cx - 1, cy + hs},
                     {cx - hs, cy + 2, cx - 2, cy + hs}, {cx - hs - 1, cy + 2, cx - 2, cy + hs + 1}});
        for (int c = cx - hs; c <= cx - 1; ++c)
          bm_.DrawGradientLine(c, cy - 1, cx + 1, cy + hs - (c - cx + hs), from, to);
      }
      first_drawn = true;
      if (ne_side && sw_side && door(code1)) {
        // q sets the door's half-length: for s = 8 the mark is two lines, (cx+1, cy-1) to (cx-1,
        // cy+1) and (cx+2, cy-1) to (cx-1, cy+2).
        const int q = s_ / 4;
        bm_.DrawLine(cx + q - 1, cy - q + 1, cx - q + 1, cy + q - 1, door_color(code1));
        bm_.DrawLine(cx + q, cy - q + 1, cx - q + 1, cy + q, door_color(code1));
      }
    }
    if (code2 != KESL_LINK_WALL && (ne || sw)) {
      const kesl_color from = main(x - 1, y + 1), to = main(x + 1, y - 1);
      const bool nw_side = !nw || (above && left);
      const bool se_side = !se || (below && right);
      if (nw_side) {
        white_lines({{cx - hs, cy, cx, cy - hs}, {cx - hs, cy - 1, cx - 1, cy - hs},
                     {cx - hs, cy - 2, cx - 2, cy - hs}, {cx - hs - 1, cy - 2, cx - 2, cy - hs - 1}});
        for (int c = cx - hs; c <= cx - 1; ++c)
          bm_.DrawGradientLine(c, cy + 1, cx + 1, cy - hs + (c - cx + hs), from, to);
      }
      if (se_side) {
        white_lines({{cx, cy + hs, cx + hs, cy}, {cx + 1, cy + hs, cx + hs, cy + 1},
                     {cx + 2, cy + hs, cx + hs, cy + 2}, {cx + 2, cy + hs + 1, cx + hs + 1, cy + 2}});
        for (int c = cx + hs; c >= cx + 1; --c)
          bm_.DrawGradientLine(cx - 1, cy - hs + (c - cx + hs), c, cy - 1, from, to);
      }
      second_drawn = true;
      if (nw_side && se_side && door(code2)) {
        const int q = s_ / 4;
        bm_.DrawLine(cx - q + 1, cy - q + 1, cx + q - 1, cy + q - 1, door_color(code2));
        bm_.DrawLine(cx - q + 1, cy - q, cx + q, cy + q - 1, door_color(code2));
      }
    }
    if (first_drawn || second_drawn) return;
    // No band: short white walls join the corner to the straight links.
    if (y > 0 && above) {
      bm_.DrawLine(cx - 1, cy - hs, cx - 1, cy, white);
      bm_.DrawLine(cx + 1, cy - hs, cx + 1, cy, white);
      bm_.DrawLine(cx, cy - hs - 1, cx, cy + 1, white);
    }
    if (y < last_cell && below) {
      bm_.DrawLine(cx - 1, cy, cx - 1, cy + hs, white);
      bm_.DrawLine(cx + 1, cy, cx + 1, cy + hs, white);
      bm_.DrawLine(cx, cy - 1, cx, cy + hs + 1, white);
    }
    if (x > 0 && left) {
      bm_.DrawLine(cx - hs, cy - 1, cx, cy - 1, white);
      bm_.DrawLine(cx - hs, cy + 1, cx, cy + 1, white);
      bm_.DrawLine(cx - hs - 1, cy, cx + 1, cy, white);
    }
    if (x < last_cell && right) {
      bm_.DrawLine(cx, cy - 1, cx + hs, cy - 1, white);
      bm_.DrawLine(cx, cy + 1, cx + hs, cy + 1, white);
      bm_.DrawLine(cx - 1, cy, cx + hs + 1, cy, white);
    }
  }

  // Only codes 2 and 3 are doors; a wall or any other code draws no door.
  static bool door(int code) { return code == KESL_LINK_GREEN_DOOR || code == KESL_LINK_RED_DOOR; }
  static kesl_color door_color(int code) { return code == KESL_LINK_GREEN_DOOR ? green_door : red_door; }

  struct line {
    int x1, y1, x2, y2;
  };
  void white_lines(std::initializer_list<line> lines) {
    for (const line& l : lines) bm_.DrawLine(l.x1, l.y1, l.x2, l.y2, white);
  }

  // --- roads and paths ---

  // Whether the room takes part in roads (flag 2) or paths (flag 4).
  bool on_way(int x, int y) const { return room(x, y) && (value(x, y, KESL_ROOM_FLAGS) & 6) != 0; }
  // Called only after on_way has confirmed the room exists.
  bool road_room(int x, int y) const { return (value(x, y, KESL_ROOM_FLAGS) & 2) != 0; }
  uint32_t seed_of(int x, int y) const { return static_cast<uint32_t>(value(x, y, KESL_ROOM_SEED)); }

  // The sideways wander of a straight road or path.
  struct wander {
    // n runs 0..6: offset 0 for n 0..1, 1 for 2..4, 2 for 5..6. A value below 4 lowers n, 12 or
    // more raises it, and 4..11 leave it. Example from 3: values 2 then 1 give n 2 then 0, since a
    // step down onto 1 goes on to 0; offsets 1 then 0.
    int n = 3;
    int offset() const { return n < 2 ? 0 : (n < 5 ? 1 : 2); }
    void step(int v) {
      if (v < 4 && n > 0) {
        n = n == 5 ? 3 : n - 1;
        if (n == 1) n = 0;
      } else if (v >= 12 && n < 6) {
        n = n == 1 ? 3 : n + 1;
        if (n == 5) n = 6;
      }
    }
  };

  // A straight connection along the main axis from a to b; `put(along,
  // across, colour)` maps it onto the picture.
  template <class Put>
  void straight(bool road, int a, int b, int across, bool lead_pixel, Put put) {
    wander w;
    if (road) {
      // Only the horizontal call asks for this dark pixel before the start.
      if (lead_pixel) put(a - 1, across, road_dark);
      // A road is three pixels, light, dark, light, shifted by the wander offset; the wander
      // starts at offset 1, which centres the road on `across`, and the cap at b is centred the
      // same way.
      for (int p = a; p < b; ++p) {
        const int t = w.offset();
        put(p, across - t, road_light);
        put(p, across - t + 2, road_light);
        put(p, across - t + 1, road_dark);
        w.step(random_.next() & 15);
      }
      put(b, across - 1, road_light);
      put(b, across + 1, road_light);
      put(b, across, road_dark);
      put(b + 1, across, road_dark);
      return;
    }
    // A path is one dark pixel per step, left out when bits 4..7 of the random value are all zero;
    // the first and last two steps stay on `across`, the rest move by 1 - offset.
    const int count = b - a;
    for (int i = 0; i < count; ++i) {
      const bool end = i < 2 || i >= count - 2;
      const int row = end ? across : across - w.offset() + 1;
      if ((random_.next() & 0xF0) != 0) put(a + i, row, road_dark);
      w.step(random_.next() & 15);
    }
  }

  void horizontal_way(int x, int y) {
    if (!on_way(x - 1, y) || !on_way(x + 1, y) || link(x, y) == KESL_LINK_WALL) return;
    // Seeded from both rooms only, so the wander is the same for that pair of seeds wherever it
    // appears on the grid.
    random_.seed(seed_of(x - 1, y) ^ seed_of(x + 1, y));
    // A road needs both rooms flagged as road; a road room next to a path room gets a path.
    const bool road = road_room(x - 1, y) && road_room(x + 1, y);
    straight(road, centre(x - 1), centre(x + 1), centre(y), true,
             [&](int along, int across, const kesl_color& c) { bm_.SetPixel(along, across, c); });
  }

  void vertical_way(int x, int y) {
    if (!on_way(x, y - 1) || !on_way(x, y + 1) || link(x, y) == KESL_LINK_WALL) return;
    random_.seed((seed_of(x, y - 1) * 2) ^ seed_of(x, y + 1));
    const bool road = road_room(x, y - 1) && road_room(x, y + 1);
    // The lambda swaps the coordinates, so `along` runs down the picture and `across` is the x
    // pixel.
    straight(road, centre(y - 1), centre(y + 1), centre(x), false,
             [&](int along, int across, const kesl_color& c) { bm_.SetPixel(across, along, c); });
  }

  // A diagonal connection walked from the lower room's centre upwards; dx is
  // +1 for the walk to the north-east, -1 for the one to the north-west.
  void diagonal_way(int cx, int cy, int dx, bool road) {
    const int s = s_;
    if (road) {
      if (dx > 0) {
        bm_.DrawLine(cx - s - 1, cy + s, cx + s, cy - s - 1, road_light);
        bm_.DrawLine(cx - s, cy + s + 1, cx + s + 1, cy - s, road_light);
      } else {
        bm_.DrawLine(cx + s + 1, cy + s, cx - s, cy - s - 1, road_light);
        bm_.DrawLine(cx + s, cy + s + 1, cx - s - 1, cy - s, road_light);
      }
    }
    // Walks 2s steps from the lower room's centre, one pixel up and one across each time, setting
    // a dark pixel plus a random neighbour above it or beside it in the walk's direction. For s =
    // 8 and dx = 1 it runs from (cx-8, cy+8) to (cx+8, cy-8); a road first gets light lines one
    // pixel to each side.
    int x = cx - dx * s, y = cy + s;
    for (int i = 0; i < 2 * s; ++i) {
      if (random_.next() & 1) bm_.SetPixel(x, y - 1, road_dark);
      else bm_.SetPixel(x + dx, y, road_dark);
      bm_.SetPixel(x, y, road_dark);
      x += dx;
      --y;
    }
    bm_.SetPixel(x, y, road_dark);
  }

  void diagonal_ways(int x, int y) {
    // Both walks reseed with this one value, so both diagonals of a corner use the same random
    // sequence.
    const uint32_t seed = (seed_of(x + 1, y - 1) * 2) ^ seed_of(x - 1, y + 1);
    if (value(x, y, KESL_CORNER_NW_SE) != KESL_LINK_WALL && on_way(x + 1, y - 1) && on_way(x - 1, y + 1)) {
      random_.seed(seed);
      diagonal_way(centre(x), centre(y), 1, road_room(x + 1, y - 1) && road_room(x - 1, y + 1));
    }
    if (value(x, y, KESL_CORNER_NE_SW) != KESL_LINK_WALL && on_way(x - 1, y - 1) && on_way(x + 1, y + 1)) {
      random_.seed(seed);
      diagonal_way(centre(x), centre(y), -1, road_room(x - 1, y - 1) && road_room(x + 1, y + 1));
    }
  }

  // Skips the outer ring (index 0 and 22); cells with odd x and odd y are rooms and draw nothing
  // here.
  void roads_and_paths() {
    for (int y = 1; y < last_cell; ++y)
      for (int x = 1; x < last_cell; ++x) {
        const bool x_even = x % 2 == 0, y_even = y % 2 == 0;
        if (x_even && !y_even) horizontal_way(x, y);
        else if (!x_even && y_even) vertical_way(x, y);
        else if (x_even && y_even) diagonal_ways(x, y);
      }
  }

  // --- markers ---

  // A closed figure through `count` points, `step` of them apart, on the
  // circle of radius r, starting straight above the centre.
  void figure(int cx, int cy, int r, int step, int count, const kesl_color& colour) {
    // Points lie k*step*2π/count around the circle from the top, turning toward the left on
    // screen; count lines bring the figure back to its start. Step 1 gives a polygon, step 2 of 5
    // a five-pointed star, step 3 of 8 an eight-pointed star.
    constexpr double pi = 3.14159265358979323846;
    auto point = [&](int k) {
      const double a = k * step * 2.0 * pi / count;
      return kesl_point{cx - static_cast<int>(std::sin(a) * r), cy - static_cast<int>(std::cos(a) * r)};
    };
    kesl_point from = point(0);
    for (int k = 1; k <= count; ++k) {
      const kesl_point to = point(k);
      bm_.DrawLine(from.x, from.y, to.x, to.y, colour);
      from = to;
    }
  }

  void markers() {
    struct shape {
      bool room_flag;
      int bit, step, count;
      kesl_color colour;
    };
    // Tried in order and only the first match is drawn: room flag 0x20 first, then marker bits 1,
    // 2, 4, 0x20, 0x10 and 8.
    static constexpr shape shapes[] = {
        {true, 0x20, 1, 3, {255, 255, 0}},  {false, 1, 1, 4, {0, 255, 0}},
        {false, 2, 1, 5, {255, 0, 0}},      {false, 4, 2, 7, {0, 255, 255}},
        {false, 0x20, 2, 5, {5, 170, 255}}, {false, 0x10, 1, 8, {255, 0, 255}},
        {false, 8, 1, 6, {255, 167, 0}},
    };
    each_room([&](int x, int y) {
      const int cx = centre(x), cy = centre(y), r = s_ - 2, flags = value(x, y, KESL_ROOM_FLAGS);
      const int marks = value(x, y, KESL_ROOM_MARKERS);
      // Flag 1 draws only the black star: no other marker and no chevrons.
      if (flags & 1) {
        figure(cx, cy, r, 3, 8, black);
        return;
      }
      for (const shape& sh : shapes)
        if (((sh.room_flag ? flags : marks) & sh.bit) != 0) {
          figure(cx, cy, r, sh.step, sh.count, sh.colour);
          break;
        }
      // Flag 8 adds a chevron two pixels thick at the top of the circle, flag 0x10 one at the
      // bottom; t = s/3 is the arm length.
      const int t = s_ / 3;
      if (flags & 8)
        for (int d = 0; d < 2; ++d) {
          bm_.DrawLine(cx, cy - r + d, cx - t, cy - r + t + d, black);
          bm_.DrawLine(cx, cy - r + d, cx + t, cy - r + t + d, black);
        }
      if (flags & 0x10)
        for (int d = 0; d < 2; ++d) {
          bm_.DrawLine(cx, cy + r - d, cx - t, cy + r - t - d, black);
          bm_.DrawLine(cx, cy + r - d, cx + t, cy + r - t - d, black);
        }
    });
  }

  // --- marks on straight links ---

  void link_marks() {
    for (int y = 0; y < kesl_automap_grid_cells; ++y)
      for (int x = 0; x < kesl_automap_grid_cells; ++x) {
        // An odd x + y picks the straight link cells; rooms and corners are skipped.
        if ((x + y) % 2 == 0) continue;
        const int code = link(x, y);
        if (code < KESL_LINK_GREEN_DOOR || code > KESL_LINK_WALL) continue;
        // The mark runs across the link: along x for a vertical link.
        const bool vertical_link = x % 2 == 1;
        // from..to spans the link cell's own pixels across the link; a wall gets three lines, the
        // middle one a pixel longer at each end.
        const int from = (vertical_link ? x : y) * s_ + 1, to = from + s_ - 1;
        const int at = vertical_link ? centre(y) : centre(x);
        auto mark = [&](int a, int b, int across, const kesl_color& c) {
          if (vertical_link) bm_.DrawLine(a, across, b, across, c);
          else bm_.DrawLine(across, a, across, b, c);
        };
        if (code == KESL_LINK_WALL) {
          mark(from - 1, to + 1, at, white);
          mark(from, to, at - 1, white);
          mark(from, to, at + 1, white);
        } else {
          mark(from, to, at, door_color(code));
        }
      }
  }

  kesl_bitmap& bm_;
  const kesl_automap_grid& grid_;
  const kesl_automap_terrain_table& terrain_;
  int s_;
  int hs_;
  // Shared by textures, roads and paths; each user reseeds it before drawing.
  kesl_texture_generator random_;
};

}  // namespace

void kesl_draw_automap_picture(kesl_bitmap& bitmap, const kesl_automap_grid& grid,
                               const kesl_automap_terrain_table& terrain, int s, bool logged_in) {
  // A size below 5 is drawn as 5.
  if (s < 5) s = 5;
  const int side = kesl_automap_bitmap_side(s);
  // The bitmap is recreated only when its size differs.
  if (bitmap.GetWidth() != side || bitmap.GetHeight() != side) bitmap.Create(side, side);
  bitmap.Clear(black);
  // When logged out the picture stays black.
  if (!logged_in) return;
  picture_painter(bitmap, grid, terrain, s).draw();
}
