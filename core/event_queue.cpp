#include "core/event_queue.h"

#include <mutex>

#include "core/clock.h"

// Any thread posts into the inbox; only the main loop touches the main list.
// Running takes the main-list mutex and then, briefly, the inbox mutex, always
// in that order.
class kesl_event_queue {
 public:
  static kesl_event_queue& instance() {
    static kesl_event_queue queue;
    return queue;
  }

  void post(kesl_event_base* event, int delay_ms) {
    if (!event) return;
    event->due_us_ = kesl_clock_us() + static_cast<int64_t>(delay_ms) * 1000;
    std::lock_guard<std::mutex> hold(inbox_mutex_);
    event->next_ = inbox_;
    inbox_ = event;
  }

  void run() {
    kesl_event_base* due = nullptr;
    kesl_event_base** due_tail = &due;
    {
      std::lock_guard<std::mutex> hold_main(main_mutex_);
      kesl_event_base* incoming;
      {
        std::lock_guard<std::mutex> hold_inbox(inbox_mutex_);
        incoming = inbox_;
        inbox_ = nullptr;
      }
      // The inbox is a stack, so its events go in front of the main list
      // newest first.
      if (incoming) {
        kesl_event_base* last = incoming;
        while (last->next_) last = last->next_;
        last->next_ = main_;
        main_ = incoming;
      }
      int64_t now = kesl_clock_us();
      kesl_event_base** link = &main_;
      while (*link) {
        kesl_event_base* event = *link;
        if (event->due_us_ > now) {
          link = &event->next_;
          continue;
        }
        *link = event->next_;
        event->next_ = nullptr;
        *due_tail = event;
        due_tail = &event->next_;
      }
    }
    // Run outside the lock so that an event may post further events or even
    // run the queue itself without deadlocking.
    while (due) {
      kesl_event_base* event = due;
      due = event->next_;
      event->run();
      delete event;
    }
  }

 private:
  std::mutex inbox_mutex_;
  std::mutex main_mutex_;
  kesl_event_base* inbox_ = nullptr;
  kesl_event_base* main_ = nullptr;
};

void kesl_post_event(kesl_event_base* event, int delay_ms) {
  kesl_event_queue::instance().post(event, delay_ms);
}

void kesl_run_events() { kesl_event_queue::instance().run(); }
