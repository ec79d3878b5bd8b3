// What the player reads about an update, on a clock the test moves by hand.

#include <gtest/gtest.h>

#include "updater/soundpack_progress.h"

namespace {

// other_failures keeps its default here; the refusal case sets it afterwards.
kesl_update_counts counts_of(int to_update, int updated, int failed, int64_t bytes_total, int64_t processed) {
  kesl_update_counts counts;
  counts.to_update = to_update;
  counts.updated = updated;
  counts.failed_downloads = failed;
  counts.bytes_total = bytes_total;
  counts.bytes_processed = processed;
  return counts;
}

TEST(SoundpackProgressTexts, StartProgressEveryThirtySecondsAndEnd) {
  kesl_soundpack_progress_texts texts;
  // 12,345,678 bytes is shown as 12.3, so megabytes are decimal with one digit after the point.
  EXPECT_EQ(texts.on_start(counts_of(40, 0, 0, 12'345'678, 0), 1000), "Sound pack: downloading 40 files (12.3 MB).");
  // 29 seconds after the start line, too early for a progress line.
  EXPECT_EQ(texts.on_file_done(counts_of(40, 5, 0, 12'345'678, 1'000'000), 1029), std::nullopt);
  // 30 seconds after the start: 4,400,000 of 12,345,678 bytes is 35.6%, shown as 35, so the
  // percentage is truncated.
  EXPECT_EQ(texts.on_file_done(counts_of(40, 14, 0, 12'345'678, 4'400'000), 1030),
            "Sound pack: 35% (14 of 40 files).");
  EXPECT_EQ(texts.on_file_done(counts_of(40, 15, 0, 12'345'678, 4'500'000), 1031), std::nullopt);
  // Failed downloads count as done files: 20 updated plus 1 failed gives 21, and 7,000,000 bytes
  // is 56.7%, shown as 56.
  EXPECT_EQ(texts.on_file_done(counts_of(40, 20, 1, 12'345'678, 7'000'000), 1060),
            "Sound pack: 56% (21 of 40 files).");
  // The last file is followed by the end line, not by a progress line.
  EXPECT_EQ(texts.on_file_done(counts_of(40, 40, 0, 12'345'678, 12'345'678), 2000), std::nullopt);
  EXPECT_EQ(texts.on_finished(counts_of(40, 40, 0, 12'345'678, 12'345'678)), "Sound pack: 40 files updated.");
}

TEST(SoundpackProgressTexts, EndLinesAndSingleFiles) {
  kesl_soundpack_progress_texts texts;
  EXPECT_EQ(texts.on_finished(counts_of(40, 38, 2, 100, 100)), "Sound pack: 38 of 40 files updated, 2 failed.");
  kesl_update_counts refused = counts_of(3, 1, 1, 100, 100);
  refused.other_failures = 1;
  // Failed is failed_downloads plus other_failures, 1 + 1 = 2.
  EXPECT_EQ(texts.on_finished(refused), "Sound pack: 1 of 3 files updated, 2 failed.");
  // 40,000 bytes rounds down to 0.0 MB, and a single file takes the singular.
  EXPECT_EQ(texts.on_start(counts_of(1, 0, 0, 40'000, 0), 5), "Sound pack: downloading 1 file (0.0 MB).");
  EXPECT_EQ(texts.on_finished(counts_of(1, 1, 0, 40'000, 40'000)), "Sound pack: 1 file updated.");
}

TEST(SoundpackProgressTexts, AnUpToDatePassSaysNothing) {
  kesl_soundpack_progress_texts texts;
  const kesl_update_counts nothing = counts_of(0, 0, 0, 0, 0);
  // With nothing to update every call stays silent, whatever the clock.
  EXPECT_EQ(texts.on_start(nothing, 0), std::nullopt);
  EXPECT_EQ(texts.on_file_done(nothing, 100), std::nullopt);
  EXPECT_EQ(texts.on_finished(nothing), std::nullopt);
}

}  // namespace
