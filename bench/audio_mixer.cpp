// bench-libs: vellmoor_audio
// The audio thread's cost: one 1,024-frame buffer (23 ms of sound) mixed from
// 1, 4, 16 and 64 sound-effect voices; 16 voices must take at most 230 µs, 1%
// of a core in real time. And the first play of a 10 s stereo effect, which
// decodes the whole file on the GUI thread: under 20 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "audio/audio_mixer.h"
#include "audio/audio_playouts.h"
#include "audio/oggdec.h"
#include "audio/sound_effect.h"
#include "audio/ogg_fixtures.h"  // tests/audio/
#include "core/log.h"

namespace {

constexpr unsigned long buffer_frames = 1024;

constexpr int buffers_per_voice = 400;

// A stereo effect that lasts exactly 400 buffers (about 9.3 s).
kesl_audio_buffer* effect_buffer() {
  constexpr int frames = buffers_per_voice * buffer_frames;
  auto samples = std::make_unique<int16_t[]>(2 * frames);
  for (int i = 0; i < 2 * frames; ++i) samples[i] = static_cast<int16_t>((i * 97) % 20000 - 10000);
  return new kesl_audio_buffer(44100, 2, 2 * frames, std::move(samples));
}

void BM_mix_effect_voices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  kesl_audio_buffer* buffer = effect_buffer();
  // The mixer runs as in a started stream, with this thread as the audio thread.
  kesl_audio_set_running(true);
  kesl_audio_set_enabled(true);
  std::vector<int16_t> out(2 * buffer_frames);
  int played = 0;
  for (auto _ : state) {
    if (played % buffers_per_voice == 0) {
      state.PauseTiming();
      collect_finished_audio_objects();
      for (int v = 0; v < voices; ++v) new kesl_audio_playout_from_buffer(buffer);
      kesl_audio_mix(out.data(), 1);  // moves them to the active list
      state.ResumeTiming();
    }
    kesl_audio_mix(out.data(), buffer_frames);
    benchmark::DoNotOptimize(out.data());
    ++played;
  }
  kesl_audio_set_enabled(false);
  kesl_audio_set_running(false);
  collect_finished_audio_objects();
  buffer->release();
  state.counters["voices"] = voices;
  state.counters["frames_per_buffer"] = buffer_frames;
  state.counters["buffer_us_of_sound"] = buffer_frames * 1e6 / 44100.0;  // the time budget: 230 µs is 1% of it
}
BENCHMARK(BM_mix_effect_voices)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_decode_ten_second_stereo_effect(benchmark::State& state) {
  kesl_set_debug_level(0);
  temp_folder folder;
  const std::string file = folder / "ten_seconds.ogg";
  std::string failed;
  if (!make_ogg_file(file, 10.0, 44100, 2, 440, &failed)) {
    state.SkipWithError(("could not make the file: " + failed).c_str());
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    kesl_sound_effect effect("ten_seconds");
    effect.load_from_ogg_file(file.c_str());
    if (effect.state() != kesl_sound_effect::loaded) {
      state.SkipWithError("the effect did not load");
      return;
    }
    bytes += int64_t{effect.buffer()->sample_count()} * 2;
  }
  state.SetBytesProcessed(bytes);
  state.counters["decoded_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_decode_ten_second_stereo_effect)->Unit(benchmark::kMillisecond);

}  // namespace
