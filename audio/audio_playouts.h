#pragma once
// The two simple things the mixer plays: a decoded buffer from start to end,
// and the short triangle-wave thud of a move against a wall. Both hand
// themselves to the mixer when constructed; create them with new.

#include <cstdint>

#include "audio/audio_object.h"

class kesl_audio_buffer;

class kesl_audio_playout_from_buffer : public kesl_audio_object {
 public:
  // Takes a reference on the buffer and registers with the mixer.
  explicit kesl_audio_playout_from_buffer(kesl_audio_buffer* buffer);
  ~kesl_audio_playout_from_buffer() override;
  bool next_frame(int16_t& left, int16_t& right) override;

 private:
  kesl_audio_buffer* buffer_;
  int32_t position_ = 0;
  // Copied once so the audio thread reads nothing shared but the samples.
  int32_t frames_;
  int32_t channels_;
  const int16_t* samples_;
};

class kesl_audio_wall_bump : public kesl_audio_object {
 public:
  kesl_audio_wall_bump();  // registers with the mixer
  bool next_frame(int16_t& left, int16_t& right) override;

 private:
  int32_t remaining_ = 661;  // 660 frames of sound, about 15 ms
  int32_t limit_ = 8192;
  int32_t step_ = 74;
  int16_t value_ = 0;
};
