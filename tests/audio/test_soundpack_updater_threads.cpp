// The sound pack manager starts its updater once, on the pack folder below
// its root, and going away mid-wait ends the updater thread promptly.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "audio/soundpack.h"
#include "support/log_capture.h"
#include "updater/soundpack_updater.h"

namespace {

TEST(SoundpackUpdaterStart, NeedsARootStartsOnceAndStopsPromptlyWithItsOwner) {
  log_capture log(1);
  kesl_soundpack refused;
  EXPECT_FALSE(refused.start_updater(0, "127.0.0.1", 80, "soundpack", "file_manifest_audio.txt.gz"));
  EXPECT_TRUE(log.contains("Error in kesl_soundpack::start_updater() - no soundpack path set yet.\n"));

  const std::string root = (std::filesystem::temp_directory_path() /
                            ("vellmoor_spm_" + std::to_string(::getpid())))
                               .string();
  auto pack = std::make_unique<kesl_soundpack>();
  pack->set_paths(root.c_str(), nullptr);
  ASSERT_TRUE(pack->start_updater(0, "127.0.0.1", 9, "soundpack", "file_manifest_audio.txt.gz"));
  ASSERT_NE(pack->updater(), nullptr);
  EXPECT_TRUE(pack->updater()->running());
  EXPECT_EQ(pack->updater()->local_path(), root + "/soundpack/");
  EXPECT_FALSE(pack->start_updater(0, "127.0.0.1", 9, "soundpack", "file_manifest_audio.txt.gz"));
  EXPECT_TRUE(log.contains("Warning in kesl_soundpack::start_updater() - updater already running.\n"));

  // The updater sleeps its first five seconds; its owner goes now.
  const auto asked = std::chrono::steady_clock::now();
  pack.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
  std::filesystem::remove_all(root);
}

}  // namespace
