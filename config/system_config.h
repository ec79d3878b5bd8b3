#pragma once
// The installation-wide settings, kept in "vellmoor.cfg" in the configuration
// directory: the installation's unique id, the character configuration used
// last, and the switches for sound effects and music. Every setter saves the
// file only when it changes something. The two the server drives (uuid and
// session name) save at most once a second: a change within a second of the
// last save is held and written when the second is over, or at exit through
// flush_pending_save.
//
// The file is written whole to a temporary file and renamed into place, so a
// failed save leaves the previous file intact and is reported.

#include <string>
#include <utility>

#include "config/save_throttle.h"

class kesl_client_system_config {
 public:
  static constexpr int curr_config_max = 255;
  static constexpr int uuid_max = 33;

  // The process-wide instance used by start-up, the session and TesselConfig.
  static kesl_client_system_config& instance();

  kesl_client_system_config() = default;

  // Remembers the file name (inside the configuration directory) for later
  // saves and reads the file. False when no directory is set, the file is
  // missing or unreadable, or its first line is not an XML declaration; the
  // values then stay as they were.
  bool load_system_config_file(const char* file_name);
  // Writes the file; false (and reported) when that failed.
  bool save_system_config_file();

  // The uuid, first creating a default one ("DFLT" + 20 random characters)
  // when it is empty. A default uuid is not saved by itself.
  const char* get_uuid();
  // A uuid from the server: stored (cut to 33), stamped with the current time
  // and saved (throttled). The uuid already held changes nothing, not even the
  // time. Null or empty creates a default uuid instead and saves that.
  void set_uuid(const char* uuid);
  // Remembers the character configuration in use; saves (throttled) only on
  // change.
  void set_session_name(const char* name);
  void set_system_audio(int flag);  // saves only on change
  void set_system_music(int flag);  // saves only on change

  int system_audio_enable() const { return system_audio_enable_; }
  int system_music_enable() const { return system_music_enable_; }
  const char* curr_config() const { return curr_config_.c_str(); }
  const char* uuid() const { return uuid_.c_str(); }
  int uuid_create_time() const { return uuid_create_time_; }
  // The remembered file name, or nullptr before the first load.
  const char* file_name() const { return has_file_name_ ? file_name_.c_str() : nullptr; }

  // Counts successful saves; lets callers and tests see whether a file was
  // written.
  int save_count() const { return save_count_; }

  // Writes a change that is still held back by the once-a-second limit. The
  // main window's exit path calls this (through TesselConfig::save_all_settings).
  void flush_pending_save() { save_throttle_.flush(); }
  bool save_pending() const { return save_throttle_.pending(); }
  // Test seam: the clock and scheduler of that limit (see kesl_save_throttle).
  void set_save_timing(kesl_save_throttle::clock_function clock, kesl_save_throttle::schedule_function schedule) {
    save_throttle_.set_timing(std::move(clock), std::move(schedule));
  }

 private:
  void create_default_uuid();
  std::string file_path() const;
  void load_xml_system_config(class kesl_xml_reader& reader);

  std::string file_name_;
  bool has_file_name_ = false;
  std::string curr_config_;
  int system_audio_enable_ = 1;
  int system_music_enable_ = 1;
  std::string uuid_;
  int uuid_create_time_ = 0;
  int save_count_ = 0;
  kesl_save_throttle save_throttle_{[this] { save_system_config_file(); }};
};
