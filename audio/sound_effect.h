#pragma once
// One entry of the sound cache: the decoded sound of a name, and how its last
// load went.

#include <cstdint>
#include <string>

class kesl_audio_buffer;

class kesl_sound_effect {
 public:
  enum load_state : int32_t { not_loaded = 0, loaded = 3, failed = 99 };
  static constexpr int64_t max_decoded_bytes = 1764000;  // ten seconds of 44.1 kHz stereo
  static constexpr int fade_ms = 5;                      // keeps the ends from clicking

  explicit kesl_sound_effect(const char* name) : name_(name ? name : "") {}
  ~kesl_sound_effect();
  kesl_sound_effect(const kesl_sound_effect&) = delete;
  kesl_sound_effect& operator=(const kesl_sound_effect&) = delete;

  // Decodes the file into this entry. False only when the file cannot be
  // opened; a file that opens but is unusable sets the failed state.
  bool load_from_ogg_file(const char* path);

  kesl_audio_buffer* buffer() const { return buffer_; }
  int32_t state() const { return state_; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

 private:
  kesl_audio_buffer* buffer_ = nullptr;  // one reference, or null
  int32_t state_ = not_loaded;
  std::string name_;
  std::string path_;
};
