/*
 * Runs the mixer's three object lists. register_audio_object pushes onto pending. Each output
 * callback moves pending objects onto active, sums one frame from each active object into every
 * output frame through the soft limiter, and unlinks objects whose next_frame returns false onto
 * done. collect_finished_audio_objects later calls mixer_release on done objects, or on everything
 * when the running flag is clear. The enabled, running and starting atomics are the only state
 * shared with the stream code.
 */
#include "audio/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "audio/audio_compress.h"
#include "audio/audio_object.h"

namespace {

struct mixer_state {
  std::atomic<bool> enabled{false};
  std::atomic<bool> running{false};
  std::atomic<bool> starting{false};
  std::mutex mixer_lock;
  std::mutex pending_lock;
  std::mutex done_lock;
  kesl_audio_object* pending = nullptr;  // newest first
  kesl_audio_object* active = nullptr;   // only under mixer_lock
  kesl_audio_object* done = nullptr;
};

mixer_state& mixer() {
  static mixer_state* state = new mixer_state;  // never destroyed: the audio thread may outlive exit
  return *state;
}

// Detaches a whole list under its own mutex in one step, so the caller can walk it without holding
// that mutex.
kesl_audio_object* take_list(std::mutex& lock, kesl_audio_object*& list) {
  std::lock_guard<std::mutex> guard(lock);
  kesl_audio_object* whole = list;
  list = nullptr;
  return whole;
}

void release_all(kesl_audio_object* list) {
  while (list) {
    kesl_audio_object* next = list->next;
    list->next = nullptr;
    list->mixer_release();
    list = next;
  }
}

void mix_pass(int16_t* out, unsigned long frames) {
  mixer_state& m = mixer();
  std::lock_guard<std::mutex> guard(m.mixer_lock);
  // Pushing the newest-first pending list one by one onto the front leaves
  // the new objects in the order they were handed in, ahead of older ones.
  for (kesl_audio_object* object = take_list(m.pending_lock, m.pending); object;) {
    // Example: pending C, B, A (A handed in first) is pushed as C, then B, then A, giving active
    // A, B, C followed by the older objects.
    kesl_audio_object* next = object->next;
    object->next = m.active;
    m.active = object;
    object = next;
  }
  // Finished objects are pushed onto the front of a private list, so the first to finish becomes
  // its tail. Keeping the tail lets the whole list be spliced onto done under one lock.
  kesl_audio_object* finished = nullptr;
  kesl_audio_object* finished_tail = nullptr;
  for (unsigned long f = 0; f < frames; ++f) {
    int32_t left_sum = 0;
    int32_t right_sum = 0;
    // link points at whichever pointer refers to the current object, so an ended object is
    // unlinked by overwriting it, with no previous node to track. link advances only past objects
    // that stay.
    kesl_audio_object** link = &m.active;
    while (kesl_audio_object* object = *link) {
      int16_t left = 0;
      int16_t right = 0;
      if (object->next_frame(left, right)) {
        left_sum += left;
        right_sum += right;
        link = &object->next;
        continue;
      }
      *link = object->next;
      object->next = finished;
      finished = object;
      if (!finished_tail) finished_tail = object;
    }
    // Interleaved stereo: frame f fills out[2f] with left and out[2f+1] with right.
    out[2 * f] = kesl_audio_compress(left_sum);
    out[2 * f + 1] = kesl_audio_compress(right_sum);
  }
  if (finished) {
    std::lock_guard<std::mutex> done_guard(m.done_lock);
    finished_tail->next = m.done;
    m.done = finished;
  }
}

}  // namespace

kesl_audio_mix_result kesl_audio_mix(int16_t* out, unsigned long frames) {
  mixer_state& m = mixer();
  if (!m.enabled.load()) {
    std::fill(out, out + 2 * frames, int16_t{0});
    return kesl_audio_mix_result::complete;
  }
  // The first callback after a start plays only silence and clears starting; start_portaudio polls
  // that flag to learn the callback is live.
  if (m.starting.load()) {
    std::fill(out, out + 2 * frames, int16_t{0});
    m.starting.store(false);
    return kesl_audio_mix_result::keep_going;
  }
  mix_pass(out, frames);
  // enabled is read again after mixing, so a stop during this pass ends the stream with this
  // buffer.
  return m.enabled.load() ? kesl_audio_mix_result::keep_going : kesl_audio_mix_result::complete;
}

void register_audio_object(kesl_audio_object* object) {
  if (!object) return;
  mixer_state& m = mixer();
  if (m.running.load()) collect_finished_audio_objects();
  std::lock_guard<std::mutex> guard(m.pending_lock);
  object->next = m.pending;
  m.pending = object;
}

void collect_finished_audio_objects() {
  mixer_state& m = mixer();
  // While the stream runs, only the done list is released; the active and pending lists stay with
  // the audio thread.
  if (m.running.load()) {
    release_all(take_list(m.done_lock, m.done));
    return;
  }
  // Stopped: nothing else mixes, so every list is emptied under the mixer mutex, releasing objects
  // that never finished too.
  std::lock_guard<std::mutex> guard(m.mixer_lock);
  kesl_audio_object* active = m.active;
  m.active = nullptr;
  release_all(active);
  release_all(take_list(m.pending_lock, m.pending));
  release_all(take_list(m.done_lock, m.done));
}

bool kesl_audio_enabled() { return mixer().enabled.load(); }
bool kesl_audio_running() { return mixer().running.load(); }
bool kesl_audio_starting() { return mixer().starting.load(); }
void kesl_audio_set_enabled(bool on) { mixer().enabled.store(on); }
void kesl_audio_set_running(bool on) { mixer().running.store(on); }
void kesl_audio_set_starting(bool on) { mixer().starting.store(on); }
