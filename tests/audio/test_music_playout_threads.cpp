// Music playouts with everything on its own thread: the real decoder threads
// fill the rings while a test thread plays the audio thread's part and this
// (main) thread runs channel operations and collects what the mixer let go.
// Built and run under ThreadSanitizer by the test script.
#include <atomic>
#include <chrono>
#include <thread>

#include "music_test_support.h"

namespace {

using op = kesl_music_operation;
using clock_type = std::chrono::steady_clock;

// The audio thread: mixes 1,024-frame buffers about eight times faster than
// real time until stopped, noting whether it ever heard anything.
class pump_thread {
 public:
  pump_thread()
      : thread_([this] {
          std::vector<int16_t> out(2 * 1024);
          while (running_.load()) {
            kesl_audio_mix(out.data(), 1024);
            for (int16_t v : out)
              if (v != 0) heard_.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
          }
        }) {}
  ~pump_thread() { stop(); }
  void stop() {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
  }
  bool heard() const { return heard_.load(); }

 private:
  std::atomic<bool> running_{true};
  std::atomic<bool> heard_{false};
  std::thread thread_;
};

// Keeps collecting on this thread (as the client's timer does) while waiting,
// at most `ms`, for `done`.
template <class Done>
bool collect_until(Done done, int ms) {
  const auto end = clock_type::now() + std::chrono::milliseconds(ms);
  while (clock_type::now() < end) {
    collect_finished_audio_objects();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

void settle(int ms) {
  collect_until([] { return false; }, ms);
}

using music_threads_test = music_test;

}  // namespace

TEST_F(music_threads_test, channel_operations_run_while_decoders_fill_and_the_audio_thread_mixes) {
  pump_thread audio;
  ASSERT_TRUE(create("area", 30, 30, 1));
  ASSERT_TRUE(create("tower", 0, 20, 0));
  const struct {
    int32_t op;
    const char* channel;
    std::string file;
  } steps[] = {
      {op::SOFT_START_PLAYOUT, "area", "music/town"},  {op::HARD_START_PLAYOUT, "tower", hard_name("short")},
      {op::SOFT_START_PLAYOUT, "area", "music/fields"}, {op::SOFT_START_PLAYOUT, "area", "music/town"},
      {op::SOFT_SUSPEND, "area", ""},                  {op::SOFT_UNSUSPEND, "area", ""},
      {op::HARD_START_PLAYOUT, "area", hard_name("mono")}, {op::SOFT_STOP, "tower", ""},
      {op::SOFT_START_PLAYOUT, "area", "music/fields"}, {op::HARD_STOP, "area", ""},
      {op::SOFT_START_PLAYOUT, "area", "music/short"}, {op::CHANNEL_DELETE, "tower", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.op) + " " + step.file);
    EXPECT_TRUE(run(step.op, step.channel, step.file)) << last_reason;
    settle(60);
  }
  EXPECT_TRUE(pack_->music_try_suspend_all_channels());
  settle(60);
  EXPECT_TRUE(pack_->music_try_resume_all_channels());
  settle(300);  // past a decoder pass, with the short file looping
  audio.stop();
  EXPECT_TRUE(audio.heard());
  pack_.reset();
  EXPECT_EQ(kesl_file_playout_object::live_decoder_threads(), 0);
}

TEST_F(music_threads_test, a_fade_out_ended_by_the_audio_thread_ends_the_decoder_thread) {
  pump_thread audio;
  ASSERT_TRUE(create("area", 0, 20, 1));
  ASSERT_TRUE(run(op::SOFT_START_PLAYOUT, "area", "music/town"));
  kesl_file_playout_object* town = channel("area")->current();
  settle(30);
  ASSERT_TRUE(run(op::SOFT_STOP, "area"));
  EXPECT_TRUE(collect_until([&] { return town->stopped() && !town->playing(); }, 2000));
  EXPECT_TRUE(collect_until([] { return kesl_file_playout_object::live_decoder_threads() == 0; }, 2000))
      << "the decoder thread saw the audio thread's stop request";
}

TEST_F(music_threads_test, a_restart_waits_for_the_mixer_to_let_go_and_then_plays_again) {
  pump_thread audio;
  auto* playout = new kesl_file_playout_object(kesl_file_playout_object::default_ring_frames);
  string_buffer reason;
  ASSERT_TRUE(playout->open((root_ / hard_name("town")).c_str(), reason));
  ASSERT_TRUE(playout->start(reason, true));
  settle(30);
  ASSERT_TRUE(playout->start(reason, false));  // while playing: through stop and mixer release
  EXPECT_TRUE(collect_until([&] { return playout->playing() && !playout->stopped(); }, 2000));
  EXPECT_EQ(playout->level(), 0x3FFFFFFF) << "a restart plays at full level";
  playout->release();
  EXPECT_TRUE(collect_until([] { return kesl_file_playout_object::live_decoder_threads() == 0; }, 2000));
}
