// bench-libs: vellmoor_audio
// The audio thread's cost: one 1,024-frame buffer (23 ms of sound) mixed from
// 1, 4, 16 and 64 sound-effect voices; 16 voices must take at most 230 µs, 1%
// of a core in real time. And the first play of a 10 s stereo effect, which
// decodes the whole file on the GUI thread: under 20 ms.
// Music: two streamed playouts (one always fading) among 14 effects must mix a
// buffer within the same 230 µs; a soft start of a music file (open and one
// second decoded ahead, on the GUI thread) must take under 10 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "audio/audio_mixer.h"
#include "audio/audio_playouts.h"
#include "audio/file_playout.h"
#include "audio/music_operation.h"
#include "audio/oggdec.h"
#include "audio/sound_effect.h"
#include "audio/soundpack.h"
#include "core/string_buffer.h"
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

// Two looping 10 s music files in root/soundpack/music/ ("a" and "b"); false
// (and the benchmark skipped) when they could not be made.
bool make_music(benchmark::State& state, const temp_folder& root) {
  std::string failed;
  for (const char* name : {"a", "b"}) {
    if (!make_ogg_file(root / ("soundpack/music/" + std::string(name) + ".ogg"), 10.0, 44100, 2, 440, &failed)) {
      state.SkipWithError(("could not make the file: " + failed).c_str());
      return false;
    }
  }
  return true;
}

void BM_mix_music_among_effects(benchmark::State& state) {
  kesl_set_debug_level(0);
  temp_folder root;
  if (!make_music(state, root)) return;
  constexpr int effects = 14;
  kesl_audio_buffer* buffer = effect_buffer();
  kesl_audio_set_running(true);
  kesl_audio_set_enabled(true);
  kesl_file_playout_object* music[2];
  string_buffer reason;
  for (int i = 0; i < 2; ++i) {
    music[i] = new kesl_file_playout_object(kesl_file_playout_object::default_ring_frames);
    music[i]->open((root / (i ? "soundpack/music/b.ogg" : "soundpack/music/a.ogg")).c_str(), reason);
    music[i]->set_loop(true);
    music[i]->set_fadein_time(7200);
    music[i]->start(reason, i == 0);  // the second one fades in
  }
  std::vector<int16_t> out(2 * buffer_frames);
  int played = 0;
  for (auto _ : state) {
    if (played % 40 == 0 || played % buffers_per_voice == 0) {
      state.PauseTiming();
      // The decoder threads' work, done here so the rings never run dry
      // however much faster than real time the loop runs.
      for (kesl_file_playout_object* playout : music) playout->decoder_pass();
      if (!music[1]->fading_in()) {
        music[1]->hard_suspend();
        music[1]->soft_unsuspend();  // fades in again from silence
      }
      if (played % buffers_per_voice == 0) {
        collect_finished_audio_objects();
        for (int v = 0; v < effects; ++v) new kesl_audio_playout_from_buffer(buffer);
        kesl_audio_mix(out.data(), 1);
      }
      state.ResumeTiming();
    }
    kesl_audio_mix(out.data(), buffer_frames);
    benchmark::DoNotOptimize(out.data());
    ++played;
  }
  for (kesl_file_playout_object* playout : music) playout->release();
  kesl_audio_set_enabled(false);
  kesl_audio_set_running(false);
  collect_finished_audio_objects();
  kesl_file_playout_object::wait_for_decoder_threads(2000);
  buffer->release();
  state.counters["effects"] = effects;
  state.counters["music_playouts"] = 2;
  state.counters["frames_per_buffer"] = buffer_frames;
}
BENCHMARK(BM_mix_music_among_effects)->Unit(benchmark::kMicrosecond);

void BM_soft_start_music(benchmark::State& state) {
  kesl_set_debug_level(0);
  temp_folder root;
  if (!make_music(state, root)) return;
  auto pack = std::make_unique<kesl_soundpack>();
  pack->set_paths(root.path().c_str(), nullptr);
  kesl_music_operation operation;
  operation.channel_name = "area";
  operation.op = kesl_music_operation::CHANNEL_CREATE;
  operation.fadein = operation.fadeout = 1500;
  string_buffer reason;
  pack->control_music_playout(operation, reason);
  operation.filename = "music/a";
  for (auto _ : state) {
    operation.op = kesl_music_operation::SOFT_START_PLAYOUT;
    if (!pack->control_music_playout(operation, reason)) {
      state.SkipWithError(reason.c_str());
      break;
    }
    state.PauseTiming();
    operation.op = kesl_music_operation::HARD_STOP;  // so the next start opens the file afresh
    pack->control_music_playout(operation, reason);
    collect_finished_audio_objects();  // the output is not running: the mixer lets go of it
    state.ResumeTiming();
  }
  pack.reset();
  state.counters["prefill_frames"] = 44100;
}
BENCHMARK(BM_soft_start_music)->Unit(benchmark::kMillisecond);

}  // namespace
