#pragma once
// Turns the sound names the server asks for into decoded sounds, looking in
// the player's overrides first, then an optional development copy of the pack,
// then the downloaded sound pack. Each sound is decoded once, cached under its
// name for the rest of the session, and played as a new copy per request, at
// most three copies at a time.
//
// Names come from the server: only plain relative names are looked up (see
// core/relative_name.h), so no request opens a file outside the pack folders.
// All of this runs on the main thread.
//
// The sound pack also holds the server's music channels (see music_channel.h).
// Music names pass the same check; a "hard start" names a file below the
// configuration directory directly.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/pointer_map.h"

class kesl_sound_effect;
class soundpack_music_channel;

class string_buffer;
struct kesl_music_operation;

class kesl_soundpack {
 public:
  kesl_soundpack();
  // Also ends the music channels, waiting (bounded) for their threads.
  ~kesl_soundpack();
  kesl_soundpack(const kesl_soundpack&) = delete;
  kesl_soundpack& operator=(const kesl_soundpack&) = delete;

  // The configuration directory, and a development pack root (normally null).
  void set_paths(const char* root, const char* development_root);

  // Plays one copy of the named sound; the name ends at the first NUL, tab,
  // line feed or blank. False when nothing was queued.
  bool try_play_sound(const char* name);
  // Finds the named sound in the cache or loads it; null when no usable file exists.
  kesl_sound_effect* get_sound_data(const char* name);
  // Finds the file for a music name (a regular file, not opened). `out_path`
  // holds the found path, or the last candidate tried.
  bool try_construct_valid_path(string_buffer& out_path, const char* name);

  void mute_sound_effects() { sounds_muted_.store(1); }
  void unmute_sound_effects() { sounds_muted_.store(0); }
  bool sound_effects_muted() const { return sounds_muted_.load() != 0; }

  // One load attempt of `path` into `effect`; `label` names the place in the log.
  bool file_load_to_memory(kesl_sound_effect* effect, const char* path, const char* label);

  int cached_sound_count() const;

  // Carries out one music operation from the server. False, with a short
  // reason appended to `reason`, when it failed.
  bool control_music_playout(const kesl_music_operation& operation, string_buffer& reason);
  // Soft-suspends (resumes) every channel; false when there is none. Only a
  // walk over at least one channel changes the music-suspended flag.
  bool music_try_suspend_all_channels();
  bool music_try_resume_all_channels();
  // The player's music switch: suspends or resumes all channels, and while
  // music is off every newly started playout begins suspended.
  void set_music_suspended(bool suspended);
  bool music_suspended() const { return music_suspended_; }
  // Null when there is no channel of that name.
  soundpack_music_channel* music_channel(const char* name) const;
  // Every music channel, in no particular order.
  std::vector<soundpack_music_channel*> music_channel_list() const;

 private:
  // The candidate path of `name` in the place numbered `place` (0 overrides,
  // 1 development pack, 2 sound pack); false when that place is not in use or
  // the name cannot be confined to it.
  bool candidate_path(string_buffer& out, int place, const char* name) const;
  bool place_in_use(int place) const;

  bool start_music(soundpack_music_channel* channel, const kesl_music_operation& operation, bool hard,
                   string_buffer& reason);
  bool walk_music_channels(bool suspend);

  std::atomic<int> sounds_muted_{0};
  kesl_void_pointer_map music_channels_;  // name -> soundpack_music_channel*, owned
  bool music_suspended_ = false;
  kesl_void_pointer_map sounds_;  // name -> kesl_sound_effect*, owned
  mutable std::mutex sounds_lock_;
  std::string root_;
  bool has_root_ = false;
  std::string development_root_;
  bool has_development_root_ = false;
};
