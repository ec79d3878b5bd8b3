#pragma once
// A configuration folder holding music files made once per suite with sox, a
// sound pack on the fake output, and helpers to play it through the mixer.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/file_playout.h"
#include "audio/music_channel.h"
#include "audio/music_operation.h"
#include "audio/oggdec.h"
#include "audio/soundpack.h"
#include "audio_test_support.h"
#include "core/string_buffer.h"

class music_test : public fake_output_test {
 protected:
  // Sines at half scale: "town" (440 Hz, stereo, 3 s), "fields" (660 Hz,
  // stereo, 3 s), "mono" (880 Hz, 3 s), "short" (stereo, 0.3 s) and "six"
  // (6 channels, 0.5 s), all in soundpack/music/.
  static void SetUpTestSuite() {
    made_ = new temp_folder;
    ASSERT_TRUE(make_ogg(*made_ / "town.ogg", 3.0, 44100, 2, 440));
    ASSERT_TRUE(make_ogg(*made_ / "fields.ogg", 3.0, 44100, 2, 660));
    ASSERT_TRUE(make_ogg(*made_ / "mono.ogg", 3.0, 44100, 1, 880));
    ASSERT_TRUE(make_ogg(*made_ / "short.ogg", 0.3, 44100, 2, 440));
    ASSERT_TRUE(make_ogg(*made_ / "six.ogg", 0.5, 44100, 6, 440));
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
  }
  void SetUp() override {
    fake_output_test::SetUp();
    for (const char* name : {"town", "fields", "mono", "short", "six"}) {
      std::filesystem::create_directories(root_ / "soundpack/music");
      std::filesystem::copy_file(*made_ / (std::string(name) + ".ogg"),
                                 root_ / ("soundpack/music/" + std::string(name) + ".ogg"));
    }
    pack_ = std::make_unique<kesl_soundpack>();
    pack_->set_paths(root_.path().c_str(), nullptr);
    ASSERT_TRUE(start_portaudio());
    fake_audio_backend::pump(16);  // past the stream's silent first buffer
  }
  void TearDown() override {
    pack_.reset();
    fake_output_test::TearDown();
  }

  // Runs one operation; the reason is kept in last_reason.
  bool run(int32_t op, const std::string& channel, const std::string& file = "", int32_t fadein = 0,
           int32_t fadeout = 0, int32_t loop = 0) {
    kesl_music_operation operation;
    operation.channel_name = channel;
    operation.op = op;
    operation.fadein = fadein;
    operation.fadeout = fadeout;
    operation.loop = loop;
    operation.filename = file;
    string_buffer reason;
    const bool ok = pack_->control_music_playout(operation, reason);
    last_reason = reason.c_str();
    return ok;
  }
  bool create(const std::string& channel, int32_t fadein = 0, int32_t fadeout = 0, int32_t loop = 0) {
    return run(kesl_music_operation::CHANNEL_CREATE, channel, "", fadein, fadeout, loop);
  }
  soundpack_music_channel* channel(const char* name) { return pack_->music_channel(name); }

  // The path a hard start names for a pack file, relative to the configuration folder.
  static std::string hard_name(const std::string& name) { return "soundpack/music/" + name + ".ogg"; }

  // Every value the decoder gives for a made file, as the ring holds it.
  static std::vector<int16_t> decoded(const std::string& name) {
    kesl_oggdec_stream stream;
    string_buffer reason;
    std::vector<int16_t> all;
    if (!stream.open((*made_ / (name + ".ogg")).c_str(), reason)) return all;
    int16_t chunk[4096];
    while (int got = stream.read(chunk, 4096)) all.insert(all.end(), chunk, chunk + got);
    return all;
  }

  // Root mean square of the left channel over frames [from, from + count).
  static double rms(const std::vector<int16_t>& out, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t f = from; f < from + count; ++f) sum += double(out[2 * f]) * out[2 * f];
    return std::sqrt(sum / count);
  }

  static temp_folder* made_;
  temp_folder root_;
  std::unique_ptr<kesl_soundpack> pack_;
  std::string last_reason;
};
inline temp_folder* music_test::made_ = nullptr;
