/*
 * Checks the mixer through the fake output backend of fake_output_test. The limiter
 * kesl_audio_compress is tested alone, and what fake_audio_backend::pump hears is tested for
 * registered objects, wall bumps and buffer playouts. Other tests cover the order in which objects
 * are mixed and when finished ones are let go. Objects join with register_audio_object or by
 * constructing a playout, are heard on the next pump, and are released only by
 * collect_finished_audio_objects on the calling thread. The buffer tests apply fade_in and
 * fade_out to a kesl_audio_buffer from make_buffer and read its samples directly.
 */
#include <climits>
#include <memory>
#include <vector>

#include "audio/audio_buffer.h"
#include "audio/audio_compress.h"
#include "audio/audio_playouts.h"
#include "audio_test_support.h"

namespace {

using frames = std::vector<std::pair<int16_t, int16_t>>;

// The value count is passed as the sample count, and frames() comes out as samples per channel:
// 2000 stereo values give 1000 frames, and zero channels give zero frames. Callers finish with
// release().
kesl_audio_buffer* make_buffer(int channels, std::vector<int16_t> values, int rate = 44100) {
  auto samples = std::make_unique<int16_t[]>(values.size());
  std::copy(values.begin(), values.end(), samples.get());
  return new kesl_audio_buffer(rate, channels, static_cast<int32_t>(values.size()), std::move(samples));
}

using mixer_test = fake_output_test;

}  // namespace

// The rows trace a piecewise-linear curve. Sums up to 16384 pass unchanged, and each doubling
// above that halves the slope: 1/4 up to 32768, 1/8 up to 65536, 1/16 up to 131072, then 1/32,
// capped at ±32767. Example: 20000 gives 16384 + 3616/4 = 17288, and 163835 gives 28672 + 32763/32
// = 29695. Negative sums mirror the positive ones, and INT32_MIN comes out at -32767.
TEST(audio_compress, keeps_sums_within_sixteen_bits_along_a_continuous_curve) {
  struct row {
    int32_t in;
    int16_t out;
  };
  const row rows[] = {
      {0, 0},           {1, 1},           {16383, 16383},   {16384, 16384},   {20000, 17288},
      {32767, 20479},   {32768, 20480},   {65535, 24575},   {65536, 24576},   {131071, 28671},
      {131072, 28672},  {163835, 29695},  {262143, 32767},  {262144, 32767},  {5000000, 32767},
      {-16384, -16384}, {-20000, -17288}, {-163835, -29695}, {-262144, -32767}, {INT32_MIN, -32767},
  };
  for (const row& r : rows) EXPECT_EQ(kesl_audio_compress(r.in), r.out) << "sum " << r.in;
}

// A disabled mixer still fills the buffer and reports complete. While starting, the first callback
// clears the starting flag and mixes nothing, even with an object registered.
TEST_F(mixer_test, callback_writes_silence_while_stopped_starting_or_idle) {
  kesl_audio_mix_result result;
  std::vector<int16_t> out = fake_audio_backend::pump(1024, &result);
  EXPECT_EQ(result, kesl_audio_mix_result::complete) << "not enabled";
  // 1024 frames of interleaved stereo are 2048 samples.
  EXPECT_EQ(out, std::vector<int16_t>(2048, 0)) << "the buffer is filled even when the stream completes";

  // With first_callback_on_start off, the pump below is the callback that clears the starting
  // flag.
  device_.first_callback_on_start = false;
  kesl_audio_set_starting(true);
  kesl_audio_set_enabled(true);
  recording_object::counters seen;
  register_audio_object(new recording_object(frames{{100, 100}}, &seen));
  out = fake_audio_backend::pump(16, &result);
  EXPECT_EQ(result, kesl_audio_mix_result::keep_going);
  EXPECT_FALSE(kesl_audio_starting()) << "the first callback announces that the stream runs";
  EXPECT_EQ(out, std::vector<int16_t>(32, 0)) << "the first callback mixes nothing";

  out = fake_audio_backend::pump(4, &result);
  // The one-frame object is heard only now, on the second callback, and the remaining three frames
  // are zero.
  EXPECT_EQ(out, (std::vector<int16_t>{100, 100, 0, 0, 0, 0, 0, 0}));
}

// An object with no frames ends on its first request, so the pump hears silence. It stays held
// until collection, which releases it exactly once.
TEST_F(mixer_test, an_object_that_ends_at_once_contributes_nothing_and_is_released_at_collection) {
  ASSERT_TRUE(start_portaudio());
  recording_object::counters seen;
  register_audio_object(new recording_object(frames{}, &seen));
  EXPECT_EQ(fake_audio_backend::pump(8), std::vector<int16_t>(16, 0));
  EXPECT_EQ(seen.released, 0) << "the audio thread never releases";
  collect_finished_audio_objects();
  EXPECT_EQ(seen.released, 1);
  EXPECT_EQ(seen.frames_after_end, 0) << "a finished object is never asked again";
}

// The bump ramps by 74 per frame (74, then 148) with both channels equal, peaks at 8214 and dips
// below -8000. Its last non-zero frame is at most 659, so frames 660 to 699 (80 samples) are
// silent.
TEST_F(mixer_test, wall_bump_is_a_660_frame_triangle_peaking_at_8214) {
  ASSERT_TRUE(start_portaudio());
  // Constructing the bump is enough to have it mixed; the pointer is not kept.
  new kesl_audio_wall_bump;
  std::vector<int16_t> out = fake_audio_backend::pump(700);
  EXPECT_EQ(out[0], 74);
  EXPECT_EQ(out[2], 148);
  int16_t peak = 0, trough = 0;
  int last_sound = -1;
  for (int f = 0; f < 700; ++f) {
    ASSERT_EQ(out[2 * f], out[2 * f + 1]) << "frame " << f;
    peak = std::max(peak, out[2 * f]);
    trough = std::min(trough, out[2 * f]);
    if (out[2 * f] != 0) last_sound = f;
  }
  EXPECT_EQ(peak, 8214);
  EXPECT_LT(trough, -8000);
  EXPECT_LE(last_sound, 659);
  EXPECT_EQ(std::vector<int16_t>(out.begin() + 2 * 660, out.end()), std::vector<int16_t>(80, 0));
}

// A playout holds a reference to its buffer: 2 while it plays, back to 1 once collection lets it
// go. Mono samples are written to both sides.
TEST_F(mixer_test, buffers_play_mono_on_both_sides_and_stereo_as_pairs_then_hand_back_their_reference) {
  ASSERT_TRUE(start_portaudio());
  kesl_audio_buffer* mono = make_buffer(1, {1, 2, 3});
  kesl_audio_buffer* stereo = make_buffer(2, {10, -10, 20, -20, 30, -30});
  new kesl_audio_playout_from_buffer(mono);
  EXPECT_EQ(mono->references(), 2);
  EXPECT_EQ(fake_audio_backend::pump(4), (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 0, 0}));
  new kesl_audio_playout_from_buffer(stereo);
  EXPECT_EQ(fake_audio_backend::pump(4), (std::vector<int16_t>{10, -10, 20, -20, 30, -30, 0, 0}));
  collect_finished_audio_objects();
  EXPECT_EQ(mono->references(), 1);
  EXPECT_EQ(stereo->references(), 1);
  mono->release();
  stereo->release();
}

TEST_F(mixer_test, sources_are_summed_before_the_limiter) {
  ASSERT_TRUE(start_portaudio());
  recording_object::counters seen;
  // Left: 5 × 32767 = 163835, in the 1/32 segment.
  for (int i = 0; i < 5; ++i) register_audio_object(new recording_object(frames{{32767, -32768}}, &seen));
  // Right: 5 × -32768 + 32767 = -131073, in the 1/32 segment.
  register_audio_object(new recording_object(frames{{0, 32767}, {20000, 0}}, &seen));
  // In the second frame only the last object sounds, so 20000 → 17288 on the left and 0 on the
  // right.
  EXPECT_EQ(fake_audio_backend::pump(2), (std::vector<int16_t>{29695, -28672, 17288, 0}));
}

// The order vector records which ids are asked for a frame. Ids 4 and 5, handed in after 1 to 3
// became active, are mixed ahead of them in the order they arrived.
TEST_F(mixer_test, new_objects_are_mixed_in_the_order_handed_in_ahead_of_older_ones) {
  ASSERT_TRUE(start_portaudio());
  recording_object::counters seen;
  std::vector<int> order;
  // Two frames each, so none ends during the first one-frame pump and 1 to 3 are still active for
  // the second.
  const frames two{{1, 1}, {1, 1}};
  for (int id : {1, 2, 3}) register_audio_object(new recording_object(two, &seen, &order, id));
  fake_audio_backend::pump(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  order.clear();
  register_audio_object(new recording_object(two, &seen, &order, 4));
  register_audio_object(new recording_object(two, &seen, &order, 5));
  fake_audio_backend::pump(1);
  EXPECT_EQ(order, (std::vector<int>{4, 5, 1, 2, 3}));
}

// 5 ms at 44100 Hz is 220 frames. Fade-in frame n is 10000·n/220 (1 → 45, 110 → 5000, 219 → 9955),
// and from frame 220 the level is full. The fade-out mirrors this from frame 999 back to 780.
TEST(audio_buffer, five_ms_fades_ramp_the_first_and_last_220_frames) {
  kesl_audio_buffer* buffer = make_buffer(2, std::vector<int16_t>(2 * 1000, 10000));
  buffer->fade_in(5);
  buffer->fade_out(5);
  const int16_t* s = buffer->samples();
  struct row {
    int frame;
    int16_t value;
  };
  const row rows[] = {{0, 0}, {1, 45}, {110, 5000}, {219, 9955}, {220, 10000},
                      {779, 10000}, {780, 9955}, {889, 5000}, {998, 45}, {999, 0}};
  for (const row& r : rows) {
    EXPECT_EQ(s[2 * r.frame], r.value) << "frame " << r.frame;
    EXPECT_EQ(s[2 * r.frame + 1], r.value) << "frame " << r.frame << ", right";
  }
  buffer->release();
}

// A 5 ms fade-out on a 100-frame buffer ramps only what exists: frame 99 reaches 0, and frame 0
// keeps 99/220 of -22000.
TEST(audio_buffer, fades_longer_than_the_buffer_or_of_no_length_stay_inside_it) {
  kesl_audio_buffer* shorter = make_buffer(1, std::vector<int16_t>(100, -22000));
  shorter->fade_out(5);
  EXPECT_EQ(shorter->samples()[99], 0);
  EXPECT_EQ(shorter->samples()[0], -9900) << "frame 0 is 99/220 of the way in from the end";
  shorter->release();

  // Zero and negative fade times leave every sample and the frame count as they were.
  kesl_audio_buffer* untouched = make_buffer(1, {500, 500});
  untouched->fade_in(0);
  untouched->fade_out(-3);
  EXPECT_EQ(untouched->samples()[0], 500);
  EXPECT_EQ(untouched->samples()[1], 500);
  EXPECT_EQ(untouched->frames(), 2);
  untouched->release();

  // Zero channels give zero frames, so a fade has nothing to ramp.
  kesl_audio_buffer* no_channels = make_buffer(0, {1});
  EXPECT_EQ(no_channels->frames(), 0);
  no_channels->fade_in(5);
  no_channels->release();
}
