#pragma once
// The demo world's sound script: which sound and music packets go with
// entering the world, walking and leaving, as plain descriptions so the world
// can be checked without a connection. Sound names are looked up in the
// client's sound pack; the tower's peal is a file below the client's
// configuration directory.

#include <string>
#include <vector>

#include "kesl_rpc/proto/kesl_soundpack_rpc.pb.h"

// A sound effect or a music operation, in the order they are sent.
struct kesl_demo_sound_cue {
  std::string sound;  // a "sound" packet when not empty
  kesl_soundpack_rpc::music_playout_data music;  // else a "music" packet
};

inline constexpr const char* kesl_demo_area_channel = "area";
inline constexpr const char* kesl_demo_tower_channel = "tower";
inline constexpr const char* kesl_demo_peal_file = "soundpack/music/peal.ogg";
inline constexpr int kesl_demo_bell_tower_room = 5;

// The theme soft-started in that area ("music/town", "music/fields"), or
// empty when the area has none.
std::string kesl_demo_area_theme(const char* area);

// Entering the world in `room`: the chime, both channels made, the area's theme.
std::vector<kesl_demo_sound_cue> kesl_demo_login_cues(int room);
// Moving from room `from` to room `to`: footsteps when `walked` (a recall
// makes none), the new area's theme when the area changes, the bell and the
// peal on entering the Bell Tower, the peal stopped on leaving it.
std::vector<kesl_demo_sound_cue> kesl_demo_move_cues(int from, int to, bool walked);
// Leaving the world: the music fades out.
std::vector<kesl_demo_sound_cue> kesl_demo_quit_cues();
