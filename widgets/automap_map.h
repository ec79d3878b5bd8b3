#pragma once
// The map the server sends after every move: a 23 x 23 grid around the
// player, the letter of the move that led here and an optional effect.
//
// Rooms sit on cells with odd x and odd y; a cell with one odd and one even
// coordinate is the link between two neighbouring rooms; a cell with both
// even is the corner between four rooms. x grows to the right, y downwards.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kesl_automap_grid_cells = 23;

// What each cell holds, by cell kind.
enum kesl_automap_room_value : int {
  KESL_ROOM_TERRAIN = 0,
  KESL_ROOM_FLAGS = 1,
  KESL_ROOM_SEED = 2,  // texture seed; 0 means there is no room
  KESL_ROOM_MARKERS = 3,
};
enum kesl_automap_corner_value : int {
  KESL_CORNER_NW_SE = 0,  // the diagonal from north-west to south-east
  KESL_CORNER_NE_SW = 1,
};

// Link codes.
enum kesl_automap_link_code : int {
  KESL_LINK_GREEN_DOOR = 2,
  KESL_LINK_RED_DOOR = 3,
  KESL_LINK_WALL = 4,
};

struct kesl_automap_grid {
  using cell = std::array<int32_t, 5>;
  std::array<std::array<cell, kesl_automap_grid_cells>, kesl_automap_grid_cells> cells{};  // [y][x]

  // The cell at (x, y); the first value of a cell outside the grid reads 0.
  int32_t value(int x, int y, int index) const {
    if (x < 0 || y < 0 || x >= kesl_automap_grid_cells || y >= kesl_automap_grid_cells) return 0;
    return cells[y][x][index];
  }
  cell& at(int x, int y) { return cells[y][x]; }
  // Whether a room stands at (x, y): inside the grid with a texture seed.
  bool room(int x, int y) const { return value(x, y, KESL_ROOM_SEED) != 0; }
  void clear() { cells = {}; }
};

struct kesl_automap_parsed {
  kesl_automap_grid grid;
  unsigned char slide_letter = 0;  // the first byte; A..H slide the map
  int effect_kind = 0;             // 0 without the optional last character
};

// Parses map text of `length` bytes (NUL is an ordinary byte). Malformed
// lines are logged at debug level 2 and skipped; the result holds what was
// read. Never reads outside the text.
kesl_automap_parsed kesl_parse_automap(const unsigned char* data, size_t length);

// The eight map directions by index: A..H in map text and 0..7 in a wall bump.
struct kesl_automap_direction {
  char letter;
  const char* name;
  int vx;
  int vy;
};
extern const kesl_automap_direction kesl_automap_directions[8];

struct kesl_automap_offset {
  int x = 0;
  int y = 0;
  constexpr bool operator==(const kesl_automap_offset&) const = default;
};

// Where the picture starts before it slides to rest after a move: two cells
// against the move, (0, 0) for any byte that is not A..H.
kesl_automap_offset kesl_automap_slide_offset(unsigned char letter, int cell_size);
// The jolt of a failed walk in direction 0..7: two thirds of a cell along it.
// (0, 0) for any other number.
kesl_automap_offset kesl_automap_bump_offset(int direction, int cell_size);
