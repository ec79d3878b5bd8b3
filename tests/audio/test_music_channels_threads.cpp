// Music channels and streamed playouts, heard through the mixer pump on this
// thread while each playout's real decoder thread runs beside it (so the
// ThreadSanitizer build runs these too). The first second is in the ring as
// soon as a start returns, so what the tests hear does not depend on the thread.
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <thread>

#include "audio/audio_compress.h"
#include "music_test_support.h"
#include "support/log_capture.h"

namespace {

using op = kesl_music_operation;

const int16_t gain_table[128] = {
    0,     1,     2,     3,     4,     6,     7,     8,     10,    12,    13,    15,    17,    19,    21,    24,
    26,    29,    31,    34,    37,    41,    44,    48,    52,    56,    61,    65,    71,    76,    82,    88,
    94,    101,   108,   116,   124,   133,   142,   152,   162,   173,   185,   197,   210,   224,   239,   255,
    271,   289,   308,   328,   349,   372,   396,   421,   448,   477,   508,   540,   574,   611,   650,   691,
    734,   781,   830,   882,   938,   997,   1059,  1126,  1196,  1271,  1351,  1435,  1525,  1620,  1721,  1829,
    1943,  2064,  2192,  2329,  2473,  2627,  2790,  2964,  3148,  3344,  3551,  3771,  4005,  4254,  4518,  4798,
    5095,  5411,  5746,  6102,  6480,  6882,  7308,  7761,  8241,  8751,  9293,  9868,  10479, 11127, 11815, 12546,
    13323, 14147, 15022, 15951, 16937, 17985, 19097, 20278, 21532, 22863, 24276, 25777, 27371, 29063, 30859, 32767};

// Returns stereo mixer output, two samples per frame.
std::vector<int16_t> pump(unsigned long frames) { return fake_audio_backend::pump(frames); }

// What the mixer makes of `frames` frames of the source at full level, from frame `from`.
bool heard_as_source(const std::vector<int16_t>& heard, const std::vector<int16_t>& source, std::size_t from = 0) {
  // Fails when the source does not reach far enough, so a short decode cannot pass. `from` counts
  // frames and is doubled into samples.
  if (source.size() < 2 * from + heard.size()) return false;
  for (std::size_t i = 0; i < heard.size(); ++i)
    if (heard[i] != kesl_audio_compress(source[2 * from + i])) return false;
  return true;
}

bool all_silent(const std::vector<int16_t>& out) {
  for (int16_t v : out)
    if (v != 0) return false;
  return true;
}

// Waits (bounded) until at most `count` decoder threads are left.
bool threads_drop_to(int count) {
  // Polls up to 300 times, 10 ms apart (about three seconds), because decoder threads end on their
  // own time.
  for (int i = 0; i < 300; ++i) {
    if (kesl_file_playout_object::live_decoder_threads() <= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

// Rows run in order on one channel, so each depends on those before it. 'area' is created on the
// third row, and the last rows delete it, after which operations fail again.
TEST_F(music_test, every_operation_answers_with_its_reason) {
  std::filesystem::create_directories(root_ / "junk");
  write_bytes(root_ / "junk/notogg.ogg", std::string(5000, 'x'));
  struct row {
    int32_t op;
    const char* channel;
    std::string file;
    bool ok;
    const char* reason;
  };
  // Channel names are case sensitive ('Area' fails). An unknown soft-start name succeeds, while
  // hard starts report why a file was refused. last_reason is empty after every success.
  const row rows[] = {
      {op::CHANNEL_CREATE, "", "", false, "arg 'channel' is required for all operations"},
      {op::SOFT_START_PLAYOUT, "", "music/town", false, "arg 'channel' is required for all operations"},
      {op::CHANNEL_CREATE, "area", "", true, ""},
      {op::CHANNEL_CREATE, "area", "", false, "channel 'area' already exists"},
      {op::SET_LOOP, "Area", "", false, "channel 'Area' does not exist"},
      {op::HARD_STOP, "tower", "", false, "channel 'tower' does not exist"},
      {op::INVALID, "area", "", false, "operation 0 currently unimplemented"},
      {7, "area", "", false, "operation 7 currently unimplemented"},
      {-3, "area", "", false, "operation -3 currently unimplemented"},
      {op::SOFT_START_PLAYOUT, "area", "music/nowhere", true, ""},
      {op::HARD_START_PLAYOUT, "area", "nowhere.ogg", false, "unable to open file"},
      {op::HARD_START_PLAYOUT, "area", "junk/notogg.ogg", false, "file does not appear to contain an ogg bitstream"},
      {op::SOFT_START_PLAYOUT, "area", "music/town", true, ""},
      {op::HARD_START_PLAYOUT, "area", hard_name("fields"), true, ""},
      {op::CONFIGURE, "area", "", true, ""},
      {op::SET_FADEIN, "area", "", true, ""},
      {op::SET_FADEOUT, "area", "", true, ""},
      {op::SET_LOOP, "area", "", true, ""},
      {op::SOFT_SUSPEND, "area", "", true, ""},
      {op::HARD_SUSPEND, "area", "", true, ""},
      {op::SOFT_UNSUSPEND, "area", "", true, ""},
      {op::HARD_UNSUSPEND, "area", "", true, ""},
      {op::SOFT_STOP, "area", "", true, ""},
      {op::HARD_STOP, "area", "", true, ""},
      {op::CHANNEL_DELETE, "area", "", true, ""},
      {op::SET_FADEIN, "area", "", false, "channel 'area' does not exist"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.op) + " on '" + r.channel + "' with '" + r.file + "'");
    EXPECT_EQ(run(r.op, r.channel, r.file), r.ok);
    EXPECT_EQ(last_reason, r.reason);
  }
  EXPECT_EQ(channel("area"), nullptr);
}

// create takes fade-in, fade-out and loop. Each SET_ operation reads only its own argument, so the
// 9s are ignored, and CONFIGURE sets all three. A running playout keeps the steps it was made
// with, and only later playouts get the new ones.
TEST_F(music_test, settings_change_the_channel_for_playouts_made_later) {
  ASSERT_TRUE(create("area", 1500, 3000, 1));
  soundpack_music_channel* area = channel("area");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->fadein(), 1500);
  EXPECT_EQ(area->fadeout(), 3000);
  EXPECT_EQ(area->loop(), 1);
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  kesl_file_playout_object* town = area->current();
  const int32_t town_step = town->fadein_step();

  ASSERT_TRUE(run(op::SET_FADEIN, "area", "", 100, 9, 9));
  EXPECT_EQ(area->fadein(), 100);
  EXPECT_EQ(area->fadeout(), 3000) << "only the one value changes";
  ASSERT_TRUE(run(op::SET_FADEOUT, "area", "", 9, 200, 9));
  ASSERT_TRUE(run(op::SET_LOOP, "area", "", 9, 9, 0));
  EXPECT_EQ(area->fadeout(), 200);
  EXPECT_EQ(area->loop(), 0);
  EXPECT_EQ(town->fadein_step(), town_step) << "a running playout keeps its fades";

  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/fields"));
  // Step = 0x40000000 / frames: 100 ms is 4410 frames and 200 ms is 8820.
  EXPECT_EQ(area->current()->fadein_step(), 0x40000000 / 4410);
  EXPECT_EQ(area->current()->fadeout_step(), 0x40000000 / 8820);
  ASSERT_TRUE(run(op::CONFIGURE, "area", "", 10, 20, 1));
  EXPECT_EQ(area->fadein(), 10);
  EXPECT_EQ(area->fadeout(), 20);
  EXPECT_EQ(area->loop(), 1);
}

// The log names the operation by number, with HARD_START_PLAYOUT shown as op 11, and a failed open
// logs the full path and the reason.
TEST_F(music_test, operations_and_open_failures_are_logged) {
  ASSERT_TRUE(create("area"));
  log_capture log(3);
  run(op::HARD_START_PLAYOUT, "area", "nowhere.ogg", 5, 6, 1);
  EXPECT_TRUE(log.contains("kesl_soundpack::control_music_playout() - op 11, channame 'area', fadein 5, fadeout 6, "
                           "loop 1, fname 'nowhere.ogg'\n"));
  EXPECT_TRUE(log.contains("Error in soundpack_music_channel::create_and_start_new_playout_object(), unable to open "
                           "file '" +
                           (root_ / "nowhere.ogg") + "', reason 'unable to open file'.\n"));
  // An unknown soft-start name is a warning, and the channel goes on with an empty filename.
  run(op::SOFT_START_PLAYOUT, "area", "music/nowhere");
  EXPECT_TRUE(log.contains("Warning in kesl_soundpack::music_try_soft_start(), no valid path found for "
                           "'music/nowhere'.  Using empty filename.\n"));
}

// Step = 0x40000000 / (ms × 44.1 frames): 7200 ms is 317,520 frames → 3381, and 1 ms is 44 frames.
// Zero and negative times give 0. Times above 7200 ms are refused with a log line and leave the
// previous step in place.
TEST(music_playout, fade_times_become_steps_and_out_of_range_values_are_harmless) {
  struct row {
    int32_t ms;
    int32_t step;  // -1: refused, the previous step stays
  };
  const row rows[] = {
      {7200, 3381},     {1, 0x40000000 / 44}, {1000, 0x40000000 / 44100}, {0, 0},
      {-5, 0},          {INT32_MIN, 0},       {7201, -1},                 {INT32_MAX, -1},
  };
  // The playout is never started here; only its step setters are exercised.
  auto* playout = new kesl_file_playout_object(kesl_file_playout_object::default_ring_frames);
  log_capture log(1);
  for (const row& r : rows) {
    SCOPED_TRACE(r.ms);
    // Setting 1000 ms before each row gives the refused rows a known previous step to keep.
    playout->set_fadein_time(1000);
    playout->set_fadeout_time(1000);
    log.clear();
    playout->set_fadein_time(r.ms);
    playout->set_fadeout_time(r.ms);
    const int32_t expected = r.step < 0 ? 0x40000000 / 44100 : r.step;
    EXPECT_EQ(playout->fadein_step(), expected);
    EXPECT_EQ(playout->fadeout_step(), expected);
    EXPECT_EQ(log.contains("Error in kesl_file_playout_object::set_fadein_time(), fade-in times exceeding two hours "
                           "are not supported."),
              r.step < 0);
    EXPECT_EQ(log.contains("Error in kesl_file_playout_object::set_fadeout_time(), fade-out times exceeding two "
                           "hours are not supported."),
              r.step < 0);
  }
  playout->release();
}

// A 3-frame ring is logged as too small, but the object is still made. Starting it without a
// filename fails and gives a reason.
TEST(music_playout, a_start_without_a_file_fails_and_a_tiny_ring_is_enlarged) {
  log_capture log(1);
  auto* playout = new kesl_file_playout_object(3);
  EXPECT_TRUE(log.contains("Error in kesl_file_playout_object::kesl_file_playout_object(), incoming buffer size of 3 "
                           "is too small."));
  string_buffer reason;
  EXPECT_FALSE(playout->start(reason, false));
  EXPECT_STREQ(reason.c_str(), "nothing to play out, no filename set");
  EXPECT_FALSE(playout->playing());
  playout->release();
}

// Rebuilds the expected fade frame by frame. The level grows by one step each frame and the gain
// is gain_table[level >> 23]. Once the index reaches 127, the gain is 0x8000, so (gain × s) >> 15
// is s, and the level is pinned at full. Every sample must equal that product after the limiter.
TEST_F(music_test, fade_in_follows_the_gain_table_frame_by_frame) {
  ASSERT_TRUE(create("area", 100, 100));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  const std::vector<int16_t> heard = pump(6000);
  const std::vector<int16_t> source = decoded("town");
  // 100 ms is 4410 frames.
  const int32_t step = 0x40000000 / 4410;
  int32_t level = 0;
  int mismatches = 0;
  for (int f = 0; f < 6000; ++f) {
    level += step;
    int32_t gain = 0x8000;
    if ((level >> 23) < 127)
      gain = gain_table[level >> 23];
    else
      level = 0x3FFFFFFF;
    for (int c = 0; c < 2; ++c)
      if (heard[2 * f + c] != kesl_audio_compress((gain * source[2 * f + c]) >> 15)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
  // The envelope in windows of 10 ms rises throughout the fade and then holds.
  double before = -1;
  // Ten 441-frame windows cover the 100 ms fade. Afterwards the level holds near the rms of a
  // half-scale sine, 16384/√2 ≈ 11585, and the first 10 ms stay under 50.
  for (int w = 0; w < 10; ++w) {
    const double now = rms(heard, w * 441, 441);
    EXPECT_GT(now, before) << "window " << w;
    before = now;
  }
  EXPECT_NEAR(rms(heard, 5000, 1000), 16384 / std::sqrt(2.0), 300);
  EXPECT_LT(rms(heard, 0, 441), 50);
}

// A 1 ms step is 0x40000000 / 44 = 24,403,223. After 43 frames the level is 1,049,338,589 (index
// 125). After 44 it is 1,073,741,812, index 127, which ends the fade and pins the level at
// 0x3FFFFFFF.
TEST_F(music_test, a_one_ms_fade_in_is_at_full_level_after_44_frames) {
  ASSERT_TRUE(create("area", 1, 0));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  kesl_file_playout_object* town = channel("area")->current();
  pump(43);
  EXPECT_TRUE(town->fading_in());
  EXPECT_LT(town->level(), 0x3FFFFFFF);
  pump(1);
  EXPECT_FALSE(town->fading_in());
  EXPECT_EQ(town->level(), 0x3FFFFFFF);
}

// The channel stores 7201 ms, but the playout refuses it. The first 100 frames already match the
// source at full level.
TEST_F(music_test, a_fade_above_the_limit_is_refused_and_the_music_plays_at_once) {
  ASSERT_TRUE(create("area"));
  ASSERT_TRUE(run(op::SET_FADEIN, "area", "", 7201));
  EXPECT_EQ(channel("area")->fadein(), 7201) << "the channel keeps what it was told";
  log_capture log(1);
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  EXPECT_TRUE(log.contains("fade-in times exceeding two hours are not supported."));
  const std::vector<int16_t> heard = pump(100);
  const std::vector<int16_t> source = decoded("town");
  EXPECT_TRUE(heard_as_source(heard, source));
}

// A hard start cuts the old playout even with a 2000 ms fade-out set. Because the old playout is
// suspended at once, it is cleaned up, leaving one playout.
TEST_F(music_test, hard_start_silences_the_old_playout_at_the_next_frame) {
  ASSERT_TRUE(create("area", 0, 2000));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "area", hard_name("town")));
  kesl_file_playout_object* town = channel("area")->current();
  EXPECT_FALSE(all_silent(pump(100)));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "area", hard_name("fields")));
  EXPECT_NE(channel("area")->current(), town);
  EXPECT_EQ(channel("area")->playout_count(), 1) << "suspended at once, so cleaned up";
  const std::vector<int16_t> heard = pump(512);
  EXPECT_TRUE(heard_as_source(heard, decoded("fields"))) << "only the new file is heard";
}

// With 100 ms fades (4410 frames), 4500 frames after the switch town is suspended and fields is at
// full level.
TEST_F(music_test, soft_start_fades_the_old_playout_out_and_cleanup_removes_it) {
  ASSERT_TRUE(create("area", 100, 100));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  kesl_file_playout_object* town = channel("area")->current();
  pump(5000);
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/fields"));
  kesl_file_playout_object* fields = channel("area")->current();
  EXPECT_NE(fields, town);
  EXPECT_TRUE(town->fading_out());
  EXPECT_TRUE(fields->fading_in());
  EXPECT_EQ(channel("area")->playout_count(), 2) << "still fading";
  pump(4500);
  EXPECT_TRUE(town->suspended());
  EXPECT_EQ(fields->level(), 0x3FFFFFFF);
  ASSERT_TRUE(run(op::SOFT_UNSUSPEND, "area"));  // any channel operation cleans up
  ASSERT_EQ(channel("area")->playout_count(), 1);
  EXPECT_EQ(channel("area")->playout(0), fields);
  EXPECT_TRUE(threads_drop_to(1)) << "the old playout's decoder thread ends";
}

// Starting the file a suspended playout already holds revives that playout with a fade-in. No
// second playout or decoder thread is made.
TEST_F(music_test, the_same_file_twice_keeps_one_playout_and_one_thread) {
  ASSERT_TRUE(create("area", 100, 100));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  kesl_file_playout_object* town = channel("area")->current();
  pump(5000);
  ASSERT_TRUE(run(op::SOFT_SUSPEND, "area"));
  pump(5000);
  ASSERT_TRUE(town->suspended());
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  EXPECT_EQ(channel("area")->current(), town);
  EXPECT_EQ(channel("area")->playout_count(), 1);
  EXPECT_FALSE(town->suspended());
  EXPECT_TRUE(town->fading_in());
  EXPECT_EQ(kesl_file_playout_object::live_decoder_threads(), 1);
}

// Suspension keeps the position: the 700 suspended frames are silent, and the next 1000 frames
// match the source from frame 1000 on.
TEST_F(music_test, a_resumed_playout_continues_where_it_was_suspended) {
  ASSERT_TRUE(create("area"));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "area", hard_name("town")));
  const std::vector<int16_t> first = pump(1000);
  ASSERT_TRUE(run(op::HARD_SUSPEND, "area"));
  EXPECT_TRUE(all_silent(pump(700)));
  ASSERT_TRUE(run(op::HARD_UNSUSPEND, "area"));
  const std::vector<int16_t> second = pump(1000);
  const std::vector<int16_t> source = decoded("town");
  EXPECT_TRUE(heard_as_source(first, source));
  EXPECT_TRUE(heard_as_source(second, source, 1000));
}

// 45 pumps of 1024 frames are 46,080 frames. At most two silent frames in a row are allowed
// anywhere, including across each loop point.
TEST_F(music_test, a_looping_file_goes_on_without_a_gap) {
  ASSERT_TRUE(create("area", 0, 0, 1));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "area", hard_name("short")));  // 13,230 frames
  kesl_file_playout_object* playout = channel("area")->current();
  int longest_silence = 0;
  int silence = 0;
  for (int chunk = 0; chunk < 45; ++chunk) {  // about three times round
    const std::vector<int16_t> heard = pump(1024);
    for (std::size_t f = 0; f < 1024; ++f) {
      silence = heard[2 * f] == 0 && heard[2 * f + 1] == 0 ? silence + 1 : 0;
      longest_silence = std::max(longest_silence, silence);
    }
    playout->decoder_pass();  // the thread's work, without waiting for its pause
  }
  EXPECT_LE(longest_silence, 2);
  EXPECT_FALSE(playout->finished());
}

// A mono file gives the same value on both sides. The six-channel file is finished right after its
// start, and after a pump and a collection the mixer no longer holds it.
TEST_F(music_test, mono_is_heard_on_both_sides_and_six_channels_end_at_once) {
  ASSERT_TRUE(create("area"));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "area", hard_name("mono")));
  const std::vector<int16_t> heard = pump(500);
  EXPECT_FALSE(all_silent(heard));
  for (int f = 0; f < 500; ++f) ASSERT_EQ(heard[2 * f], heard[2 * f + 1]) << "frame " << f;

  ASSERT_TRUE(create("tower"));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "tower", hard_name("six")));
  kesl_file_playout_object* six = channel("tower")->current();
  EXPECT_TRUE(six->finished());
  pump(10);
  collect_finished_audio_objects();
  EXPECT_FALSE(six->playing()) << "the mixer let it go";
}

// With no channel, suspend-all and resume-all both fail and the suspended flag stays off. With two
// channels, each one is logged as it is suspended and the output goes silent; resuming brings the
// sound back.
TEST_F(music_test, suspending_all_needs_a_channel) {
  log_capture log(1);
  EXPECT_FALSE(pack_->music_try_suspend_all_channels());
  EXPECT_FALSE(pack_->music_suspended());
  EXPECT_TRUE(log.contains("kesl_soundpack::music_try_suspend_all_channels() failed, no channels found.\n"));
  EXPECT_FALSE(pack_->music_try_resume_all_channels());
  EXPECT_TRUE(log.contains("kesl_soundpack::music_try_resume_all_channels() failed, no channels found.\n"));

  ASSERT_TRUE(create("area"));
  ASSERT_TRUE(create("tower"));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "area", hard_name("town")));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "tower", hard_name("fields")));
  EXPECT_TRUE(pack_->music_try_suspend_all_channels());
  EXPECT_TRUE(pack_->music_suspended());
  EXPECT_TRUE(log.contains("kesl_soundpack::music_try_suspend_all_channels() suspended channel 'area'.\n"));
  EXPECT_TRUE(log.contains("kesl_soundpack::music_try_suspend_all_channels() suspended channel 'tower'.\n"));
  EXPECT_TRUE(all_silent(pump(100)));
  EXPECT_TRUE(pack_->music_try_resume_all_channels());
  EXPECT_FALSE(pack_->music_suspended());
  EXPECT_TRUE(log.contains("kesl_soundpack::music_try_resume_all_channels() resumed channel 'tower'.\n"));
  EXPECT_FALSE(all_silent(pump(100)));
}

// A stopped or finished playout is never reused: the same name makes a new playout, which is heard
// near full level again (rms above 10000).
TEST_F(music_test, a_file_starts_afresh_after_a_soft_stop_or_after_it_ended) {
  ASSERT_TRUE(create("area", 50, 50));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  kesl_file_playout_object* first = channel("area")->current();
  pump(3000);
  ASSERT_TRUE(run(op::SOFT_STOP, "area"));
  pump(3000);
  ASSERT_TRUE(first->stopped());
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  EXPECT_NE(channel("area")->current(), first);
  const std::vector<int16_t> after_stop = pump(4000);
  EXPECT_GT(rms(after_stop, 3000, 1000), 10000);

  ASSERT_TRUE(create("tower"));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "tower", hard_name("short")));
  kesl_file_playout_object* bell = channel("tower")->current();
  // 16,000 frames run past the 13,230-frame file.
  pump(16000);  // past its end
  ASSERT_TRUE(bell->finished());
  // Stops the area channel so the loudness measured below is the tower's alone.
  ASSERT_TRUE(run(op::HARD_STOP, "area"));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "tower", hard_name("short")));
  EXPECT_NE(channel("tower")->current(), bell);
  EXPECT_GT(rms(pump(1000), 0, 1000), 10000);
}

// After the output restarts, a playout suspended before the stop is not playing until
// SOFT_UNSUSPEND. After a second restart, a soft start of another file leaves one playout and one
// decoder thread.
TEST_F(music_test, after_the_output_restarted_a_playout_resumes_or_suspends_at_once) {
  ASSERT_TRUE(create("area", 50, 50));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  kesl_file_playout_object* town = channel("area")->current();
  pump(3000);
  ASSERT_TRUE(run(op::SOFT_SUSPEND, "area"));
  pump(3000);
  ASSERT_TRUE(town->suspended());
  stop_portaudio();  // sounds and music off, then music on again
  ASSERT_TRUE(start_portaudio());
  pump(16);
  EXPECT_FALSE(town->playing());
  ASSERT_TRUE(run(op::SOFT_UNSUSPEND, "area"));
  EXPECT_TRUE(town->playing());
  EXPECT_GT(rms(pump(4000), 3000, 1000), 10000);

  stop_portaudio();
  ASSERT_TRUE(start_portaudio());
  pump(16);
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/fields"));
  EXPECT_EQ(channel("area")->playout_count(), 1) << "the suspend completed at once and cleanup removed it";
  EXPECT_TRUE(threads_drop_to(1));
}

// While music is suspended, playouts started on any channel stay silent, even when the same name
// is started again. Clearing the flag lets the current town playout begin its fade-in.
TEST_F(music_test, while_music_is_switched_off_new_playouts_wait_silently) {
  pack_->set_music_suspended(true);  // before any channel exists
  EXPECT_TRUE(pack_->music_suspended());
  ASSERT_TRUE(create("area", 100, 100));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  ASSERT_TRUE(create("tower"));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "tower", hard_name("fields")));
  EXPECT_TRUE(all_silent(pump(3000)));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));  // found again, still silent
  EXPECT_TRUE(all_silent(pump(1000)));

  pack_->set_music_suspended(false);
  EXPECT_FALSE(pack_->music_suspended());
  kesl_file_playout_object* town = channel("area")->current();
  EXPECT_TRUE(town->fading_in()) << "the town theme comes in with its fade";
  const std::vector<int16_t> heard = pump(6000);
  EXPECT_GT(rms(heard, 5000, 1000), 10000);
}

// Soft-start names that climb out of the pack, are absolute, use a backslash or name a FIFO find
// no path. They start nothing but still return success. Hard-start names fail with 'unable to open
// file' when they are an outside absolute path, climb upwards, name a FIFO, hold a '.' part or
// carry a drive prefix.
TEST_F(music_test, music_names_from_the_server_stay_inside_the_pack) {
  // A FIFO with a music name inside the pack. Opening it for reading would wait for a writer, so
  // the loops below show it is refused before any open.
  ASSERT_EQ(mkfifo((root_ / "soundpack/music/pipe.ogg").c_str(), 0600), 0);
  ASSERT_TRUE(create("area"));
  for (const std::string name : {"../soundpack/music/town", "/etc/hostname", "music\\town", "music/pipe"}) {
    SCOPED_TRACE(name);
    log_capture log(3);
    EXPECT_TRUE(run(op::SOFT_START_PLAYOUT, "area", name));
    EXPECT_TRUE(log.contains("no valid path found for '" + name + "'"));
    EXPECT_EQ(channel("area")->playout_count(), 0);
  }
  const std::string outside = *made_ / "town.ogg";  // a good file, outside the configuration folder
  for (const std::string& name : {outside, std::string("../") + hard_name("town"), std::string("soundpack/music/pipe.ogg"),
                                 std::string("soundpack/./music/town.ogg"), std::string("c:soundpack/music/town.ogg")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(run(op::HARD_START_PLAYOUT, "area", name));
    EXPECT_EQ(last_reason, "unable to open file");
    EXPECT_EQ(channel("area")->playout_count(), 0);
  }
}

// A refused soft-start name suspends the channel at once, with no fade-out, just like an unknown
// name; cleanup then leaves nothing playing.
TEST_F(music_test, a_refused_soft_start_name_suspends_the_channel_like_an_unknown_one) {
  ASSERT_TRUE(create("area"));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "area", hard_name("town")));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "../elsewhere"));
  EXPECT_EQ(channel("area")->current(), nullptr);
  EXPECT_EQ(channel("area")->playout_count(), 0) << "suspended at once (no fade-out) and cleaned up";
  EXPECT_TRUE(all_silent(pump(100)));
}

// Right after the reset the count is 0, so destroying the pack waits for every decoder thread to
// end.
TEST_F(music_test, destroying_the_sound_pack_ends_every_decoder_thread) {
  ASSERT_TRUE(create("area", 0, 0, 1));
  ASSERT_TRUE(create("tower", 0, 0, 1));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "area", hard_name("town")));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "tower", hard_name("fields")));
  EXPECT_EQ(kesl_file_playout_object::live_decoder_threads(), 2);
  pack_.reset();
  EXPECT_EQ(kesl_file_playout_object::live_decoder_threads(), 0);
}

// Even the thread of a channel deleted just before is gone once the reset returns.
TEST_F(music_test, destroying_the_sound_pack_waits_for_the_thread_of_a_channel_just_deleted) {
  ASSERT_TRUE(create("area", 0, 0, 1));
  ASSERT_TRUE(run(op::HARD_START_PLAYOUT, "area", hard_name("town")));
  ASSERT_TRUE(run(op::CHANNEL_DELETE, "area", ""));
  pack_.reset();
  EXPECT_EQ(kesl_file_playout_object::live_decoder_threads(), 0);
}
