/*
 * Streams a file decoded by kesl_oggdec_stream through a ring buffer. A per-object decoder thread
 * fills the ring in passes, and the audio thread drains it in next_frame, applying fade gains and
 * honouring the stopped and suspended states. The object is reference counted: the owner, the
 * mixer while registered, and the decoder thread each hold one, and the last drop_reference
 * deletes it. decoder_lock_ guards the decoder, thread_lock_ guards the thread's running state,
 * and everything the audio thread reads is atomic. A restart while the mixer still holds the
 * object waits for mixer_release.
 */
#include "audio/file_playout.h"

#include <algorithm>
#include <chrono>

#include "audio/audio_mixer.h"
#include "audio/oggdec.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/thread.h"

namespace {

constexpr int32_t prefill_values = 88200;   // one second of stereo values
constexpr int32_t pass_values = 88200;      // at most one second per decoder pass
constexpr auto decoder_pause = std::chrono::milliseconds(250);
// Gain is a Q15 factor: 0x8000, multiplied in and shifted right by 15, leaves a sample unchanged.
constexpr int32_t unity_gain = 0x8000;

// Indexed by level >> 23: a roughly exponential rise, so fades sound even.
constexpr int16_t gain_table[128] = {
    0,     1,     2,     3,     4,     6,     7,     8,     10,    12,    13,    15,    17,    19,    21,    24,
    26,    29,    31,    34,    37,    41,    44,    48,    52,    56,    61,    65,    71,    76,    82,    88,
    94,    101,   108,   116,   124,   133,   142,   152,   162,   173,   185,   197,   210,   224,   239,   255,
    271,   289,   308,   328,   349,   372,   396,   421,   448,   477,   508,   540,   574,   611,   650,   691,
    734,   781,   830,   882,   938,   997,   1059,  1126,  1196,  1271,  1351,  1435,  1525,  1620,  1721,  1829,
    1943,  2064,  2192,  2329,  2473,  2627,  2790,  2964,  3148,  3344,  3551,  3771,  4005,  4254,  4518,  4798,
    5095,  5411,  5746,  6102,  6480,  6882,  7308,  7761,  8241,  8751,  9293,  9868,  10479, 11127, 11815, 12546,
    13323, 14147, 15022, 15951, 16937, 17985, 19097, 20278, 21532, 22863, 24276, 25777, 27371, 29063, 30859, 32767};

void playout_notify(const char* text, unsigned flags) {
  library_code_notify(text, flags, KESL_MOD_CLIENT_AUDIO_PLAYOUT);
}

// Per-frame level step of a fade of `ms`, or 0 for no fade. The frame count is
// worked out in 64 bits, so no server value can overflow it.
int32_t fade_step(int32_t ms) {
  // Levels span 0x40000000, which is 128 table rows of 1 << 23, spread over the fade's frames.
  // Example: 1,000 ms is 44,100 frames, giving a step of 0x40000000 / 44,100 = 24,347. The step is
  // at least 1, and a one-frame fade takes half the range at once.
  const int64_t frames = static_cast<int64_t>(ms) * 44100 / 1000;
  if (frames <= 0) return 0;
  if (frames == 1) return 0x20000000;
  return static_cast<int32_t>(std::max<int64_t>(int64_t{0x40000000} / frames, 1));
}

// Every decoder thread of the process, so an owner can wait for them to end.
struct decoder_threads {
  std::mutex lock;
  std::condition_variable ended;
  int live = 0;
};

decoder_threads& threads() {
  static decoder_threads* all = new decoder_threads;  // threads may outlive static destruction
  return *all;
}

// Called with +1 before a thread is started and -1 when it ends; reaching zero wakes
// wait_for_decoder_threads.
void count_thread(int change) {
  decoder_threads& t = threads();
  std::lock_guard<std::mutex> guard(t.lock);
  t.live += change;
  if (t.live == 0) t.ended.notify_all();
}

}  // namespace

kesl_file_playout_object::kesl_file_playout_object(int32_t ring_frames) {
  // Sizes under 16 frames are logged and raised to 16. The ring holds two values per frame, so its
  // size is always even, and read and write step by whole frames.
  if (ring_frames < 16) {
    library_code_notifyf(KESL_SOFTFAIL, KESL_MOD_CLIENT_AUDIO_PLAYOUT,
                         "Error in kesl_file_playout_object::kesl_file_playout_object(), incoming buffer size of %d "
                         "is too small.",
                         ring_frames);
    ring_frames = 16;
  }
  ring_size_ = ring_frames * 2;
  ring_ = std::make_unique<int16_t[]>(static_cast<std::size_t>(ring_size_));
}

kesl_file_playout_object::~kesl_file_playout_object() = default;

void kesl_file_playout_object::add_reference() {
  std::lock_guard<std::mutex> guard(reference_lock_);
  ++references_;
}

// As with the audio buffer, the mutex is let go before deleting, since deleting destroys it.
void kesl_file_playout_object::drop_reference() {
  bool last;
  {
    std::lock_guard<std::mutex> guard(reference_lock_);
    last = --references_ == 0;
  }
  if (last) delete this;
}

bool kesl_file_playout_object::open_locked(const char* path, string_buffer& reason) {
  file_name_ = path ? path : "";
  return reopen_locked(reason);
}

// Creates the decoder on first use and reuses it afterwards. decoder_at_end_ is true after a
// failed open, so next_frame ends the playout once the ring is empty.
bool kesl_file_playout_object::reopen_locked(string_buffer& reason) {
  if (!decoder_) decoder_ = std::make_unique<kesl_oggdec_stream>();
  const bool opened = decoder_->open(file_name_.c_str(), reason);
  // A file that cannot be opened has nothing more to give.
  decoder_at_end_.store(!opened, std::memory_order_release);
  return opened;
}

bool kesl_file_playout_object::open(const char* path, string_buffer& reason) {
  bool opened;
  {
    std::lock_guard<std::mutex> guard(decoder_lock_);
    opened = open_locked(path, reason);
  }
  // Opening while playing swaps the file under the mixer. stop_playout_immediate sets stopped_;
  // start then sees playing_ still set and only marks restart_pending_, so mixer_release starts
  // the new file.
  if (playing_.load()) {
    stop_playout_immediate();
    ending_ = false;
    if (opened) start(reason, true);
  }
  return opened;
}

void kesl_file_playout_object::set_fadein_time(int32_t ms) {
  if (ms > fade_limit_ms) {
    playout_notify(
        "Error in kesl_file_playout_object::set_fadein_time(), fade-in times exceeding two hours are not supported.",
        KESL_SANITY);
    return;
  }
  // A step of 0 turns fading in off at once, even mid-fade.
  const int32_t step = fade_step(ms);
  fadein_step_.store(step);
  if (step == 0) fading_in_.store(false);
}

void kesl_file_playout_object::set_fadeout_time(int32_t ms) {
  if (ms > fade_limit_ms) {
    playout_notify(
        "Error in kesl_file_playout_object::set_fadeout_time(), fade-out times exceeding two hours are not supported.",
        KESL_SANITY);
    return;
  }
  const int32_t step = fade_step(ms);
  fadeout_step_.store(step);
  // Without a fade-out step, a pending suspend-after-fade could never happen, so it is cleared
  // with the fade.
  if (step == 0) {
    fading_out_.store(false);
    suspend_after_fadeout_.store(false);
  }
}

bool kesl_file_playout_object::start(string_buffer& reason, bool hard) {
  // A hard start ignores the fade-in time.
  const bool fade_in = !hard && fadein_step_.load() > 0;
  if (playing_.load()) {
    // Restarted once the mixer has let go, in mixer_release.
    if (!stopped_.load()) stop_playout_immediate();
    ending_ = false;
    fading_out_.store(false);
    suspend_after_fadeout_.store(false);
    if (fade_in) {
      fading_in_.store(true);
    } else {
      level_.store(level_full);
      fading_in_.store(false);
    }
    // mixer_release exchanges this flag and calls start again as a hard start. The decoder thread
    // also stays alive while the flag is set.
    restart_pending_.store(true);
    return true;
  }
  {
    std::lock_guard<std::mutex> guard(decoder_lock_);
    // A decoder that was never made, failed to open or hit the end is opened again from
    // file_name_.
    if (!decoder_ || !decoder_->is_open() || decoder_->at_end()) {
      if (file_name_.empty()) {
        reason.append("nothing to play out, no filename set");
        return false;
      }
      if (!reopen_locked(reason)) return false;
    }
  }
  ending_ = false;
  fading_out_.store(false);
  suspend_after_fadeout_.store(false);
  if (fade_in) {
    level_.store(0);
    fading_in_.store(true);
  } else {
    level_.store(level_full);
    fading_in_.store(false);
  }
  if (suspended_.load()) {
    // Started while silenced: sounds from nothing, with any fade-in, once unsuspended.
    level_.store(0);
    fading_in_.store(false);
  }
  // Taken before registering; mixer_release drops it.
  add_reference();  // the mixer's
  {
    std::lock_guard<std::mutex> guard(decoder_lock_);
    // Up to one second is decoded before the mixer can call next_frame, so playback does not open
    // on an underrun.
    fill(prefill_values);
    decoder_at_end_.store(decoder_->at_end(), std::memory_order_release);
  }
  stopped_.store(false);
  restart_pending_.store(false);
  {
    std::lock_guard<std::mutex> guard(thread_lock_);
    // Clearing this under the thread lock lets a decoder thread that has not yet ended keep going,
    // so no second thread is started.
    stop_requested_.store(false);
    if (!thread_running_) {
      add_reference();  // the thread's
      thread_running_ = true;
      count_thread(+1);
      if (!kesl_start_thread("kesl_file_playout_object decoder", &decoder_thread_main, this)) {
        playout_notify("Error in kesl_file_playout_object::start_thread(), unable to start decoder thread.",
                       KESL_SOFTFAIL);
        // Undoes the count and the thread's reference; the playout still registers and plays what
        // was prefilled.
        thread_running_ = false;
        count_thread(-1);
        // Owner and mixer still hold theirs, so this is never the last reference.
        std::lock_guard<std::mutex> references(reference_lock_);
        --references_;
      }
    }
  }
  // Registered last, once the ring and the flags are ready for the audio thread.
  register_with_mixer();
  return true;
}

void kesl_file_playout_object::register_with_mixer() {
  playing_.store(true);
  register_audio_object(this);
}

void kesl_file_playout_object::fill(int32_t max_values) {
  // Runs under decoder_lock_ and is the only writer of write_position_; next_frame is the only
  // writer of read_position_.
  if (!decoder_ || !decoder_->is_open()) return;
  const int32_t read = read_position_.load(std::memory_order_acquire);
  int32_t write = write_position_.load(std::memory_order_relaxed);
  // Free space is read - write, wrapped into the ring. Example: ring 32, read 10, write 20 gives
  // 22 free; less the two-value gap and rounded to whole frames, 20 values are taken. Equal
  // positions mean empty, hence a full ring's worth when write equals read.
  int32_t free_values = read - write;
  if (write >= read) free_values += ring_size_;
  // The two-value gap keeps the writer from ever catching up with the reader.
  int32_t take = std::min(max_values, free_values - 2) & ~1;
  while (take > 0) {
    // Split at the end of the ring; the rest is read on the next turn, starting from 0.
    const int32_t chunk = std::min(take, ring_size_ - write);
    const int got = decoder_->read(ring_.get() + write, chunk);
    // A read of zero or less ends the pass; the caller detects the end of the file through at_end.
    if (got <= 0) break;
    write += got;
    if (write >= ring_size_) write = 0;
    take -= got;
    // Published after each chunk with release ordering, so the audio thread sees the samples
    // before the new position.
    write_position_.store(write, std::memory_order_release);
  }
}

void kesl_file_playout_object::request_thread_stop_locked() {
  if (thread_running_) stop_requested_.store(true);
  thread_wake_.notify_all();
}

void kesl_file_playout_object::request_thread_stop() {
  std::lock_guard<std::mutex> guard(thread_lock_);
  request_thread_stop_locked();
}

void kesl_file_playout_object::decoder_pass() {
  bool stop = false;
  {
    std::lock_guard<std::mutex> guard(decoder_lock_);
    // Each pass decodes up to a second per 250 ms pause, so the ring refills faster than playback
    // drains it, as space allows.
    fill(pass_values);
    if (decoder_ && decoder_->at_end()) {
      string_buffer reason;
      // A loop reopens before the end is published, so the audio thread
      // never takes a looping file for finished when its ring runs dry.
      if (loop_.load()) {
        // If the looped file cannot be opened again, reopen_locked has already set
        // decoder_at_end_, so playback ends once the ring is empty.
        stop = !reopen_locked(reason);
      } else {
        decoder_at_end_.store(true, std::memory_order_release);
        stop = true;
      }
    }
  }
  // Requested after decoder_lock_ is let go, since it takes thread_lock_.
  if (stop) request_thread_stop();
}

void kesl_file_playout_object::decoder_thread_main(void* self) {
  static_cast<kesl_file_playout_object*>(self)->decoder_loop();
  // Counted down after the loop dropped its reference, when the object may already be gone; only
  // the static counter is touched.
  count_thread(-1);
}

bool kesl_file_playout_object::thread_should_end_locked() {
  // A pending restart keeps the thread alive. thread_running_ is cleared under the thread lock, so
  // start either sees a live thread or starts a new one.
  if (restart_pending_.load() || !stop_requested_.load()) return false;
  thread_running_ = false;
  return true;
}

void kesl_file_playout_object::decoder_loop() {
  bool end_now;
  {
    std::lock_guard<std::mutex> guard(thread_lock_);
    end_now = thread_should_end_locked();
  }
  while (!end_now) {
    decoder_pass();
    std::unique_lock<std::mutex> guard(thread_lock_);
    // A stop asked for by the owner wakes the thread early; one from the
    // audio thread is seen at the end of the pause.
    thread_wake_.wait_for(guard, decoder_pause,
                          [this] { return stop_requested_.load() && !restart_pending_.load(); });
    end_now = thread_should_end_locked();
  }
  drop_reference();  // after the thread lock is let go: this may destroy the object
}

bool kesl_file_playout_object::next_frame(int16_t& left, int16_t& right) {
  // Returning false makes the mixer unlink the object, and a later collect calls mixer_release.
  if (stopped_.load(std::memory_order_acquire)) return false;
  // Suspended playouts stay in the mixer and play silence without advancing the ring.
  if (suspended_.load(std::memory_order_acquire)) {
    left = right = 0;
    return true;
  }
  // The end flag is read before the positions, so a true flag with an empty ring means every
  // decoded value has been played.
  const bool at_end = decoder_at_end_.load(std::memory_order_acquire);
  int32_t read = read_position_.load(std::memory_order_relaxed);
  const int32_t write = write_position_.load(std::memory_order_acquire);
  if (at_end && read == write) return false;

  int32_t gain = unity_gain;
  if (fading_in_.load(std::memory_order_relaxed)) {
    const int32_t level = level_.load(std::memory_order_relaxed) + fadein_step_.load(std::memory_order_relaxed);
    // The rise stops at row 127; that frame plays at unity gain, and the level is pinned at
    // level_full.
    if ((level >> 23) < 127) {
      level_.store(level, std::memory_order_relaxed);
      gain = gain_table[level >> 23];
    } else {
      level_.store(level_full, std::memory_order_relaxed);
      fading_in_.store(false, std::memory_order_relaxed);
    }
  } else if (fading_out_.load(std::memory_order_relaxed)) {
    const int32_t level = level_.load(std::memory_order_relaxed) - fadeout_step_.load(std::memory_order_relaxed);
    // The fade-out ends when the level falls to row 0. That frame is silent, and the playout then
    // either suspends or stops for good.
    if ((level >> 23) > 0) {
      level_.store(level, std::memory_order_relaxed);
      gain = gain_table[level >> 23];
    } else {
      level_.store(0, std::memory_order_relaxed);
      fading_out_.store(false, std::memory_order_relaxed);
      gain = 0;
      if (suspend_after_fadeout_.load(std::memory_order_relaxed)) {
        suspend_after_fadeout_.store(false, std::memory_order_relaxed);
        suspended_.store(true, std::memory_order_release);
      } else {
        stopped_.store(true, std::memory_order_release);
        suspended_.store(false, std::memory_order_relaxed);
        restart_pending_.store(false, std::memory_order_relaxed);
        // No lock here: the decoder thread sees the flag at its next check.
        stop_requested_.store(true, std::memory_order_release);
      }
    }
  }
  // Silence without moving read, so a fade still advances during an underrun.
  if (read == write) {
    left = right = 0;  // an underrun while the decoder catches up
    return true;
  }
  // Example: gain 16,384 halves a sample of 1,000 to 500; unity gain leaves it as it is.
  left = static_cast<int16_t>((gain * ring_[read]) >> 15);
  right = static_cast<int16_t>((gain * ring_[read + 1]) >> 15);
  read += 2;
  // read and the ring size are both even, so a left/right pair never straddles the wrap.
  if (read >= ring_size_) read = 0;
  read_position_.store(read, std::memory_order_release);
  return true;
}

void kesl_file_playout_object::mixer_release() {
  // Cleared first so a deferred start takes the fresh-start path, which registers anew with its
  // own mixer reference. The drop below therefore leaves the restarted playout held.
  playing_.store(false);
  if (restart_pending_.exchange(false)) {
    string_buffer reason;
    start(reason, true);
  }
  drop_reference();  // the mixer's
}

// Silences at once but stays in the mixer; a playout that is stopped or already suspended is left
// as it is.
void kesl_file_playout_object::hard_suspend() {
  if (suspended_.load() || stopped_.load()) return;
  suspended_.store(true);
  fading_in_.store(false);
  fading_out_.store(false);
  suspend_after_fadeout_.store(false);
  level_.store(0);
}

void kesl_file_playout_object::soft_suspend() {
  if (suspended_.load() || stopped_.load()) return;
  // Out of the mixer (the output was stopped), no fade-out would ever run.
  if (fadeout_step_.load() > 0 && playing_.load()) {
    fading_in_.store(false);
    fading_out_.store(true);
    suspend_after_fadeout_.store(true);
  } else {
    hard_suspend();
  }
}

void kesl_file_playout_object::hard_unsuspend() {
  // Cleared even on a stopped playout; next_frame checks stopped_ first, so such a playout stays
  // ended.
  suspended_.store(false);
  if (stopped_.load()) return;
  fading_in_.store(false);
  fading_out_.store(false);
  suspend_after_fadeout_.store(false);
  level_.store(level_full);
  rejoin_mixer();
}

void kesl_file_playout_object::soft_unsuspend() {
  if (fadein_step_.load() <= 0) {
    hard_unsuspend();
    return;
  }
  suspended_.store(false);
  if (stopped_.load()) return;
  fading_out_.store(false);
  suspend_after_fadeout_.store(false);
  fading_in_.store(true);  // rises from the present level
  rejoin_mixer();
}

void kesl_file_playout_object::rejoin_mixer() {
  // The output was stopped and started again meanwhile: the mixer let go of
  // this playout without it having ended.
  if (playing_.load() || restart_pending_.load()) return;
  // A fresh mixer reference, dropped again by mixer_release.
  add_reference();
  register_with_mixer();
}

void kesl_file_playout_object::stop_playout_fadeout() {
  // ending_ is set even when no fade-out runs.
  ending_ = true;
  if (fadeout_step_.load() <= 0) {
    stop_playout_immediate();
    return;
  }
  fading_in_.store(false);
  restart_pending_.store(false);
  suspend_after_fadeout_.store(false);
  // The fade runs in next_frame, which stops the playout and asks the decoder thread to end when
  // the level reaches zero.
  if (playing_.load()) {
    fading_out_.store(true);
    return;
  }
  playout_notify("Error in kesl_file_playout_object::stop_playout_fadeout(), playout not running.", KESL_INFO);
  level_.store(0);
}

void kesl_file_playout_object::stop_playout_immediate() {
  ending_ = true;
  level_.store(0);
  fading_in_.store(false);
  fading_out_.store(false);
  // Not in the mixer: only the level and the fades are reset, and stopped_ keeps its value.
  if (!playing_.load()) {
    playout_notify("Error in kesl_file_playout_object::stop_playout_immediate(), playout not running.", KESL_INFO);
    return;
  }
  restart_pending_.store(false);
  stopped_.store(true);
  request_thread_stop();
}

// Drops the owner's reference. The mixer's reference is dropped through mixer_release once
// next_frame returns false, and the thread's once the decoder loop sees stop_requested_.
void kesl_file_playout_object::release() {
  ending_ = true;
  restart_pending_.store(false);
  suspended_.store(false);
  stopped_.store(true);
  request_thread_stop();
  drop_reference();
}

bool kesl_file_playout_object::finished() const {
  // Finished when stopped with no restart pending, or when the end is published and every decoded
  // value has been played.
  if (stopped_.load() && !restart_pending_.load()) return true;
  return decoder_at_end_.load(std::memory_order_acquire) &&
         read_position_.load(std::memory_order_acquire) == write_position_.load(std::memory_order_acquire);
}

bool kesl_file_playout_object::thread_running() const {
  std::lock_guard<std::mutex> guard(thread_lock_);
  return thread_running_;
}

int32_t kesl_file_playout_object::buffered_frames() const {
  const int32_t read = read_position_.load(std::memory_order_acquire);
  const int32_t write = write_position_.load(std::memory_order_acquire);
  // Example: ring 32, read 30, write 4 gives (4 - 30 + 32) % 32 = 6 values, so 3 frames.
  return ((write - read + ring_size_) % ring_size_) / 2;
}

int kesl_file_playout_object::live_decoder_threads() {
  decoder_threads& t = threads();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.live;
}

bool kesl_file_playout_object::wait_for_decoder_threads(int ms) {
  decoder_threads& t = threads();
  std::unique_lock<std::mutex> guard(t.lock);
  // True if the count reached zero within `ms`; the predicate also guards against spurious
  // wakeups.
  return t.ended.wait_for(guard, std::chrono::milliseconds(ms), [&] { return t.live == 0; });
}
