#pragma once
// Owns the background updater of one sound pack folder for as long as the
// feature that wants the pack kept current lives (the main window's sound
// pack component). The sound pack itself only reads the folder; keeping the
// thread here keeps audio free of the updater and its network code.
//
// Starting sets the updater up once on root + "/soundpack"; stopping asks it
// to stop and may wait briefly. Going away waits up to two seconds, so the
// thread is not left running while the process ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class kesl_soundpack_updater;

class kesl_soundpack_updater_owner {
 public:
  static constexpr int destruction_wait_ms = 2000;

  kesl_soundpack_updater_owner();
  ~kesl_soundpack_updater_owner();
  kesl_soundpack_updater_owner(const kesl_soundpack_updater_owner&) = delete;
  kesl_soundpack_updater_owner& operator=(const kesl_soundpack_updater_owner&) = delete;

  // Lines for the player, run on the main thread. Also reaches a running
  // updater, so null silences one that is on its way out.
  void set_messages(std::function<void(const std::string&)> messages);
  // The wait before the updater's first pass (default: the updater's own).
  void set_first_delay_ms(int64_t ms) { first_delay_ms_ = ms; }

  // Starts the updater of `root` + "/soundpack" against
  // http://host:port/remote_path/manifest_name, once; a null root refuses.
  bool start(const char* root, int verbosity, const char* host, int port, const char* remote_path,
             const char* manifest_name);
  // Asks the updater to stop and waits up to `wait_ms` for its thread to end
  // (its waits end within a fraction of a second).
  void stop(int wait_ms = 0);

  // Null until started.
  kesl_soundpack_updater* updater() const { return updater_.get(); }

 private:
  std::function<void(const std::string&)> messages_;
  int64_t first_delay_ms_ = -1;  // negative: the updater's default
  std::unique_ptr<kesl_soundpack_updater> updater_;
};
