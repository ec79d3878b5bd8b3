// The mixer's hand-over between threads: a pump thread plays the audio
// thread's part while this (main) thread hands in and collects thousands of
// objects. Built and run under ThreadSanitizer by the test script.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "audio_test_support.h"

namespace {

// Ends after a few frames; records where and how often it was released, and
// whether it was ever mixed afterwards. Kept alive by the test, not deleted on
// release, so a late mix shows up as a count instead of a crash.
struct tracked_object : kesl_audio_object {
  tracked_object(int frames, std::thread::id main) : frames_left(frames), main_thread(main) {}
  bool next_frame(int16_t& left, int16_t& right) override {
    if (releases.load() != 0) ++mixed_after_release;
    if (frames_left-- <= 0) return false;
    left = right = 1;
    return true;
  }
  void mixer_release() override {
    ++releases;
    if (std::this_thread::get_id() != main_thread) ++released_elsewhere;
  }
  int frames_left;
  std::thread::id main_thread;
  std::atomic<int> releases{0};
  std::atomic<int> released_elsewhere{0};
  std::atomic<int> mixed_after_release{0};
};

using mixer_threads_test = fake_output_test;

}  // namespace

TEST_F(mixer_threads_test, objects_handed_in_while_mixing_are_each_released_once_on_the_main_thread) {
  constexpr int object_count = 4000;
  ASSERT_TRUE(start_portaudio());
  std::atomic<bool> pumping{true};
  std::atomic<long> passes{0};
  std::thread audio([&] {
    std::vector<int16_t> out(2 * 64);
    while (pumping.load()) {
      kesl_audio_mix(out.data(), 64);
      ++passes;
    }
  });

  const auto pump_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (passes.load() == 0 && std::chrono::steady_clock::now() < pump_deadline) std::this_thread::yield();
  ASSERT_GT(passes.load(), 0) << "the pump runs while objects are handed in";

  std::vector<std::unique_ptr<tracked_object>> objects;
  objects.reserve(object_count);
  const std::thread::id main = std::this_thread::get_id();
  for (int i = 0; i < object_count; ++i) {
    objects.push_back(std::make_unique<tracked_object>(i % 50, main));
    register_audio_object(objects.back().get());
    if (i % 100 == 0) collect_finished_audio_objects();
  }
  // Let the pump finish what it has (bounded), collecting as the main loop would.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto all_released = [&] {
    for (const auto& o : objects)
      if (o->releases.load() == 0) return false;
    return true;
  };
  while (!all_released() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    collect_finished_audio_objects();
  }
  pumping = false;
  audio.join();
  stop_portaudio();

  int not_once = 0, elsewhere = 0, late = 0;
  for (const auto& o : objects) {
    not_once += o->releases.load() != 1;
    elsewhere += o->released_elsewhere.load();
    late += o->mixed_after_release.load();
  }
  EXPECT_EQ(not_once, 0) << "objects not released exactly once";
  EXPECT_EQ(elsewhere, 0) << "releases off the main thread";
  EXPECT_EQ(late, 0) << "frames asked of released objects";
}
