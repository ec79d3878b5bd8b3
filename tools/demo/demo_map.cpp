#include "tools/demo/demo_map.h"

#include <array>

#include "tools/demo/demo_world.h"

namespace {

const kesl_demo_terrain_colours terrain_colours[demo_terrain_count] = {
    {0x8C8A80, 0x62605A, 0xB2B0A6},  // cobbles: grey stones, dark joints, pale tops
    {0x4C8F3A, 0, 0},                // grass
    {0x2F6DB0, 0x1F4D85, 0x7FB2E5},  // water
    {0xA0683A, 0x744A28, 0},         // wooden floor
};

constexpr int road = 2;
constexpr int path = 4;
constexpr int up_caret = 8;
constexpr int down_caret = 0x10;

// By room index, as in the world script. The rooms lie around the square
// as their exits say; the tower stands above the temple steps.
const kesl_demo_map_place places[] = {
    {0, 0, 0, demo_cobbles, 11, road, 0},                    // Lantern Square
    {0, -1, 0, demo_cobbles, 23, road | up_caret, 0},        // Temple Steps
    {1, 0, 0, demo_wooden_floor, 37, 0, 0},                  // The Copper Kettle
    {0, 1, 0, demo_cobbles, 41, road, kesl_demo_guard_marker},  // The South Gate
    {-1, 0, 0, demo_cobbles, 53, road, 0},                   // Market Row
    {0, -1, 1, demo_wooden_floor, 29, down_caret, 0},        // The Bell Tower
    {-1, 2, 0, demo_grass, 7, path, 0},                      // Willow Path
};
constexpr int place_count = static_cast<int>(sizeof places / sizeof places[0]);

// The stream beside the Willow Path: drawn, never entered.
const kesl_demo_map_place scenery[] = {
    {-2, 2, 0, demo_water, 19, 0, 0},
    {-2, 3, 0, demo_water, 31, 0, 0},
};

// The eight map directions in letter order A..H: step and world direction.
struct map_step {
  int dx;
  int dy;
  int direction;
};
const map_step steps[8] = {
    {0, -1, demo_north}, {1, 0, demo_east},   {0, 1, demo_south},  {-1, 0, demo_west},
    {1, -1, demo_neast}, {1, 1, demo_seast}, {-1, 1, demo_swest}, {-1, -1, demo_nwest},
};

// Doors the map draws in green: between the square and the Kettle.
bool green_door(int room_a, int room_b) { return (room_a == 0 && room_b == 2) || (room_a == 2 && room_b == 0); }

constexpr int grid_cells = 23;
constexpr int centre = 11;
constexpr int no_room = -1;
constexpr int scenery_base = 1000;  // cell owners from here on are scenery

// What stands on each room cell of the map: a room index, scenery, or nothing.
using room_cells = std::array<std::array<int, grid_cells>, grid_cells>;  // [y][x]

const kesl_demo_map_place& place_of_owner(int owner) {
  return owner >= scenery_base ? scenery[owner - scenery_base] : kesl_demo_map_place_of(owner);
}

room_cells rooms_around(int room) {
  room_cells cells;
  for (auto& row : cells) row.fill(no_room);
  const kesl_demo_map_place& here = kesl_demo_map_place_of(room);
  auto put = [&](const kesl_demo_map_place& place, int owner) {
    if (place.level != here.level) return;
    const int x = centre + 2 * (place.x - here.x);
    const int y = centre + 2 * (place.y - here.y);
    if (x >= 1 && x < grid_cells && y >= 1 && y < grid_cells) cells[y][x] = owner;
  };
  for (int i = 0; i < place_count; ++i) put(places[i], i);
  for (int i = 0; i < static_cast<int>(sizeof scenery / sizeof scenery[0]); ++i) put(scenery[i], scenery_base + i);
  return cells;
}

int owner_at(const room_cells& cells, int x, int y) {
  if (x < 0 || y < 0 || x >= grid_cells || y >= grid_cells) return no_room;
  return cells[y][x];
}

// Whether room `from` has an exit that leads to room `to`.
bool leads_to(int from, int to) {
  if (from == no_room || to == no_room || from >= scenery_base || to >= scenery_base) return false;
  const kesl_demo_room& room = kesl_demo_room_at(from);
  for (int target : room.exits)
    if (target == to) return true;
  return false;
}

// The code of the link between two cells that may hold rooms: open where an
// exit leads across (and across one stretch of scenery), a door where the
// world has one, a wall where one of them is a room without a way across,
// nothing where neither is.
int link_code(int a, int b) {
  if (a == no_room && b == no_room) return 0;
  if (a >= scenery_base && b >= scenery_base) return 0;
  if (leads_to(a, b) || leads_to(b, a)) return green_door(a, b) ? 2 : 0;
  return 4;
}

char value_char(int value) { return static_cast<char>(value + 64); }

}  // namespace

const kesl_demo_terrain_colours& kesl_demo_terrain_colours_of(int terrain) {
  if (terrain < 0 || terrain >= demo_terrain_count) terrain = demo_cobbles;
  return terrain_colours[terrain];
}

tessel_rpc::room_terrain_metadata kesl_demo_terrain_metadata() {
  tessel_rpc::room_terrain_metadata message;
  for (const kesl_demo_terrain_colours& colours : terrain_colours) {
    message.add_terrain_list_1(colours.main);
    message.add_terrain_list_2(0);
    message.add_terrain_list_3(colours.shade);
    message.add_terrain_list_4(colours.light);
  }
  return message;
}

const kesl_demo_map_place& kesl_demo_map_place_of(int room) {
  if (room < 0 || room >= place_count) room = kesl_demo_start_room;
  return places[room];
}

char kesl_demo_slide_letter(int from_room, int to_room) {
  const kesl_demo_map_place& from = kesl_demo_map_place_of(from_room);
  const kesl_demo_map_place& to = kesl_demo_map_place_of(to_room);
  if (from.level != to.level) return '-';
  for (int i = 0; i < 8; ++i)
    if (to.x - from.x == steps[i].dx && to.y - from.y == steps[i].dy) return static_cast<char>('A' + i);
  return '-';
}

std::string kesl_demo_map_text(int room, char slide, const std::vector<int>& others, int effect) {
  const room_cells cells = rooms_around(room);
  std::string text(1, slide);
  // Section 1: links between a room and the one below it.
  for (int y = 0; y < grid_cells; y += 2, text += '\n')
    for (int x = 1; x < grid_cells; x += 2) text += value_char(link_code(owner_at(cells, x, y - 1), owner_at(cells, x, y + 1)));
  // Section 2: links between a room and the one to its right.
  for (int y = 1; y < grid_cells; y += 2, text += '\n')
    for (int x = 0; x < grid_cells; x += 2) text += value_char(link_code(owner_at(cells, x - 1, y), owner_at(cells, x + 1, y)));
  // Sections 2a and 2b: the two diagonals through each corner.
  for (int diagonal = 0; diagonal < 2; ++diagonal) {
    for (int y = 0; y < grid_cells; y += 2, text += '\n') {
      for (int x = 0; x < grid_cells; x += 2) {
        const int a = diagonal == 0 ? owner_at(cells, x - 1, y - 1) : owner_at(cells, x + 1, y - 1);
        const int b = diagonal == 0 ? owner_at(cells, x + 1, y + 1) : owner_at(cells, x - 1, y + 1);
        text += value_char(link_code(a, b));
      }
    }
  }
  // Section 3: the rooms.
  for (int y = 1; y < grid_cells; y += 2, text += '\n') {
    for (int x = 1; x < grid_cells; x += 2) {
      const int owner = owner_at(cells, x, y);
      if (owner == no_room) {
        text += "@@@@";
        continue;
      }
      const kesl_demo_map_place& place = place_of_owner(owner);
      int markers = place.markers;
      for (int other : others)
        if (other == owner) markers |= kesl_demo_player_marker;
      text += value_char(place.terrain);
      text += value_char(place.room_flags);
      text += value_char(place.seed);
      text += value_char(markers);
    }
  }
  if (effect > 0) text += value_char(effect);
  return text;
}
