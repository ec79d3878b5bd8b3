#pragma once
// What the player is told about a sound pack update: one line when downloads
// start, a progress line at most every 30 seconds, one line at the end. A
// pass that finds everything current says nothing. Pure: the caller passes
// the time, so the texts can be checked without waiting.

#include <cstdint>
#include <optional>
#include <string>

#include "updater/filesystem_updater.h"

class kesl_soundpack_progress_texts {
 public:
  static constexpr int64_t progress_interval_seconds = 30;

  std::optional<std::string> on_start(const kesl_update_counts& counts, int64_t now_seconds);
  // After each file; a line only when the last one is at least 30 s old.
  std::optional<std::string> on_file_done(const kesl_update_counts& counts, int64_t now_seconds);
  std::optional<std::string> on_finished(const kesl_update_counts& counts);

 private:
  int64_t last_line_ = 0;
};
