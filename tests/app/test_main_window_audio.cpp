// The main window's sound feature on a scripted device: it opens the output
// once at start-up when a switch is on and switches both off when no device
// opens; it answers the configuration's audio questions from the sound pack;
// and it carries the session's sounds, music operations and wall bumps there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/wx/mw_audio.h"
#include "audio/audio_test_support.h"
#include "audio/music_channel.h"
#include "audio/soundpack.h"
#include "config/config_test_env.h"
#include "config/system_config.h"
#include "config/tessel_config.h"

namespace {

class main_window_audio_test : public config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    // Swaps in the scripted device and keeps the previous backend for TearDown; stopping the
    // output on both sides keeps one test's running output from carrying into the next.
    previous_ = kesl_audio_use_backend(&device);
    stop_portaudio();
  }
  void TearDown() override {
    stop_portaudio();
    kesl_audio_use_backend(previous_);
    config_dir_test::TearDown();
  }

  // Counts how many times the output was opened on the scripted device.
  int opens() const { return static_cast<int>(std::count(device.calls.begin(), device.calls.end(), "open")); }

  static bool silent(const std::vector<int16_t>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
  }

  fake_audio_backend device;
  kesl_audio_backend* previous_ = nullptr;
  kesl_client_system_config system;
  TesselConfig config{system};
  int64_t now_us = 0;
  // The loop reads the test's own microsecond clock, so the once-a-second step runs only when a
  // test advances now_us.
  kesl_main_loop loop{[this] { return now_us; }};
};

TEST_F(main_window_audio_test, start_opens_the_output_once_and_the_switches_reach_the_sound_pack) {
  kesl_mw_audio audio(config, loop);
  audio.start();
  EXPECT_TRUE(audio_output_running());
  EXPECT_EQ(opens(), 1);
  EXPECT_FALSE(audio.soundpack().sound_effects_muted());
  EXPECT_FALSE(audio.soundpack().music_suspended());

  // Turning effects off mutes the pack but keeps the output open for music.
  config.SetSystemAudio(0);
  EXPECT_TRUE(audio.soundpack().sound_effects_muted());
  EXPECT_TRUE(audio_output_running()) << "music still wants the output";
  // With music off too, nothing needs the output and it closes.
  config.SetSystemMusic(0);
  EXPECT_TRUE(audio.soundpack().music_suspended());
  EXPECT_FALSE(audio_output_running()) << "both switches off close the output";
  // Turning music on again reopens the output, the second open counted below.
  config.SetSystemMusic(1);
  EXPECT_FALSE(audio.soundpack().music_suspended());
  EXPECT_TRUE(audio_output_running());

  // Closing stops the output; a second start does not run the start-up step again.
  audio.stop();
  EXPECT_FALSE(audio_output_running());
  // After stop, start does not reopen the output, so the open count stays at 2.
  audio.start();
  EXPECT_FALSE(audio_output_running());
  EXPECT_EQ(opens(), 2);
}

TEST_F(main_window_audio_test, a_device_that_cannot_open_switches_both_off_and_silences_the_pack) {
  // A failed open makes start switch both system settings off and leave the pack muted and
  // suspended.
  device.open_error = -9996;
  kesl_mw_audio audio(config, loop);
  audio.start();
  EXPECT_FALSE(audio_output_running());
  EXPECT_EQ(system.system_audio_enable(), 0);
  EXPECT_EQ(system.system_music_enable(), 0);
  EXPECT_TRUE(audio.soundpack().sound_effects_muted());
  EXPECT_TRUE(audio.soundpack().music_suspended());
}

TEST_F(main_window_audio_test, no_output_is_opened_while_both_switches_are_off) {
  system.set_system_audio(0);
  system.set_system_music(0);
  kesl_mw_audio audio(config, loop);
  audio.start();
  // With both settings off at start-up, the device is never opened.
  EXPECT_EQ(opens(), 0);
  EXPECT_TRUE(audio.soundpack().sound_effects_muted());
  EXPECT_TRUE(audio.soundpack().music_suspended());
}

TEST_F(main_window_audio_test, the_session_port_plays_pack_sounds_and_carries_music_operations) {
  ASSERT_TRUE(make_ogg(path("soundpack/chime.ogg"), 0.2));
  kesl_mw_audio audio(config, loop);
  audio.start();
  kesl_audio_port& port = audio.session_port();

  port.play_sound("chime");
  // An unknown sound name queues nothing, so only the chime is queued.
  port.play_sound("no such sound");
  EXPECT_EQ(audio.sounds_queued(), 1);
  // Pumping a buffer from the scripted device shows the chime is really mixed into the output.
  EXPECT_FALSE(silent(fake_audio_backend::pump(1024)));

  kesl_soundpack_rpc::music_playout_data create;
  create.set_channel_name("area");
  create.set_op(kesl_soundpack_rpc::music_playout_data::CHANNEL_CREATE);
  create.set_fadein(1500);
  create.set_fadeout(3000);
  create.set_loop(1);
  std::string reason;
  ASSERT_TRUE(port.music_operation(create, &reason)) << reason;
  const soundpack_music_channel* channel = audio.soundpack().music_channel("area");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->fadein(), 1500);
  EXPECT_EQ(channel->fadeout(), 3000);
  EXPECT_EQ(channel->loop(), 1);

  // Creating a channel whose name already exists fails and reports the reason.
  EXPECT_FALSE(port.music_operation(create, &reason));
  EXPECT_EQ(reason, "channel 'area' already exists");

  ASSERT_TRUE(make_ogg(path("soundpack/music/town.ogg"), 1.0));
  kesl_soundpack_rpc::music_playout_data start;
  start.set_channel_name("area");
  start.set_op(kesl_soundpack_rpc::music_playout_data::SOFT_START_PLAYOUT);
  // The file is named without extension and under the pack; the channel resolves it to the .ogg
  // file in the pack's music folder.
  start.set_filename("music/town");
  reason.clear();
  ASSERT_TRUE(port.music_operation(start, &reason)) << reason;
  ASSERT_EQ(audio.music_channels().size(), 1u);
  EXPECT_EQ(audio.music_channels()[0].name, "area");
  EXPECT_EQ(audio.music_channels()[0].current_file, path("soundpack/music/town.ogg"));
}

TEST_F(main_window_audio_test, the_wall_bump_sounds_even_with_effects_off_and_not_without_an_output) {
  kesl_mw_audio audio(config, loop);
  ASSERT_FALSE(audio_output_running());
  // The bump asked for before any output exists produces no sound, even once the output opens.
  audio.play_wall_bump();  // no output yet: nothing is made
  audio.start();
  config.SetSystemAudio(0);
  ASSERT_TRUE(audio_output_running());
  EXPECT_TRUE(silent(fake_audio_backend::pump(1024))) << "a bump from before the output plays late";
  // The bump plays even though effects are switched off.
  audio.play_wall_bump();
  EXPECT_FALSE(silent(fake_audio_backend::pump(1024)));
  fake_audio_backend::pump(1024);  // the bump is over within one buffer
  EXPECT_TRUE(silent(fake_audio_backend::pump(1024)));
}

TEST_F(main_window_audio_test, finished_sounds_are_released_by_the_main_loops_once_a_second_step) {
  kesl_mw_audio audio(config, loop);
  audio.start();
  loop.main_loop_pass();
  recording_object::counters seen;
  // The recording object counts how often the mixer releases it; it plays to its end within the
  // one pumped buffer.
  register_audio_object(new recording_object({{100, 100}}, &seen));
  fake_audio_backend::pump(1024);  // plays it to its end
  // A finished sound is not released while mixing, only by the main loop.
  EXPECT_EQ(seen.released, 0);
  // Moving the clock a full second makes the next pass run the once-a-second step that releases
  // it.
  now_us += 1000000;
  loop.main_loop_pass();
  EXPECT_EQ(seen.released, 1);
}

}  // namespace
