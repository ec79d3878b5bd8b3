/*
 * Plays a shared buffer frame by frame, or generates a short triangle wave; each object registers
 * itself with the mixer on construction.
 */
#include "audio/audio_playouts.h"

#include "audio/audio_buffer.h"
#include "audio/audio_mixer.h"

kesl_audio_playout_from_buffer::kesl_audio_playout_from_buffer(kesl_audio_buffer* buffer)
    : buffer_(buffer),
      frames_(buffer->frames()),
      channels_(buffer->channels()),
      samples_(buffer->samples()) {
  // Dropped in the destructor, so the samples outlive every read by the audio thread.
  buffer_->add_ref();
  register_audio_object(this);
}

kesl_audio_playout_from_buffer::~kesl_audio_playout_from_buffer() { buffer_->release(); }

bool kesl_audio_playout_from_buffer::next_frame(int16_t& left, int16_t& right) {
  if (position_ >= frames_) return false;
  // Mono frames go to both sides; with more than two channels, only the first two are played.
  if (channels_ == 1) {
    left = right = samples_[position_];
  } else {
    left = samples_[channels_ * position_];
    right = samples_[channels_ * position_ + 1];
  }
  ++position_;
  return true;
}

kesl_audio_wall_bump::kesl_audio_wall_bump() { register_audio_object(this); }

bool kesl_audio_wall_bump::next_frame(int16_t& left, int16_t& right) {
  // Pre-decrement: 661 yields 660 frames. The value climbs 74 per frame and reverses once it
  // reaches ±8,192; from 0, that happens after 111 steps, at 8,214.
  if (--remaining_ <= 0) return false;
  value_ = static_cast<int16_t>(value_ + step_);
  if (value_ >= limit_) step_ = -step_;
  if (value_ <= -limit_) step_ = -step_;
  left = right = value_;
  return true;
}
