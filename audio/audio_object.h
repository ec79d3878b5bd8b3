#pragma once
// Everything the mixer plays is a kesl_audio_object: a producer of stereo
// 16-bit frames. Objects travel through the mixer's lists by their own link,
// so handing one over never allocates on the audio thread.

#include <cstdint>

class kesl_audio_object {
 public:
  kesl_audio_object() = default;
  kesl_audio_object(const kesl_audio_object&) = delete;
  kesl_audio_object& operator=(const kesl_audio_object&) = delete;

  // Called once, on the main thread, after the object left the mixer for good.
  // Objects with shared ownership drop a reference instead of being destroyed.
  virtual void mixer_release() { delete this; }
  virtual ~kesl_audio_object() = default;
  // One output frame; false when there is nothing more to play (the values
  // of that call are then ignored). Runs on the audio thread: must not
  // allocate, free, log or block.
  virtual bool next_frame(int16_t& left, int16_t& right) = 0;

  kesl_audio_object* next = nullptr;  // link within whichever mixer list holds it
};
