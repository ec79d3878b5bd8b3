/*
 * Drives start_portaudio and stop_portaudio against the fake backend, checking the calls made, the
 * stream parameters and the log lines each path writes. A start runs initialize, default device
 * lookup, device info, open and start in that order, then waits for the first callback. A failing
 * step closes what was opened and destroys objects handed in meanwhile. A stop stops and closes
 * the stream and releases every object, active or pending, whereas collect_finished_audio_objects
 * between start and stop releases only finished ones. Tests that swap in a local backend switch
 * back to device_ afterwards.
 */
#include <chrono>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "support/log_capture.h"

namespace {

using output_test = fake_output_test;
using frames = std::vector<std::pair<int16_t, int16_t>>;
using calls = std::vector<std::string>;

}  // namespace

TEST_F(output_test, start_opens_one_stereo_16_bit_stream_and_waits_for_its_first_callback) {
  log_capture log(3);
  ASSERT_TRUE(start_portaudio());
  EXPECT_TRUE(audio_output_running());
  EXPECT_FALSE(kesl_audio_starting());
  // The exact order of backend calls one successful start makes.
  EXPECT_EQ(device_.calls, (calls{"initialize", "default_output_device", "device_info", "open", "start"}));
  EXPECT_EQ(device_.opened.device, 3);
  EXPECT_EQ(device_.opened.channels, 2);
  EXPECT_EQ(device_.opened.sample_rate, 44100.0);
  EXPECT_EQ(device_.opened.frames_per_buffer, 1024u);
  EXPECT_DOUBLE_EQ(device_.opened.suggested_latency, 0.0116);
  EXPECT_TRUE(device_.opened.clipping_off);
  EXPECT_TRUE(device_.opened.dithering_off);
  EXPECT_TRUE(log.contains("kesl_portaudio_driver_start() - got audio device index 3.\n"));
  EXPECT_TRUE(log.contains("Requested output latency = 0.0116 seconds, 1024 frames per buffer.\n"));
  EXPECT_FALSE(log.contains("did not start"));

  // A second start is refused and logged, and the one open stream is left running.
  EXPECT_FALSE(start_portaudio()) << "a second start";
  EXPECT_TRUE(log.contains("Error in start_portaudio(), audio already enabled.\n"));
  EXPECT_TRUE(audio_output_running());
  EXPECT_EQ(device_.open_streams, 1);

  stop_portaudio();
  EXPECT_FALSE(audio_output_running());
  EXPECT_EQ(device_.open_streams, 0);
  EXPECT_FALSE(log.contains("not enabled"));
}

// Each row breaks one step of the start. A missing device or missing device info gives a warning,
// while failing calls log an error with the backend's code and text.
TEST_F(output_test, each_failing_step_reports_why_closes_what_it_opened_and_destroys_every_object) {
  struct row {
    const char* what;
    void (*fail)(fake_audio_backend&);
    const char* message;
  };
  const row rows[] = {
      {"initialize", [](fake_audio_backend& d) { d.initialize_error = -10000; },
       "Error in kesl_portaudio_driver_start(), 'unable to initialize' - err code -10000 'fake device error'."},
      {"no device", [](fake_audio_backend& d) { d.device = -1; },
       "Warning in kesl_portaudio_driver_start() - no device available."},
      {"no device info", [](fake_audio_backend& d) { d.has_device_info = false; },
       "Warning in kesl_portaudio_driver_start() - bad device index."},
      {"open", [](fake_audio_backend& d) { d.open_error = -9996; },
       "Error in kesl_portaudio_driver_start(), 'unable to open stream' - err code -9996 'fake device error'."},
      {"start", [](fake_audio_backend& d) { d.start_error = -9985; },
       "Error in kesl_portaudio_driver_start(), 'unable to start stream' - err code -9985 'fake device error'."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fake_audio_backend device;
    // A backend for this row only; device_ is put back at the end of each pass.
    kesl_audio_use_backend(&device);
    r.fail(device);
    recording_object::counters seen;
    // Registers an object in the middle of the start so the row can see that a failed start
    // destroys it.
    device.while_initializing = [&seen] { register_audio_object(new recording_object(frames{{1, 1}}, &seen)); };
    log_capture log(3);
    EXPECT_FALSE(start_portaudio());
    EXPECT_TRUE(log.contains(r.message)) << log.text();
    EXPECT_FALSE(audio_output_running());
    EXPECT_FALSE(kesl_audio_running());
    EXPECT_FALSE(kesl_audio_starting());
    EXPECT_EQ(device.open_streams, 0);
    EXPECT_EQ(seen.released, 1) << "an object handed in during the start is destroyed";
    device.while_initializing = nullptr;
    kesl_audio_use_backend(&device_);
  }
}

// Without a first callback the start waits about a second (at least 900 ms here) and logs it. It
// still reports success, and the stream runs.
TEST_F(output_test, first_callback_that_never_comes_is_reported_after_a_second_and_the_stream_kept) {
  device_.first_callback_on_start = false;
  log_capture log(3);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_TRUE(start_portaudio());
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(900));
  EXPECT_TRUE(log.contains("Error in start_portaudio(), interrupt handler did not start?  Continuing anyway."));
  EXPECT_FALSE(kesl_audio_starting());
  EXPECT_TRUE(audio_output_running());
}

TEST_F(output_test, stop_closes_the_stream_even_when_stopping_it_failed) {
  ASSERT_TRUE(start_portaudio());
  device_.stop_error = -9999;
  log_capture log(3);
  stop_portaudio();
  EXPECT_TRUE(log.contains(
      "Error in kesl_portaudio_driver_stop(), 'unable to stop stream' - err code -9999 'fake device error'."));
  EXPECT_EQ(device_.open_streams, 0);
  EXPECT_FALSE(audio_output_running());
}

// A failed close leaves the stream open (open_streams 1) while the output counts as off. The next
// stop notices that audio is not enabled, retries stop and close, and also releases the object
// handed in since.
TEST_F(output_test, stop_when_not_enabled_still_closes_a_stream_left_open_and_destroys_all_objects) {
  ASSERT_TRUE(start_portaudio());
  device_.close_error = -9988;
  log_capture log(3);
  stop_portaudio();
  EXPECT_TRUE(log.contains("'unable to close stream' - err code -9988"));
  // The stream is still open after the failed close, which the retry below then closes.
  EXPECT_EQ(device_.open_streams, 1);

  recording_object::counters seen;
  register_audio_object(new recording_object(frames{{1, 1}}, &seen));
  device_.close_error = 0;
  device_.calls.clear();
  stop_portaudio();
  EXPECT_TRUE(log.contains("stop_portaudio() called, but audio not enabled.  Retrying stop."));
  EXPECT_EQ(device_.calls, (calls{"stop", "close"}));
  EXPECT_EQ(device_.open_streams, 0);
  EXPECT_EQ(seen.released, 1);
}

// finished has one frame and ends during the pump, and playing has 100 frames, so it is still
// active. waiting arrives after the pump and is still pending, so only finished is collected; the
// stop releases the other two.
TEST_F(output_test, collection_releases_only_finished_objects_while_running_and_everything_at_stop) {
  ASSERT_TRUE(start_portaudio());
  recording_object::counters finished, playing, waiting;
  register_audio_object(new recording_object(frames{{1, 1}}, &finished));
  register_audio_object(new recording_object(frames(100, {2, 2}), &playing));
  fake_audio_backend::pump(4);
  register_audio_object(new recording_object(frames{{3, 3}}, &waiting));
  collect_finished_audio_objects();
  EXPECT_EQ(finished.released, 1);
  EXPECT_EQ(playing.released, 0);
  EXPECT_EQ(waiting.released, 0);

  stop_portaudio();
  EXPECT_EQ(playing.released, 1) << "active";
  EXPECT_EQ(waiting.released, 1) << "pending";
  EXPECT_EQ(finished.released, 1) << "released once only";
}

// An object handed in before the start is released by the start and never heard.
TEST_F(output_test, a_new_start_destroys_what_was_handed_in_while_stopped) {
  recording_object::counters seen;
  register_audio_object(new recording_object(frames{{1, 1}}, &seen));
  ASSERT_TRUE(start_portaudio());
  EXPECT_EQ(seen.released, 1);
  EXPECT_EQ(fake_audio_backend::pump(2), std::vector<int16_t>(4, 0));
}
