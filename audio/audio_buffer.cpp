/*
 * Holds decoded samples behind a mutex-guarded reference count, and reshapes them in place with
 * linear fades. release deletes the object itself once the count reaches zero.
 */
#include "audio/audio_buffer.h"

#include <algorithm>
#include <cmath>
#include <utility>

kesl_audio_buffer::kesl_audio_buffer(int32_t sample_rate, int32_t channels, int32_t sample_count,
                                     std::unique_ptr<int16_t[]> samples)
    : samples_(std::move(samples)), sample_count_(sample_count), channels_(channels), sample_rate_(sample_rate) {}

void kesl_audio_buffer::add_ref() {
  std::lock_guard<std::mutex> guard(lock_);
  ++references_;
}

void kesl_audio_buffer::release() {
  bool last;
  {
    std::lock_guard<std::mutex> guard(lock_);
    last = --references_ == 0;
  }
  // Destroying the buffer destroys its lock, so that must wait until the lock is let go.
  if (last) delete this;
}

int32_t kesl_audio_buffer::references() const {
  std::lock_guard<std::mutex> guard(lock_);
  return references_;
}

void kesl_audio_buffer::fade_in(int ms) { fade(ms, false); }
void kesl_audio_buffer::fade_out(int ms) { fade(ms, true); }

// Scales the first or last `count` frames by i/n, where n is the fade length in frames. For
// fade_out, i counts back from the last frame, so that frame gets gain 0. At 44,100 Hz, ms = 10
// gives n = 441, so frame 220 of a fade-in is scaled by 220/441. A buffer shorter than n is faded
// over its whole length without reaching full gain.
void kesl_audio_buffer::fade(int ms, bool from_end) {
  const int64_t n = static_cast<int64_t>(ms) * sample_rate_ / 1000;
  if (n <= 0 || channels_ <= 0 || !samples_) return;
  const int64_t total = frames();
  const int64_t count = std::min(n, total);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t frame = from_end ? total - 1 - i : i;
    const double gain = static_cast<double>(i) / static_cast<double>(n);
    int16_t* sample = samples_.get() + frame * channels_;
    for (int32_t c = 0; c < channels_; ++c)
      sample[c] = static_cast<int16_t>(std::floor(sample[c] * gain + 0.5));
  }
}
