// The demo world's sound pack script makes sounds and music the client accepts.
#include <string>

#include "audio/audio_buffer.h"
#include "audio/file_playout.h"
#include "audio/music_channel.h"
#include "audio/music_operation.h"
#include "audio/oggdec.h"
#include "audio/sound_effect.h"
#include "audio/soundpack.h"
#include "audio_test_support.h"
#include "core/string_buffer.h"

namespace {

// Runs the demo world's pack script from the source tree into root/soundpack.
bool make_demo_pack(const temp_folder& root) {
  const std::string script = std::string(VELLMOOR_SOURCE_DIR) + "/tools/demo/make_soundpack.sh";
  return std::system(("'" + script + "' '" + (root / "soundpack") + "' >/dev/null").c_str()) == 0;
}

}  // namespace

TEST(demo_soundpack, script_makes_short_mono_and_stereo_sounds_the_client_plays) {
  temp_folder root;
  ASSERT_TRUE(make_demo_pack(root));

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

TEST(demo_soundpack, script_makes_music_loops_that_channels_start) {
  temp_folder root;
  ASSERT_TRUE(make_demo_pack(root));
  {
    kesl_soundpack pack;
    pack.set_paths(root.path().c_str(), nullptr);
    struct row {
      const char* channel;
      int32_t op;
      const char* name;
    };
    const row rows[] = {{"area", kesl_music_operation::SOFT_START_PLAYOUT, "music/town"},
                        {"area", kesl_music_operation::SOFT_START_PLAYOUT, "music/fields"},
                        {"tower", kesl_music_operation::HARD_START_PLAYOUT, "soundpack/music/peal.ogg"}};
    for (const row& r : rows) {
      SCOPED_TRACE(r.name);
      kesl_music_operation operation;
      operation.channel_name = r.channel;
      operation.op = kesl_music_operation::CHANNEL_CREATE;
      operation.loop = 1;
      string_buffer reason;
      pack.control_music_playout(operation, reason);
      operation.op = r.op;
      operation.filename = r.name;
      ASSERT_TRUE(pack.control_music_playout(operation, reason)) << reason.c_str();
      kesl_file_playout_object* current = pack.music_channel(r.channel)->current();
      ASSERT_NE(current, nullptr);
      EXPECT_GT(current->buffered_frames(), 44100 - 2) << "a second decoded ahead";

      kesl_oggdec_stream stream;
      ASSERT_TRUE(stream.open(current->file_name().c_str(), reason));
      EXPECT_EQ(stream.channels(), 2);
      EXPECT_EQ(stream.rate(), 44100);
      EXPECT_GE(stream.total() / 2, 3 * 44100) << "a loop of a few seconds";
      EXPECT_LE(stream.total() / 2, 5 * 44100);
    }
  }
  collect_finished_audio_objects();  // the output never ran: lets go of the playouts
  EXPECT_EQ(kesl_file_playout_object::live_decoder_threads(), 0);
}
