#pragma once
// Helpers for the audio tests: a scripted stand-in for the audio device, audio
// objects that record what happens to them, Ogg files made on the spot with
// sox and oggenc, and a private temporary folder.

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_backend.h"
#include "audio/audio_mixer.h"
#include "audio/audio_object.h"
#include "audio/audio_output.h"
#include "ogg_fixtures.h"

// The device as a script: each step succeeds unless told to fail with a code.
// A successful start runs one callback at once, like a device that begins
// pulling buffers as soon as it starts.
class fake_audio_backend : public kesl_audio_backend {
 public:
  int initialize_error = 0;
  int device = 3;  // negative: no device
  bool has_device_info = true;
  double latency = 0.0116;
  int open_error = 0;
  int start_error = 0;
  int stop_error = 0;
  int close_error = 0;
  bool first_callback_on_start = true;
  std::function<void()> while_initializing;  // runs inside initialize()

  std::vector<std::string> calls;
  stream_parameters opened;
  int open_streams = 0;  // opened and not yet closed

  int initialize() override {
    if (while_initializing) while_initializing();
    return record("initialize", initialize_error);
  }
  int default_output_device() override {
    calls.push_back("default_output_device");
    return device;
  }
  bool default_low_output_latency(int, double& out) override {
    calls.push_back("device_info");
    if (has_device_info) out = latency;
    return has_device_info;
  }
  int open_stream(const stream_parameters& parameters, void*& stream) override {
    opened = parameters;
    if (record("open", open_error)) return open_error;
    stream = &stream_token_;
    ++open_streams;
    return 0;
  }
  int start_stream(void* stream) override {
    EXPECT_EQ(stream, &stream_token_);
    if (record("start", start_error)) return start_error;
    if (first_callback_on_start) pump(1024);
    return 0;
  }
  int stop_stream(void*) override { return record("stop", stop_error); }
  int close_stream(void* stream) override {
    EXPECT_EQ(stream, &stream_token_);
    if (record("close", close_error)) return close_error;
    --open_streams;
    return 0;
  }
  const char* error_text(int) override { return "fake device error"; }

  // Runs the output callback for `frames` frames and returns what it wrote.
  static std::vector<int16_t> pump(unsigned long frames, kesl_audio_mix_result* result = nullptr) {
    std::vector<int16_t> out(2 * frames, int16_t{0x5555});  // anything left unwritten shows
    kesl_audio_mix_result r = kesl_audio_mix(out.data(), frames);
    if (result) *result = r;
    return out;
  }

 private:
  int record(const char* step, int error) {
    calls.push_back(step);
    return error;
  }
  int stream_token_ = 0;
};

// Plays a fixed list of frames, and counts what the mixer does with it.
struct recording_object : kesl_audio_object {
  struct counters {
    std::atomic<int> released{0};
    std::atomic<int> frames_after_end{0};
  };
  recording_object(std::vector<std::pair<int16_t, int16_t>> frames, counters* seen, std::vector<int>* order = nullptr,
                   int id = 0)
      : frames_(std::move(frames)), seen_(seen), order_(order), id_(id) {}
  bool next_frame(int16_t& left, int16_t& right) override {
    if (order_) order_->push_back(id_);
    if (ended_) ++seen_->frames_after_end;
    if (at_ >= frames_.size()) {
      ended_ = true;
      return false;
    }
    left = frames_[at_].first;
    right = frames_[at_].second;
    ++at_;
    return true;
  }
  void mixer_release() override {
    ++seen_->released;
    delete this;
  }
  std::vector<std::pair<int16_t, int16_t>> frames_;
  std::size_t at_ = 0;
  bool ended_ = false;
  counters* seen_;
  std::vector<int>* order_;
  int id_;
};

// Runs every test on the fake device, starting and ending with the output
// stopped and the mixer empty.
class fake_output_test : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = kesl_audio_use_backend(&device_);
    stop_portaudio();
    device_.calls.clear();
  }
  void TearDown() override {
    stop_portaudio();
    kesl_audio_use_backend(previous_);
  }
  fake_audio_backend device_;
  kesl_audio_backend* previous_ = nullptr;
};

// Makes an Ogg Vorbis file of a sine tone; a missing tool is a failure.
inline ::testing::AssertionResult make_ogg(const std::string& file, double seconds, int rate = 44100,
                                           int channels = 2, int frequency = 440) {
  std::string failed;
  if (make_ogg_file(file, seconds, rate, channels, frequency, &failed)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "could not run: " << failed;
}

inline int open_descriptor_count() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}
