/*
 * Runs the sound pack update thread and its controls. start copies the public schedule into a
 * shared state object and gives the thread a heap copy of the shared pointer, so the state lives
 * as long as either side does. The thread waits, runs passes under a lock file and sleeps between
 * them; every wait and download watches stop_requested, which request_stop sets under the lock so
 * a sleeping thread wakes. Player lines travel through a shared queue and posted events to the
 * receiver on the main thread. The finished flag, set under the lock when the thread ends, is what
 * wait_finished watches.
 */
#include "updater/soundpack_updater.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/clock.h"
#include "core/event_queue.h"
#include "core/files.h"
#include "core/log.h"
#include "core/thread.h"
#include "updater/filesystem_updater.h"
#include "updater/soundpack_progress.h"

// Lines wait here in order; a posted event hands over all that are waiting
// (the event queue itself does not keep events posted together in order).
struct kesl_soundpack_player_lines {
  // Guards only the waiting deque; the receiver is not under it.
  std::mutex lock;
  std::deque<std::string> waiting;
  kesl_soundpack_updater::message_fn receiver;  // main thread only
};

struct kesl_soundpack_updater_state {
  std::atomic<bool> running{false};
  std::atomic<bool> stop_requested{false};
  std::mutex lock;
  std::condition_variable changed;
  // Set by the thread under lock as it ends. wait_finished reads it under the same lock, so the
  // wake-up cannot be missed.
  bool finished = false;

  // Set before the thread starts, read only by it afterwards.
  int verbosity = 0;
  int port = 80;
  std::string local_path;
  std::string host;
  std::string remote_root;
  std::string manifest_name;
  int64_t first_delay_ms = 0;
  int64_t retry_interval_seconds = 0;
  int64_t success_interval_seconds = 0;
  int idle_limit_ms = 0;
  kesl_soundpack_updater::sleep_fn sleep;
  std::shared_ptr<kesl_soundpack_player_lines> messages;
  // Used only by the progress callback on the thread; it holds the last wall-clock second that
  // logged a line.
  int64_t last_progress_second = 0;

  // A test sleep is given the stop flag directly. Otherwise the condition wait returns early when
  // request_stop notifies, or at once if the flag is already true.
  void wait(int64_t ms) {
    if (sleep) {
      sleep(ms, stop_requested);
      return;
    }
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::milliseconds(ms), [this] { return stop_requested.load(); });
  }
};

namespace {

class player_lines_event : public kesl_event_base {
 public:
  explicit player_lines_event(std::shared_ptr<kesl_soundpack_player_lines> lines) : lines_(std::move(lines)) {}
  void run() override {
    // The lines are swapped out under the lock and delivered outside it, so the receiver never
    // blocks the thread that adds lines. One event delivers every line queued before it ran, so
    // later events may find none.
    std::deque<std::string> due;
    {
      std::lock_guard<std::mutex> hold(lines_->lock);
      due.swap(lines_->waiting);
    }
    for (const std::string& text : due) {
      if (lines_->receiver) lines_->receiver(text);
    }
  }

 private:
  std::shared_ptr<kesl_soundpack_player_lines> lines_;
};

void tell_player(kesl_soundpack_updater_state& state, const std::optional<std::string>& text) {
  if (!text) return;
  // Each line is logged even when no receiver is set.
  kesl_log_at(1, "%s\n", text->c_str());
  if (!state.messages) return;
  {
    std::lock_guard<std::mutex> hold(state.messages->lock);
    state.messages->waiting.push_back(*text);
  }
  // Each event holds its own share of the lines object, so that object stays valid after the
  // updater is gone.
  kesl_post_event(new player_lines_event(state.messages), 0);
}

bool run_one_pass(kesl_soundpack_updater_state& state) {
  kesl_pass_paths paths;
  paths.host = state.host;
  paths.remote_root = state.remote_root;
  paths.manifest_name = state.manifest_name;
  paths.destination = state.local_path;
  // set_local_soundpack_path gives local_path a trailing '/', so these joins produce paths inside
  // the folder.
  paths.local_manifest = state.local_path + "update_manifest.lst";
  paths.exclude_list = state.local_path + "update_exclude.lst";
  paths.temporary_file = state.local_path + "tmp/update.tmp";
  kesl_soundpack_progress_texts texts;
  return kesl_run_update_pass(paths, state.verbosity > 0, [&state, &texts](kesl_filesystem_updater& updater) {
    updater.fetch.port = state.port;
    updater.fetch.idle_limit_ms = state.idle_limit_ms;
    // Pointing the downloads at the stop flag lets a stop request end a transfer that is in
    // progress.
    updater.fetch.cancel = &state.stop_requested;
    updater.on_stage = [&state, &texts](kesl_filesystem_updater::stage what, const kesl_update_counts& counts) {
      const int64_t now = kesl_clock_seconds();
      if (what == kesl_filesystem_updater::stage::starting) tell_player(state, texts.on_start(counts, now));
      if (what == kesl_filesystem_updater::stage::file_done) tell_player(state, texts.on_file_done(counts, now));
      if (what == kesl_filesystem_updater::stage::finished) tell_player(state, texts.on_finished(counts));
    };
    // Overall progress is logged only at verbosity 0 or below, at most once per wall-clock second,
    // and a total of 0 is treated as 1.
    if (state.verbosity <= 0) {
      updater.on_overall_progress = [&state](int64_t processed, int64_t total) {
        const int64_t second = kesl_wall_seconds();
        if (second == state.last_progress_second) return;
        state.last_progress_second = second;
        kesl_log_at(3, "Soundpack %5.1f%% complete.\n",
                    static_cast<double>(processed) * 100.0 / static_cast<double>(total > 0 ? total : 1));
      };
    }
  });
}

void updater_thread(void* argument) {
  // The thread takes ownership of the heap shared pointer made by start, which keeps the state
  // alive even if the updater object is destroyed.
  std::unique_ptr<std::shared_ptr<kesl_soundpack_updater_state>> owned(
      static_cast<std::shared_ptr<kesl_soundpack_updater_state>*>(argument));
  kesl_soundpack_updater_state& state = **owned;
  state.wait(state.first_delay_ms);
  while (!state.stop_requested.load()) {
    // A round that cannot run or that fails waits retry_interval_seconds; only a successful pass
    // switches to success_interval_seconds.
    int64_t interval = state.retry_interval_seconds;
    if (!kesl_create_and_check_writeable_directory(state.local_path.c_str(), 0700, nullptr)) {
      kesl_log_at(1, "Unable to create soundpack directory '%s'.\n", state.local_path.c_str());
    } else {
      // A negative result means another client holds the folder's lock file, so this round is
      // skipped and tried again later.
      const int lock = kesl_lock_file_create((state.local_path + "download.lck").c_str());
      if (lock < 0) {
        kesl_log_at(2, "Soundpack update already in progress, doing nothing.\n");
      } else {
        if (run_one_pass(state)) {
          kesl_log_at(3, "Soundpack update success, sleeping %d seconds.\n",
                      static_cast<int>(state.success_interval_seconds));
          interval = state.success_interval_seconds;
        } else {
          kesl_log_at(1, "Soundpack update failed?  Trying again in ten minutes.\n");
        }
        // The lock is released after every pass, whatever its result, so the next round can take
        // it again.
        kesl_lock_file_release(lock);
      }
    }
    // Checked before the wait, so a stop during a pass ends the thread without sleeping first.
    if (state.stop_requested.load()) break;
    state.wait(interval * 1000);
  }
  kesl_log_at(3, "Soundpack updater destruct requested.\n");
  // finished and running change under the lock before the notify, so a caller waiting in
  // wait_finished sees them.
  std::lock_guard<std::mutex> hold(state.lock);
  state.finished = true;
  state.running.store(false);
  state.changed.notify_all();
}

}  // namespace

kesl_soundpack_updater::kesl_soundpack_updater()
    : state_(std::make_shared<kesl_soundpack_updater_state>()), messages_(std::make_shared<kesl_soundpack_player_lines>()) {}

kesl_soundpack_updater::~kesl_soundpack_updater() {
  // This only asks the thread to stop; the thread may keep running on the state it shares after
  // this object is gone.
  request_stop();
  messages_->receiver = nullptr;  // events still queued find no receiver
}

bool kesl_soundpack_updater::set_local_soundpack_path(const char* path) {
  if (state_->running.load()) {
    kesl_log_at(1, "Error in kesl_soundpack_updater::set_local_soundpack_path(), cannot change config while updater "
                   "is running.\n");
    return false;
  }
  if (!path) {
    kesl_log_at(1, "Error in kesl_soundpack_updater::set_local_soundpack_path(), null path.\n");
    return false;
  }
  state_->local_path = path;
  // An empty path becomes "/" and "sounds" becomes "sounds/", so file names can be appended
  // directly.
  if (state_->local_path.empty() || state_->local_path.back() != '/') state_->local_path += '/';
  return true;
}

bool kesl_soundpack_updater::set_remote_host_parameters(const char* host, const char* path, const char* manifest) {
  const char* prefix = "Error in kesl_soundpack_updater::set_remote_host_parameters()";
  if (state_->running.load()) {
    kesl_log_at(1, "%s, cannot change config while updater is running.\n", prefix);
    return false;
  }
  // Each null argument is logged before the call fails, so one call reports all of them.
  if (!host) kesl_log_at(1, "%s, null hostname.\n", prefix);
  if (!path) kesl_log_at(1, "%s, null path.\n", prefix);
  if (!manifest) kesl_log_at(1, "%s, null manifest filename.\n", prefix);
  if (!host || !path || !manifest) return false;
  state_->host = host;
  // A missing leading slash is added: "pack" becomes "/pack".
  state_->remote_root = path[0] == '/' ? path : std::string("/") + path;
  state_->manifest_name = manifest;
  return true;
}

void kesl_soundpack_updater::set_port(int port) {
  // Changes made while the thread runs are dropped without a message; set_verbosity does the same.
  if (!state_->running.load()) state_->port = port;
}

void kesl_soundpack_updater::set_verbosity(int verbosity) {
  if (!state_->running.load()) state_->verbosity = verbosity;
}

void kesl_soundpack_updater::set_player_messages(message_fn messages) { messages_->receiver = std::move(messages); }

bool kesl_soundpack_updater::start() {
  if (state_->running.load()) {
    kesl_log_at(1, "Error in kesl_soundpack_updater::start(), this updater is already running.\n");
    return false;
  }
  // The schedule fields are copied here, so changing them after start has no effect on the running
  // thread.
  state_->first_delay_ms = first_delay_ms;
  state_->retry_interval_seconds = retry_interval_seconds;
  state_->success_interval_seconds = success_interval_seconds;
  state_->idle_limit_ms = idle_limit_ms;
  state_->sleep = sleep;
  state_->messages = messages_;
  state_->finished = false;
  // running is set before the thread exists, so a second start is refused at once.
  state_->running.store(true);
  auto* handed = new std::shared_ptr<kesl_soundpack_updater_state>(state_);
  if (!kesl_start_thread("soundpack updater", updater_thread, handed)) {
    // The thread never received its pointer, so it is freed here and running is cleared again.
    delete handed;
    kesl_log_at(1, "Error in kesl_soundpack::start(), unable to create downloader thread.\n");
    state_->running.store(false);
    return false;
  }
  return true;
}

bool kesl_soundpack_updater::running() const { return state_->running.load(); }

void kesl_soundpack_updater::request_stop() {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->stop_requested.store(true);
  state_->changed.notify_all();
}

bool kesl_soundpack_updater::stop_and_wait(int timeout_ms) {
  request_stop();
  return wait_finished(timeout_ms);
}

bool kesl_soundpack_updater::wait_finished(int timeout_ms) {
  std::unique_lock<std::mutex> hold(state_->lock);
  // wait_for with a predicate returns that predicate's value, so a timeout gives false unless the
  // thread ended at that moment. An updater that never started returns true at once.
  return state_->changed.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                                  [this] { return state_->finished || !state_->running.load(); });
}

const std::string& kesl_soundpack_updater::local_path() const { return state_->local_path; }
