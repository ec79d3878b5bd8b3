// fuzz-libs: vellmoor_audio
// Arbitrary sequences of music operations (channel names, operations, fades,
// loop, file names) against a small pack, with frames mixed between them: no
// crash, every playout's level stays within 0..full, and destroying the pack
// ends every decoder thread.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_mixer.h"
#include "audio/file_playout.h"
#include "audio/music_channel.h"
#include "audio/music_operation.h"
#include "audio/soundpack.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

namespace fs = std::filesystem;

const char* const channel_names[] = {"area", "tower", "", "a/b", "x"};
const int32_t ops[] = {0, 1, 1, 2, 3, 4, 5, 6, 7, 10, 10, 10, 11, 11, 15, 16, 20, 21, 25, 26, 99, -1};
const int32_t fades[] = {0, 1, 5, 30, 7200, 7201, -1, INT32_MIN, INT32_MAX, 100};

// The configuration folder: the seed files of the Ogg fuzz target as music.
const std::string& pack_root() {
  static const std::string root = [] {
    kesl_set_debug_level(0);
    const std::string dir = "/tmp/vellmoor_fuzz_music_" + std::to_string(getpid());
    const fs::path seeds = fs::path(__FILE__).parent_path() / "seeds/oggdec_wrappers";
    fs::create_directories(dir + "/soundpack/music");
    std::error_code ignored;
    fs::copy_file(seeds / "short_stereo_22k.ogg", dir + "/soundpack/music/a.ogg", ignored);
    fs::copy_file(seeds / "short_mono.ogg", dir + "/soundpack/music/b.ogg", ignored);
    return dir;
  }();
  return root;
}

struct reader {
  const uint8_t* data;
  size_t size;
  uint8_t byte() { return size ? (--size, *data++) : 0; }
  template <class T, size_t n>
  const T& pick(const T (&table)[n]) {
    return table[byte() % n];
  }
  std::string name() {
    static const char* const known[] = {"music/a", "music/b", "music/c", "", "../soundpack/music/a",
                                        "soundpack/music/a.ogg", "soundpack/music/b.ogg", "/etc/hostname"};
    const uint8_t choice = byte();
    if (choice < 200) return known[choice % 8];
    std::string raw;  // a few bytes straight from the input
    for (int n = byte() % 12; n > 0 && size; --n) raw += static_cast<char>(byte());
    return raw;
  }
};

void check_levels(kesl_soundpack& pack) {
  for (const char* name : channel_names) {
    soundpack_music_channel* channel = pack.music_channel(name);
    if (!channel) continue;
    for (int i = 0; i < channel->playout_count(); ++i) {
      const int32_t level = channel->playout(i)->level();
      if (level < 0 || level > kesl_file_playout_object::level_full) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = pack_root();
  kesl_audio_set_running(true);
  kesl_audio_set_enabled(true);
  {
    kesl_soundpack pack;
    pack.set_paths(root.c_str(), nullptr);
    reader in{data, size};
    std::vector<int16_t> out(2 * 512);
    for (int step = 0; step < 64 && in.size; ++step) {
      const uint8_t kind = in.byte();
      if (kind >= 240) {
        pack.set_music_suspended(kind & 1);
      } else {
        kesl_music_operation operation;
        operation.channel_name = in.pick(channel_names);
        operation.op = in.pick(ops);
        operation.fadein = in.pick(fades);
        operation.fadeout = in.pick(fades);
        operation.loop = in.byte() & 1;
        operation.filename = in.name();
        string_buffer reason;
        if (!pack.control_music_playout(operation, reason) && reason.length() == 0) __builtin_trap();
      }
      for (int n = in.byte() % 8; n > 0; --n) {
        kesl_audio_mix(out.data(), 512);
        check_levels(pack);
      }
      collect_finished_audio_objects();
    }
  }
  if (kesl_file_playout_object::live_decoder_threads() != 0) __builtin_trap();
  // Everything the mixer still holds is let go before the next input.
  kesl_audio_set_enabled(false);
  kesl_audio_set_running(false);
  collect_finished_audio_objects();
  return 0;
}
