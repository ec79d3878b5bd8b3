// The demo world's sound pack script makes sounds the client accepts.
#include <string>

#include "audio/audio_buffer.h"
#include "audio/sound_effect.h"
#include "audio/soundpack.h"
#include "audio_test_support.h"

// Runs the demo script into a temporary folder, then loads three sounds through a pack rooted
// there; bells/tower shows a name with a folder part.
TEST(demo_soundpack, script_makes_short_mono_and_stereo_sounds_the_client_plays) {
  temp_folder root;
  const std::string script = std::string(VELLMOOR_SOURCE_DIR) + "/tools/demo/make_soundpack.sh";
  // The script's output is dropped; only its exit status counts.
  ASSERT_EQ(std::system(("'" + script + "' '" + (root / "soundpack") + "' >/dev/null").c_str()), 0);

  kesl_soundpack pack;
  pack.set_paths(root.path().c_str(), nullptr);
  struct row {
    const char* name;
    int channels;
  };
  for (const row& r : {row{"chime", 2}, row{"footsteps", 1}, row{"bells/tower", 2}}) {
    SCOPED_TRACE(r.name);
    kesl_sound_effect* sound = pack.get_sound_data(r.name);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->buffer()->channels(), r.channels);
    EXPECT_GT(sound->buffer()->frames(), 4410) << "longer than a tenth of a second";
    EXPECT_LT(sound->buffer()->frames(), 44100) << "under a second";
  }
}
