#pragma once
// The script of the demo world: its rooms, their exits and the fixed texts a
// player reads. Nothing here knows about connections; the player logic
// (demo_player.h) composes these pieces into what it sends.

#include <string>
#include <string_view>

// The walking directions the client's buttons and keypad send, in the order
// of their bits in the "dirs" exit mask.
enum kesl_demo_direction : int {
  demo_north = 0,
  demo_neast,
  demo_east,
  demo_seast,
  demo_south,
  demo_swest,
  demo_west,
  demo_nwest,
  demo_up,
  demo_down,
  demo_out,
  demo_direction_count,
};

struct kesl_demo_direction_info {
  const char* name;      // as shown: "north", "north-east", ...
  const char* command;   // what the client's direction button sends
  int exit_bit;          // bit of the "dirs" exit mask; 0 for "out" (always lit)
  int wall_bump;         // number of the "walkfail" event, -1 when the map has none
};

const kesl_demo_direction_info& kesl_demo_direction_of(int direction);
// The direction a command word names ("n", "north", "neast", "northeast", "ne",
// "u", "out", ...; letter case ignored), or -1.
int kesl_demo_parse_direction(std::string_view word);

struct kesl_demo_room {
  const char* title;
  const char* area;          // shown as the automap's title
  bool outdoors;
  const char* description;   // ANSI-coloured, lines ending in "\n"
  int exits[demo_direction_count];  // room index, -1 where there is no exit
};

int kesl_demo_room_count();
// The room of that index; out-of-range indexes give the starting room.
const kesl_demo_room& kesl_demo_room_at(int index);
inline constexpr int kesl_demo_start_room = 0;
// The "dirs" mask of a room's exits.
int kesl_demo_exit_mask(const kesl_demo_room& room);

// Fixed texts of the dialogue (ANSI-coloured where they show colour).
const char* kesl_demo_welcome_screen();
const char* kesl_demo_name_prompt();
const char* kesl_demo_password_prompt();
const char* kesl_demo_help_text();
// "help me": the commands a new player reaches for after the first ones.
const char* kesl_demo_more_help_text();
// Character creation: asked after "new" at the name prompt.
const char* kesl_demo_new_name_prompt();
const char* kesl_demo_class_prompt();
// The class as shown ("MAGE" -> "Mage"), or empty when there is no such class.
std::string kesl_demo_make_class(std::string_view text);

// Longest and shortest name the login dialogue accepts.
inline constexpr int kesl_demo_min_name_length = 2;
inline constexpr int kesl_demo_max_name_length = 16;
// The name made presentable ("aLDo" -> "Aldo"), or empty when it is not a
// name: letters only, within the length limits.
std::string kesl_demo_make_name(std::string_view text);
