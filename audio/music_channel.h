#pragma once
// A named music channel: the fade and loop settings the server gave it, and
// the playouts it streams. Starting a file makes its playout current and moves
// the others out of the way, by fading or at once. Main thread only.

#include <cstdint>
#include <string>

#include "core/growable_array.h"

class kesl_file_playout_object;
class string_buffer;

class soundpack_music_channel {
 public:
  // A null name is logged and replaced, so every channel has a key.
  soundpack_music_channel(const char* name, int32_t fadein, int32_t fadeout, int32_t loop);
  ~soundpack_music_channel();  // releases every playout
  soundpack_music_channel(const soundpack_music_channel&) = delete;
  soundpack_music_channel& operator=(const soundpack_music_channel&) = delete;

  // Makes the playout of `path` current: one already playing that file is
  // unsuspended, otherwise a new one is opened and started; every other
  // playout is suspended. An empty or null path only suspends the channel.
  // With `begin_suspended` (music switched off), the playout made current, new
  // or found, stays silent until it is unsuspended. False, with a reason, when the file cannot be played.
  bool create_and_start_new_playout_object(const char* path, bool hard, string_buffer& reason,
                                           bool begin_suspended = false);
  void soft_suspend();
  void hard_suspend();
  void soft_unsuspend();
  void hard_unsuspend();
  void soft_stop();
  void hard_stop();
  // Drops playouts that are finished or suspended, except the current one.
  void cleanup();

  const std::string& name() const { return name_; }
  int32_t fadein() const { return fadein_; }
  int32_t fadeout() const { return fadeout_; }
  int32_t loop() const { return loop_; }
  void set_fadein(int32_t ms) { fadein_ = ms; }
  void set_fadeout(int32_t ms) { fadeout_ = ms; }
  void set_loop(int32_t loop) { loop_ = loop; }

  int playout_count() const { return playouts_.size(); }
  kesl_file_playout_object* playout(int index) const { return playouts_[index]; }
  kesl_file_playout_object* current() const { return current_; }

 private:
  std::string name_;
  int32_t fadein_;
  int32_t fadeout_;
  int32_t loop_;
  kesl_growable_array<kesl_file_playout_object*, 26> playouts_;  // one reference each
  kesl_file_playout_object* current_ = nullptr;
};
