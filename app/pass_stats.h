#pragma once
// Timing of the main loop for the flood benchmark, off unless the environment
// variable VELLMOOR_PASS_STATS names a file. When on, every main-loop pass
// and every piece of game text stored in the main display is timed, and a
// summary (plus one line per pass) is written to that file: once the game
// text has been quiet for a second, again after any later text, and at exit.
// When off, each hook costs one pointer test.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct kesl_pass_record {
  int64_t start_us = 0;     // steady clock, microseconds
  int64_t duration_us = 0;
  int64_t text_lines = 0;   // game text lines stored during the pass
};

// What the summary says. Times are microseconds of the steady clock; the text
// window runs from just before the first game text was stored to just after
// the last was.
struct kesl_pass_summary {
  long long passes = 0;
  int64_t longest_pass_us = 0;
  long long text_lines = 0;
  long long text_bytes = 0;
  int64_t first_text_us = 0;
  int64_t last_text_us = 0;
  double text_seconds = 0.0;
  double lines_per_second = 0.0;
  // Passes that overlap the text window, the longest of them, and the longest
  // time between the starts of two of them (it also holds what the toolkit
  // did between the passes, such as painting).
  long long window_passes = 0;
  int64_t window_longest_pass_us = 0;
  int64_t window_longest_gap_us = 0;
  int64_t window_passes_over_20ms = 0;
  // Where the time of the window went: the part of it spent in passes, and
  // the most lines stored in one pass (reading is capped per pass, so this
  // caps the rate).
  int64_t window_busy_us = 0;
  long long window_most_lines_in_a_pass = 0;
  // Repaints of the main display within the text window, and the longest
  // time in it without one (from its start, between two, to its end).
  long long window_repaints = 0;
  int64_t window_longest_repaint_gap_us = 0;
};

class kesl_pass_stats {
 public:
  explicit kesl_pass_stats(std::string path);

  // The recorder of this process, or null when VELLMOOR_PASS_STATS is unset
  // or empty. Made on first use; writes its file at exit.
  static kesl_pass_stats* active();
  static int64_t now_us();

  void pass_started(int64_t now);
  // Ends the pass begun last; may write the file when the text has gone quiet.
  void pass_finished(int64_t now);
  // `length` bytes of game text were stored between `before` and `after`.
  void game_text_stored(int64_t before, int64_t after, const char* data, std::size_t length);
  // The main display was painted.
  void repainted(int64_t now);
  // A command line left the input line for the server.
  void command_sent(int64_t now);

  kesl_pass_summary summary() const;
  // The summary as "key value" lines, "command_us TIME" for each command
  // sent, then "pass START_US DURATION_US LINES" for each pass.
  std::string report() const;
  bool write_report() const;
  // Lines added to every report, made when it is written (the account of
  // where memory went).
  void set_memory_report(std::function<std::string()> report) { memory_report_ = std::move(report); }

  const std::string& path() const { return path_; }
  const std::vector<kesl_pass_record>& passes() const { return passes_; }

  // Most passes kept (over ten hours at 50 passes a second); later ones only
  // count towards the longest pass.
  static constexpr std::size_t max_kept_passes = 2000000;
  // Quiet time after game text before the file is written.
  static constexpr int64_t quiet_before_write_us = 1000000;

 private:
  std::string path_;
  std::vector<kesl_pass_record> passes_;
  long long passes_dropped_ = 0;
  int64_t longest_dropped_us_ = 0;
  bool in_pass_ = false;
  kesl_pass_record current_;
  long long text_lines_ = 0;
  long long text_bytes_ = 0;
  int64_t first_text_us_ = 0;
  int64_t last_text_us_ = 0;
  bool have_text_ = false;
  bool written_since_text_ = true;
  std::vector<int64_t> repaints_;
  long long repaints_dropped_ = 0;
  std::vector<int64_t> commands_;
  std::function<std::string()> memory_report_;
};

// The hooks: no-ops while the recorder is off.
void kesl_pass_stats_pass_started();
void kesl_pass_stats_pass_finished();
void kesl_pass_stats_repainted();
void kesl_pass_stats_command_sent();

// Times the storing of one piece of game text: construct before, destruct
// after.
class kesl_pass_stats_text_scope {
 public:
  kesl_pass_stats_text_scope(const char* data, std::size_t length);
  ~kesl_pass_stats_text_scope();
  kesl_pass_stats_text_scope(const kesl_pass_stats_text_scope&) = delete;
  kesl_pass_stats_text_scope& operator=(const kesl_pass_stats_text_scope&) = delete;

 private:
  kesl_pass_stats* stats_;
  const char* data_;
  std::size_t length_;
  int64_t before_ = 0;
};
