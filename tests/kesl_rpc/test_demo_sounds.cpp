// The demo world's sound script: what it sends at login, on each move and at
// quit, written out one cue per line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/demo/demo_sounds.h"

namespace {

using op = kesl_soundpack_rpc::music_playout_data;

// "sound NAME", or "CHANNEL OP [FILE] [fades FADEIN FADEOUT loop LOOP]".
std::string describe(const std::vector<kesl_demo_sound_cue>& cues) {
  std::string out;
  for (const kesl_demo_sound_cue& cue : cues) {
    if (!cue.sound.empty()) {
      out += "sound " + cue.sound + "\n";
      continue;
    }
    const op& m = cue.music;
    out += m.channel_name() + " " + std::to_string(m.op());
    if (!m.filename().empty()) out += " " + m.filename();
    if (m.op() == op::CHANNEL_CREATE)
      out += " fades " + std::to_string(m.fadein()) + " " + std::to_string(m.fadeout()) + " loop " +
             std::to_string(m.loop());
    out += "\n";
  }
  return out;
}

constexpr int square = 0, temple = 1, gate = 3, tower = 5, willow = 6;

TEST(DemoSounds, LoginChimesMakesBothChannelsAndStartsTheAreasTheme) {
  EXPECT_EQ(describe(kesl_demo_login_cues(square)),
            "sound chime\n"
            "area 1 fades 1500 3000 loop 1\n"
            "tower 1 fades 0 0 loop 1\n"
            "area 10 music/town\n");
}

TEST(DemoSounds, MovesStepThemeAndTowerAsThePlayerCrosses) {
  struct row {
    int from, to;
    bool walked;
    const char* cues;
  };
  const row rows[] = {
      {square, gate, true, "sound footsteps\n"},
      {gate, willow, true, "sound footsteps\narea 10 music/fields\n"},
      {willow, gate, true, "sound footsteps\narea 10 music/town\n"},
      {temple, tower, true, "sound footsteps\nsound bells/tower\ntower 11 soundpack/music/peal.ogg\n"},
      {tower, temple, true, "sound footsteps\ntower 26\n"},
      // A recall makes no footsteps, but still leaves the tower and the fields behind.
      {tower, square, false, "tower 26\n"},
      {willow, square, false, "area 10 music/town\n"},
      {square, square, false, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.from) + " -> " + std::to_string(r.to));
    EXPECT_EQ(describe(kesl_demo_move_cues(r.from, r.to, r.walked)), r.cues);
  }
}

TEST(DemoSounds, QuitFadesTheMusicOut) { EXPECT_EQ(describe(kesl_demo_quit_cues()), "area 25\ntower 25\n"); }

}  // namespace
