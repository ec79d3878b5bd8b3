#pragma once
// Decoded 16-bit samples shared by reference count: a cached sound effect and
// every playout of it hold one reference each.

#include <cstdint>
#include <memory>
#include <mutex>

class kesl_audio_buffer {
 public:
  // Takes ownership of `samples` (interleaved by channel); the count is in
  // 16-bit values, not frames. The reference count starts at 1.
  kesl_audio_buffer(int32_t sample_rate, int32_t channels, int32_t sample_count, std::unique_ptr<int16_t[]> samples);
  kesl_audio_buffer(const kesl_audio_buffer&) = delete;
  kesl_audio_buffer& operator=(const kesl_audio_buffer&) = delete;

  int32_t frames() const { return channels_ > 0 ? sample_count_ / channels_ : 0; }
  int32_t channels() const { return channels_; }
  int32_t sample_rate() const { return sample_rate_; }
  int32_t sample_count() const { return sample_count_; }
  const int16_t* samples() const { return samples_.get(); }
  int16_t* samples() { return samples_.get(); }

  void add_ref();
  // Drops one reference; the last one destroys the buffer (after the lock is let go).
  void release();
  int32_t references() const;

  // Linear ramps over the first (fade_in) or last (fade_out) `ms` milliseconds;
  // the ramp's far end is silent.
  void fade_in(int ms);
  void fade_out(int ms);

 private:
  ~kesl_audio_buffer() = default;
  void fade(int ms, bool from_end);

  std::unique_ptr<int16_t[]> samples_;
  int32_t sample_count_;
  int32_t channels_;
  int32_t sample_rate_;
  mutable std::mutex lock_;
  int32_t references_ = 1;
};
