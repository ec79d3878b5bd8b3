#pragma once
// Keeps the saves that outside events ask for to at most one per interval, so
// that a stream of server messages cannot keep the window busy writing and
// syncing a file. The first change after a quiet interval is saved at once;
// later ones within the interval are held and saved together when it has
// passed, so the last value always reaches the file. flush() saves a held
// change at once; the exit path calls it.
//
// Time and the later call are injectable: the clock gives milliseconds, the
// scheduler arranges for a function to run on the main thread after a delay
// (by default through the main loop's event queue).

#include <cstdint>
#include <functional>
#include <memory>

class kesl_save_throttle {
 public:
  using save_function = std::function<void()>;
  using clock_function = std::function<int64_t()>;
  using schedule_function = std::function<void(int delay_ms, std::function<void()> run)>;
  static constexpr int default_interval_ms = 1000;

  explicit kesl_save_throttle(save_function save, int interval_ms = default_interval_ms);
  kesl_save_throttle(const kesl_save_throttle&) = delete;
  kesl_save_throttle& operator=(const kesl_save_throttle&) = delete;

  // Empty functions restore the process clock and the event queue.
  void set_timing(clock_function clock, schedule_function schedule);

  // Something changed: saves now, or holds the change until the interval
  // since the last save has passed.
  void request();
  // A save was made by other means (it wrote every value): nothing is held
  // any more, and the interval starts again.
  void saved();
  // Saves a held change now; does nothing when none is held.
  void flush();
  bool pending() const { return pending_; }

 private:
  int64_t now() const;
  void save_now();
  void run_scheduled();
  void schedule_after(int64_t delay_ms);

  save_function save_;
  int interval_ms_;
  clock_function clock_;
  schedule_function schedule_;
  bool pending_ = false;
  bool scheduled_ = false;
  bool saved_before_ = false;
  int64_t last_save_ms_ = 0;
  // Scheduled calls hold a weak reference, so one that runs after the
  // throttle is gone does nothing.
  std::shared_ptr<kesl_save_throttle*> self_;
};
