// The real output stream, opened on ALSA's null device so no sound card is
// touched. The null device takes buffers as fast as they come: keep it short.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/audio_playouts.h"
#include "audio_test_support.h"
#include "support/log_capture.h"

namespace {

struct counted_wall_bump : kesl_audio_wall_bump {
  explicit counted_wall_bump(std::atomic<int>* released) : released_(released) {}
  void mixer_release() override {
    ++*released_;
    delete this;
  }
  std::atomic<int>* released_;
};

}  // namespace

TEST(portaudio_smoke, real_stream_on_a_null_device_mixes_a_wall_bump_and_stops) {
  // ALSA reads its configuration from $HOME when PortAudio first starts.
  temp_folder home;
  write_bytes(home / ".asoundrc", "pcm.!default { type null }\n");
  ASSERT_EQ(setenv("HOME", home.path().c_str(), 1), 0);
  setenv("JACK_NO_START_SERVER", "1", 1);

  kesl_audio_use_backend(nullptr);
  log_capture log(3);
  ASSERT_TRUE(start_portaudio()) << log.text();
  EXPECT_FALSE(log.contains("did not start")) << "the first callback came";
  EXPECT_FALSE(kesl_audio_starting());
  EXPECT_TRUE(audio_output_running());

  std::atomic<int> released{0};
  new counted_wall_bump(&released);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (released == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    collect_finished_audio_objects();
  }
  EXPECT_EQ(released, 1) << "mixed to its end and handed back";

  stop_portaudio();
  EXPECT_FALSE(audio_output_running());
  EXPECT_FALSE(log.contains("Error in kesl_portaudio_driver_stop")) << log.text();
}
