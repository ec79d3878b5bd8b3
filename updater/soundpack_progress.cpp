/*
 * Builds the player's sound pack lines from update counts; each function returns nothing when
 * there is nothing to say. on_start records the time, so the first progress line comes at least
 * progress_interval_seconds after the start line.
 */
#include "updater/soundpack_progress.h"

#include <cstdio>

namespace {

const char* files_word(int count) { return count == 1 ? "file" : "files"; }

int failures(const kesl_update_counts& counts) { return counts.failed_downloads + counts.other_failures; }

}  // namespace

std::optional<std::string> kesl_soundpack_progress_texts::on_start(const kesl_update_counts& counts,
                                                                   int64_t now_seconds) {
  if (counts.to_update <= 0) return std::nullopt;
  last_line_ = now_seconds;
  char text[160];
  // Sizes are in decimal megabytes: 3 files totalling 12,500,000 bytes give "downloading 3 files
  // (12.5 MB)."
  std::snprintf(text, sizeof text, "Sound pack: downloading %d %s (%.1f MB).", counts.to_update,
                files_word(counts.to_update), static_cast<double>(counts.bytes_total) / 1e6);
  return std::string(text);
}

std::optional<std::string> kesl_soundpack_progress_texts::on_file_done(const kesl_update_counts& counts,
                                                                       int64_t now_seconds) {
  // Failed files count as done. Once every file is done, no progress line is given, because
  // on_finished reports next.
  const int done = counts.updated + failures(counts);
  if (counts.to_update <= 0 || done >= counts.to_update) return std::nullopt;
  if (now_seconds - last_line_ < progress_interval_seconds) return std::nullopt;
  last_line_ = now_seconds;
  // A zero total becomes 1 so the division cannot fail. With 4,000,000 of 10,000,000 bytes
  // processed the line reads 40%, and the result is clamped at 100.
  const int64_t total = counts.bytes_total > 0 ? counts.bytes_total : 1;
  int64_t percent = counts.bytes_processed * 100 / total;
  if (percent > 100) percent = 100;
  char text[160];
  std::snprintf(text, sizeof text, "Sound pack: %d%% (%d of %d files).", static_cast<int>(percent), done,
                counts.to_update);
  return std::string(text);
}

std::optional<std::string> kesl_soundpack_progress_texts::on_finished(const kesl_update_counts& counts) {
  if (counts.to_update <= 0) return std::nullopt;
  char text[160];
  if (counts.updated == counts.to_update) {
    std::snprintf(text, sizeof text, "Sound pack: %d %s updated.", counts.updated, files_word(counts.updated));
  } else {
    // Every file not updated counts as failed here: 7 updated of 10 gives "7 of 10 files updated,
    // 3 failed."
    const int failed = counts.to_update - counts.updated;
    std::snprintf(text, sizeof text, "Sound pack: %d of %d files updated, %d failed.", counts.updated,
                  counts.to_update, failed);
  }
  return std::string(text);
}
