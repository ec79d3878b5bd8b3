#pragma once
// One music file streamed into the mixer. A decoder thread keeps a ring of
// stereo frames topped up from the Ogg file; the audio thread plays from the
// ring with a gain that follows fades on a logarithmic table.
//
// Threads: the owner (main thread) opens, starts, suspends and stops; the
// audio thread calls next_frame; the decoder thread fills the ring. The audio
// thread takes no lock: everything it shares is atomic, the ring positions are
// published with release and read with acquire, and a fade-out that ends asks
// the decoder thread to stop through an atomic flag.
//
// Lifetime: reference counted. Holders are the creator (given up by release()),
// the mixer while registered (given up in mixer_release) and the decoder thread.
// The object is destroyed when the last one lets go, after it has released
// every lock of the object.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "audio/audio_object.h"

class kesl_oggdec_stream;
class string_buffer;

class kesl_file_playout_object : public kesl_audio_object {
 public:
  static constexpr int32_t level_full = 0x3FFFFFFF;
  // Fades longer than this many milliseconds are refused.
  static constexpr int32_t fade_limit_ms = 7200;
  static constexpr int32_t default_ring_frames = 88200;  // two seconds

  explicit kesl_file_playout_object(int32_t ring_frames);

  // Stores the file name and opens it; on failure appends the reason.
  bool open(const char* path, string_buffer& reason);
  void set_fadein_time(int32_t ms);
  void set_fadeout_time(int32_t ms);
  void set_loop(bool loop) { loop_.store(loop); }
  // Prefills a second of sound, starts the decoder thread and registers with
  // the mixer; with `hard`, no fade-in.
  bool start(string_buffer& reason, bool hard);

  void stop_playout_fadeout();
  void stop_playout_immediate();
  void soft_suspend();
  void hard_suspend();
  void soft_unsuspend();
  void hard_unsuspend();
  // The owner's way out: stops the playout and drops the owner's reference.
  // The object must not be used by the caller afterwards.
  void release();

  bool next_frame(int16_t& left, int16_t& right) override;
  void mixer_release() override;

  // What the owner may ask.
  const std::string& file_name() const { return file_name_; }
  bool finished() const;
  bool suspended() const { return suspended_.load(); }
  bool stopped() const { return stopped_.load(); }
  bool playing() const { return playing_.load(); }
  // Set by a stop or release from the owner: the playout is on its way out,
  // even while its fade-out still sounds.
  bool ending() const { return ending_; }
  int32_t level() const { return level_.load(std::memory_order_relaxed); }
  int32_t fadein_step() const { return fadein_step_.load(); }
  int32_t fadeout_step() const { return fadeout_step_.load(); }
  bool fading_in() const { return fading_in_.load(); }
  bool fading_out() const { return fading_out_.load(); }
  bool thread_running() const;
  // Frames waiting in the ring.
  int32_t buffered_frames() const;

  // One pass of the decoder thread's work (fill, end-of-file handling), for
  // tests that drive the decoder without waiting on the thread.
  void decoder_pass();

  // Decoder threads of all playouts that are still running.
  static int live_decoder_threads();
  // Waits at most `ms` for every decoder thread to end; true when none is left.
  static bool wait_for_decoder_threads(int ms);

 private:
  ~kesl_file_playout_object() override;

  void add_reference();
  void drop_reference();  // call with no lock of this object held
  // Thread lock held by the caller.
  void request_thread_stop_locked();
  void request_thread_stop();
  // Decoder lock held. Only the owner's open names a file; the decoder thread
  // reopens the same one, so the name is never written off the owner's thread.
  bool open_locked(const char* path, string_buffer& reason);
  bool reopen_locked(string_buffer& reason);
  // Decoder lock held. Leaves publishing the end of the file to the caller.
  void fill(int32_t max_values);
  void register_with_mixer();
  void rejoin_mixer();
  static void decoder_thread_main(void* self);
  void decoder_loop();
  // True when the thread should end now; clears thread running if so.
  bool thread_should_end_locked();

  mutable std::mutex thread_lock_;
  std::condition_variable thread_wake_;
  bool thread_running_ = false;             // thread lock
  std::atomic<bool> stop_requested_{false};  // set by the audio thread without a lock
  std::mutex reference_lock_;
  int32_t references_ = 1;                   // reference lock
  std::atomic<bool> loop_{false};
  std::atomic<bool> fading_in_{false};
  std::atomic<int32_t> fadein_step_{0};
  std::atomic<bool> fading_out_{false};
  std::atomic<int32_t> fadeout_step_{0};
  std::atomic<int32_t> level_{0};
  std::unique_ptr<int16_t[]> ring_;
  int32_t ring_size_;  // in 16-bit values
  std::atomic<int32_t> read_position_{0};   // moved only by the audio thread
  std::atomic<int32_t> write_position_{0};  // moved only under the decoder lock
  std::atomic<bool> suspended_{false};
  std::atomic<bool> suspend_after_fadeout_{false};
  std::atomic<bool> playing_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> restart_pending_{false};
  std::atomic<bool> decoder_at_end_{false};
  bool ending_ = false;  // owner thread only
  std::string file_name_;  // written only by open, on the owner thread
  std::mutex decoder_lock_;
  std::unique_ptr<kesl_oggdec_stream> decoder_;  // decoder lock
};
