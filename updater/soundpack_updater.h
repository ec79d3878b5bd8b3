#pragma once
// Keeps the sound pack folder in step with the game's web server from a
// background thread: a first pass a few seconds after start, then one every
// six hours, or ten minutes after a pass that failed. A lock file in the
// folder makes a second client on the same folder skip its passes.
//
// The thread shares its state with this object by reference count, so the
// object may go away at any moment: it only asks the thread to stop, and the
// thread's sleeps and downloads end within a fraction of a second after that.
// Messages for the player are handed to the main thread through the posted
// event queue.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct kesl_soundpack_updater_state;
struct kesl_soundpack_player_lines;

class kesl_soundpack_updater {
 public:
  // Waits `ms` unless the stop flag turns true first. Tests put a fake here.
  using sleep_fn = std::function<void(int64_t ms, const std::atomic<bool>& stop)>;
  // Runs on the main thread with one line for the player.
  using message_fn = std::function<void(const std::string& text)>;

  kesl_soundpack_updater();
  ~kesl_soundpack_updater();  // asks the thread to stop; never waits for it
  kesl_soundpack_updater(const kesl_soundpack_updater&) = delete;
  kesl_soundpack_updater& operator=(const kesl_soundpack_updater&) = delete;

  bool set_local_soundpack_path(const char* path);
  bool set_remote_host_parameters(const char* host, const char* path, const char* manifest);
  void set_port(int port);
  void set_verbosity(int verbosity);
  // Lines for the player ("Sound pack: ..."), posted to the main thread.
  void set_player_messages(message_fn messages);

  // Schedule and waits; change them before start().
  int64_t first_delay_ms = 5000;
  int64_t retry_interval_seconds = 600;
  int64_t success_interval_seconds = 21600;
  int idle_limit_ms = 60000;
  sleep_fn sleep;  // default: a wait that a stop request cuts short

  bool start();
  bool running() const;
  void request_stop();
  // Waits up to `timeout_ms` for the thread to end; true when it did (or never ran).
  bool wait_finished(int timeout_ms);
  // Asks the thread to stop and waits for it as above.
  bool stop_and_wait(int timeout_ms);

  const std::string& local_path() const;

 private:
  std::shared_ptr<kesl_soundpack_updater_state> state_;
  // The lines on their way to the main thread and who receives them there;
  // the receiver is cleared when this object goes.
  std::shared_ptr<kesl_soundpack_player_lines> messages_;
};
