/*
 * Builds the sound cues the demo world sends on login, on each move and on quit. A cue carries
 * either a one-shot sound name or a music operation for one of two looping channels: the area
 * channel plays the area's theme, and the tower channel plays the peal while the player is in the
 * bell tower.
 */
#include "tools/demo/demo_sounds.h"

#include <cstring>

#include "tools/demo/demo_world.h"

namespace {

using music_op = kesl_soundpack_rpc::music_playout_data;

kesl_demo_sound_cue sound(const char* name) {
  kesl_demo_sound_cue cue;
  cue.sound = name;
  return cue;
}

// An empty `file` suits operations, such as stops, that need no file.
kesl_demo_sound_cue music(const char* channel, music_op::music_op op, const std::string& file = {}) {
  kesl_demo_sound_cue cue;
  cue.music.set_channel_name(channel);
  cue.music.set_op(op);
  cue.music.set_filename(file);
  return cue;
}

// The loop field takes 1 or 0.
kesl_demo_sound_cue create_channel(const char* channel, int fadein_ms, int fadeout_ms, bool loop) {
  kesl_demo_sound_cue cue = music(channel, music_op::CHANNEL_CREATE);
  cue.music.set_fadein(fadein_ms);
  cue.music.set_fadeout(fadeout_ms);
  cue.music.set_loop(loop ? 1 : 0);
  return cue;
}

// An area without a theme adds no cue.
void add_theme(std::vector<kesl_demo_sound_cue>& cues, int room) {
  const std::string theme = kesl_demo_area_theme(kesl_demo_room_at(room).area);
  if (!theme.empty()) cues.push_back(music(kesl_demo_area_channel, music_op::SOFT_START_PLAYOUT, theme));
}

}  // namespace

std::string kesl_demo_area_theme(const char* area) {
  if (std::strcmp(area, "Vellmoor Town") == 0) return "music/town";
  if (std::strcmp(area, "Greywillow Fields") == 0) return "music/fields";
  return {};
}

// Both channels are created before anything plays on them; the tower's peal starts only when the
// player logs in inside the bell tower.
std::vector<kesl_demo_sound_cue> kesl_demo_login_cues(int room) {
  std::vector<kesl_demo_sound_cue> cues;
  cues.push_back(sound("chime"));
  cues.push_back(create_channel(kesl_demo_area_channel, 1500, 3000, true));
  cues.push_back(create_channel(kesl_demo_tower_channel, 0, 0, true));
  add_theme(cues, room);
  if (room == kesl_demo_bell_tower_room)
    cues.push_back(music(kesl_demo_tower_channel, music_op::HARD_START_PLAYOUT, kesl_demo_peal_file));
  return cues;
}

// Footsteps come only from walking, and an unchanged room ends the list there. The theme restarts
// only when the area changes, so a move between two Vellmoor Town rooms sends no music cue.
std::vector<kesl_demo_sound_cue> kesl_demo_move_cues(int from, int to, bool walked) {
  std::vector<kesl_demo_sound_cue> cues;
  if (walked) cues.push_back(sound("footsteps"));
  if (from == to) return cues;
  if (from == kesl_demo_bell_tower_room) cues.push_back(music(kesl_demo_tower_channel, music_op::HARD_STOP));
  if (std::strcmp(kesl_demo_room_at(from).area, kesl_demo_room_at(to).area) != 0) add_theme(cues, to);
  if (to == kesl_demo_bell_tower_room) {
    cues.push_back(sound("bells/tower"));
    cues.push_back(music(kesl_demo_tower_channel, music_op::HARD_START_PLAYOUT, kesl_demo_peal_file));
  }
  return cues;
}

// Soft stops on both channels, whatever is playing on them.
std::vector<kesl_demo_sound_cue> kesl_demo_quit_cues() {
  return {music(kesl_demo_area_channel, music_op::SOFT_STOP), music(kesl_demo_tower_channel, music_op::SOFT_STOP)};
}
