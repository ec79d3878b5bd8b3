#pragma once
// Work posted from any thread to be run on the main thread by the main loop.

#include <cstdint>

class kesl_event_base {
 public:
  virtual ~kesl_event_base() = default;
  virtual void run() = 0;  // called on the main thread, then the event is deleted

 private:
  friend class kesl_event_queue;
  kesl_event_base* next_ = nullptr;
  int64_t due_us_ = 0;
};

// Takes ownership of the event; it runs once its delay has passed. Any thread.
void kesl_post_event(kesl_event_base* event, int delay_ms);
// Runs every posted event that is due. Main loop only.
void kesl_run_events();
