// The output callback must never allocate or free memory: it runs on the audio
// device's thread, where a stall in the allocator is an audible gap. This
// executable counts every C++ allocation and release to show it.
#include <atomic>
#include <cstdlib>
#include <new>

#include "audio/audio_buffer.h"
#include "audio/audio_playouts.h"
#include "audio_test_support.h"

// The counting operators below hand out malloc memory and free it again, which
// is their contract; GCC cannot see that once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
std::atomic<long> releases{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) ++releases;
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  if (p) ++releases;
  std::free(p);
}

using mixer_allocation_test = fake_output_test;

TEST_F(mixer_allocation_test, mixing_starting_finishing_and_stopping_callbacks_neither_allocate_nor_free) {
  ASSERT_TRUE(start_portaudio());
  auto samples = std::make_unique<int16_t[]>(2 * 3000);
  for (int i = 0; i < 2 * 3000; ++i) samples[i] = static_cast<int16_t>(i);
  kesl_audio_buffer* buffer = new kesl_audio_buffer(44100, 2, 2 * 3000, std::move(samples));
  for (int i = 0; i < 3; ++i) new kesl_audio_playout_from_buffer(buffer);
  new kesl_audio_wall_bump;
  std::vector<int16_t> out(2 * 1024);

  const long allocated_before = allocations.load();
  const long released_before = releases.load();
  for (int pass = 0; pass < 4; ++pass) kesl_audio_mix(out.data(), 1024);  // every object finishes on the way
  kesl_audio_set_starting(true);
  kesl_audio_mix(out.data(), 1024);
  kesl_audio_set_enabled(false);
  EXPECT_EQ(kesl_audio_mix(out.data(), 1024), kesl_audio_mix_result::complete);
  EXPECT_EQ(allocations.load(), allocated_before);
  EXPECT_EQ(releases.load(), released_before);

  stop_portaudio();
  EXPECT_EQ(releases.load(), released_before + 4) << "the finished objects are freed by the main thread";
  EXPECT_EQ(buffer->references(), 1);
  buffer->release();
}
