#pragma once
// The demo world as the client's map draws it: where each room lies on a
// grid (the Bell Tower on a level of its own), its terrain, texture seed,
// road or path, and the map text the world sends in a "map" tag whenever a
// room is shown: the rooms of the player's level around the player, the
// links between them (open, the Kettle's green door, or a wall where there
// is no exit), up and down carets, and markers for the guard and for other
// players.

#include <cstdint>
#include <string>
#include <vector>

#include "kesl_rpc/proto/tessel_rpc.pb.h"

// The terrains of the world, by their index in the terrain table.
enum kesl_demo_terrain : int {
  demo_cobbles = 0,
  demo_grass = 1,
  demo_water = 2,
  demo_wooden_floor = 3,
  demo_terrain_count,
};

// Main, shade and light colour (0xRRGGBB; 0 lets the client derive shade or
// light from the main colour).
struct kesl_demo_terrain_colours {
  uint32_t main;
  uint32_t shade;
  uint32_t light;
};
const kesl_demo_terrain_colours& kesl_demo_terrain_colours_of(int terrain);
// The terrain table the world sends at login.
tessel_rpc::room_terrain_metadata kesl_demo_terrain_metadata();

// Where a room lies: x to the east, y to the south, and its level.
struct kesl_demo_map_place {
  int x;
  int y;
  int level;
  int terrain;
  int seed;        // texture seed, 1 to 62
  int room_flags;  // road 2, path 4, up 8, down 0x10
  int markers;     // marker flags: the guard's
};
// The place of a room; out-of-range indexes give the starting room's.
const kesl_demo_map_place& kesl_demo_map_place_of(int room);

// The letter of a step between two rooms as the map slides for it (A north,
// B east, C south, D west, E north-east, F south-east, G south-west, H
// north-west), or '-' when there is no slide: the same room, another level
// or rooms that are not neighbours.
char kesl_demo_slide_letter(int from_room, int to_room);

// Marker flag the map draws for a room where other players stand.
inline constexpr int kesl_demo_player_marker = 1;
// Marker flag of the guard at the gate.
inline constexpr int kesl_demo_guard_marker = 2;

// The map text around `room`: `slide` is the first character (a letter from
// kesl_demo_slide_letter, or '-'), `others` the rooms where other players
// stand, and `effect` the optional effect kind at the end (0: none).
std::string kesl_demo_map_text(int room, char slide, const std::vector<int>& others = {}, int effect = 0);
