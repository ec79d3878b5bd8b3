/*
 * Records main-loop timing in one recorder per process, built only when the environment variable
 * names a file. The free hooks and the text scope reach it through active() and stamp each event
 * with the steady clock. pass_started and pass_finished bracket a pass, and text stored inside the
 * bracket adds to that pass's line count. The report is written by pass_finished after the text
 * goes quiet and by an exit handler; summary() derives its figures from the kept passes and
 * repaint times.
 */
#include "app/pass_stats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/atomic_file.h"
#include "core/log.h"

namespace {

// Passes longer than this, 20 ms, count in window_passes_over_20ms; a pass of exactly 20000 us
// does not.
constexpr int64_t long_pass_us = 20000;

// Runs once, from active(). The static is only constructed when a path is given, so without one
// the process holds no recorder.
kesl_pass_stats* make_active() {
  const char* path = std::getenv("VELLMOOR_PASS_STATS");
  if (path == nullptr || path[0] == '\0') return nullptr;
  // Lives to the end of the process, so that the exit handler can write it.
  static kesl_pass_stats stats{path};
  // Registered after the static is constructed, so the handler runs before its destructor and
  // still reaches it through active().
  std::atexit([] {
    if (kesl_pass_stats* s = kesl_pass_stats::active()) s->write_report();
  });
  return &stats;
}

// Counts line feeds only: "ab\ncd" gives 1, and a last line without a line feed is not counted.
long long count_lines(const char* data, std::size_t length) {
  long long lines = 0;
  const char* end = data + length;
  for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p) ++lines;
  return lines;
}

}  // namespace

kesl_pass_stats::kesl_pass_stats(std::string path) : path_(std::move(path)) {}

kesl_pass_stats* kesl_pass_stats::active() {
  static kesl_pass_stats* stats = make_active();
  return stats;
}

int64_t kesl_pass_stats::now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void kesl_pass_stats::pass_started(int64_t now) {
  current_ = kesl_pass_record{};
  current_.start_us = now;
  in_pass_ = true;
}

// A finish with no open pass is ignored. Past max_kept_passes the record is not kept, but it still
// counts towards passes and the longest pass.
void kesl_pass_stats::pass_finished(int64_t now) {
  if (!in_pass_) return;
  in_pass_ = false;
  current_.duration_us = now - current_.start_us;
  if (passes_.size() < max_kept_passes) {
    passes_.push_back(current_);
  } else {
    ++passes_dropped_;
    longest_dropped_us_ = std::max(longest_dropped_us_, current_.duration_us);
  }
  // Written between passes, after the text has stopped, so the write is in
  // no measured pass.
  if (have_text_ && !written_since_text_ && now - last_text_us_ >= quiet_before_write_us) {
    written_since_text_ = true;
    write_report();
  }
}

// Empty pieces change nothing. The first piece's before time fixes the window start, and each
// piece moves the end to its after time. Text stored outside a pass adds to the totals but to no
// pass.
void kesl_pass_stats::game_text_stored(int64_t before, int64_t after, const char* data, std::size_t length) {
  if (data == nullptr || length == 0) return;
  if (!have_text_) {
    first_text_us_ = before;
    have_text_ = true;
  }
  last_text_us_ = after;
  written_since_text_ = false;
  long long lines = count_lines(data, length);
  text_lines_ += lines;
  text_bytes_ += static_cast<long long>(length);
  if (in_pass_) current_.text_lines += lines;
}

void kesl_pass_stats::repainted(int64_t now) {
  if (repaints_.size() < max_kept_passes) {
    repaints_.push_back(now);
  } else {
    ++repaints_dropped_;
  }
}

void kesl_pass_stats::command_sent(int64_t now) {
  if (commands_.size() < max_kept_passes) commands_.push_back(now);
}

// Without game text, only the pass count, the longest pass and the text totals are filled. A pass
// counts when any of it overlaps the window, and only the overlap adds to window_busy_us: with the
// window at 1000..5000, a pass at 900 lasting 300 adds 200.
kesl_pass_summary kesl_pass_stats::summary() const {
  kesl_pass_summary s;
  s.passes = static_cast<long long>(passes_.size()) + passes_dropped_;
  s.longest_pass_us = longest_dropped_us_;
  for (const kesl_pass_record& pass : passes_) s.longest_pass_us = std::max(s.longest_pass_us, pass.duration_us);
  s.text_lines = text_lines_;
  s.text_bytes = text_bytes_;
  if (!have_text_) return s;
  s.first_text_us = first_text_us_;
  s.last_text_us = last_text_us_;
  s.text_seconds = static_cast<double>(last_text_us_ - first_text_us_) / 1e6;
  if (s.text_seconds > 0.0) s.lines_per_second = static_cast<double>(text_lines_) / s.text_seconds;
  const kesl_pass_record* previous = nullptr;
  for (const kesl_pass_record& pass : passes_) {
    if (pass.start_us + pass.duration_us < first_text_us_ || pass.start_us > last_text_us_) continue;
    ++s.window_passes;
    s.window_longest_pass_us = std::max(s.window_longest_pass_us, pass.duration_us);
    if (pass.duration_us > long_pass_us) ++s.window_passes_over_20ms;
    s.window_busy_us +=
        std::min(pass.start_us + pass.duration_us, last_text_us_) - std::max(pass.start_us, first_text_us_);
    s.window_most_lines_in_a_pass = std::max(s.window_most_lines_in_a_pass, static_cast<long long>(pass.text_lines));
    // Gaps run between the starts of consecutive overlapping passes, so each gap includes the
    // earlier pass's own time.
    if (previous != nullptr) s.window_longest_gap_us = std::max(s.window_longest_gap_us, pass.start_us - previous->start_us);
    previous = &pass;
  }
  // The gap search starts at the window start and closes at its end: repaints at 1500 and 4000 in
  // 1000..5000 give gaps 500, 2500 and 1000, so 2500.
  int64_t last_seen = first_text_us_;
  for (int64_t paint : repaints_) {
    if (paint < first_text_us_ || paint > last_text_us_) continue;
    ++s.window_repaints;
    s.window_longest_repaint_gap_us = std::max(s.window_longest_repaint_gap_us, paint - last_seen);
    last_seen = paint;
  }
  s.window_longest_repaint_gap_us = std::max(s.window_longest_repaint_gap_us, last_text_us_ - last_seen);
  return s;
}

std::string kesl_pass_stats::report() const {
  kesl_pass_summary s = summary();
  // Before anything of the report itself is allocated.
  std::string out = memory_report_ ? memory_report_() : std::string();
  char line[160];
  auto add = [&](const char* key, long long value) {
    std::snprintf(line, sizeof line, "%s %lld\n", key, value);
    out += line;
  };
  add("passes", s.passes);
  add("longest_pass_us", s.longest_pass_us);
  add("text_lines", s.text_lines);
  add("text_bytes", s.text_bytes);
  add("first_text_us", s.first_text_us);
  add("last_text_us", s.last_text_us);
  std::snprintf(line, sizeof line, "text_seconds %.6f\nlines_per_second %.0f\n", s.text_seconds, s.lines_per_second);
  out += line;
  add("window_passes", s.window_passes);
  add("window_longest_pass_us", s.window_longest_pass_us);
  add("window_longest_gap_us", s.window_longest_gap_us);
  add("window_passes_over_20ms", s.window_passes_over_20ms);
  add("window_busy_us", s.window_busy_us);
  add("window_most_lines_in_a_pass", s.window_most_lines_in_a_pass);
  add("window_repaints", s.window_repaints);
  add("window_longest_repaint_gap_us", s.window_longest_repaint_gap_us);
  for (int64_t sent : commands_) add("command_us", static_cast<long long>(sent));
  out.reserve(out.size() + passes_.size() * 32);
  for (const kesl_pass_record& pass : passes_) {
    std::snprintf(line, sizeof line, "pass %lld %lld %lld\n", static_cast<long long>(pass.start_us),
                  static_cast<long long>(pass.duration_us), static_cast<long long>(pass.text_lines));
    out += line;
  }
  return out;
}

// Each step runs only if the one before it succeeded. A failure logs the path and the file's error
// at level 1.
bool kesl_pass_stats::write_report() const {
  kesl_atomic_file file(path_, 0644);
  std::string text = report();
  if (!file.open() || !file.write(text.data(), text.size()) || !file.commit()) {
    kesl_log_at(1, "kesl_pass_stats - cannot write %s: %s\n", path_.c_str(), file.error().c_str());
    return false;
  }
  return true;
}

void kesl_pass_stats_pass_started() {
  if (kesl_pass_stats* stats = kesl_pass_stats::active()) stats->pass_started(kesl_pass_stats::now_us());
}

void kesl_pass_stats_pass_finished() {
  if (kesl_pass_stats* stats = kesl_pass_stats::active()) stats->pass_finished(kesl_pass_stats::now_us());
}

void kesl_pass_stats_repainted() {
  if (kesl_pass_stats* stats = kesl_pass_stats::active()) stats->repainted(kesl_pass_stats::now_us());
}

void kesl_pass_stats_command_sent() {
  if (kesl_pass_stats* stats = kesl_pass_stats::active()) stats->command_sent(kesl_pass_stats::now_us());
}

// The recorder is taken once, so the destructor reports to the same one. The data must still be
// valid when the destructor counts its lines.
kesl_pass_stats_text_scope::kesl_pass_stats_text_scope(const char* data, std::size_t length)
    : stats_(kesl_pass_stats::active()), data_(data), length_(length) {
  if (stats_ != nullptr) before_ = kesl_pass_stats::now_us();
}

kesl_pass_stats_text_scope::~kesl_pass_stats_text_scope() {
  if (stats_ != nullptr) stats_->game_text_stored(before_, kesl_pass_stats::now_us(), data_, length_);
}
