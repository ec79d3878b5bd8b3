// The owner of a sound pack's updater starts it once, on the pack folder below
// its root, hands it the player's lines (and takes them back while it runs),
// and going away mid-wait ends the updater thread promptly.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/event_queue.h"
#include "support/log_capture.h"
#include "updater/routed_http_server.h"
#include "updater/soundpack_updater.h"
#include "updater/soundpack_updater_owner.h"
#include "updater/soundpack_updater_test_support.h"

namespace {

namespace fs = std::filesystem;

class SoundpackUpdaterOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = (fs::temp_directory_path() / ("vellmoor_spo_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
    fs::remove_all(root_);
    ASSERT_TRUE(server_.ok());
    server_.answer(soundpack_manifest_path, http_ok(gzip_text(soundpack_test_hash + " 2 a.ogg\n")));
    server_.answer("/soundpack/a.ogg", http_ok("ab"));
  }
  void TearDown() override {
    kesl_run_events();  // drop anything still posted
    fs::remove_all(root_);
  }

  bool start(kesl_soundpack_updater_owner& owner) {
    return owner.start(root_.c_str(), 0, "127.0.0.1", server_.port(), "soundpack", "file_manifest_audio.txt.gz");
  }
  bool downloaded() const { return fs::exists(fs::path(root_) / "soundpack" / "a.ogg"); }

  std::string root_;
  routed_http_server server_;
};

TEST_F(SoundpackUpdaterOwnerTest, NeedsARootStartsOnceAndStopsPromptlyWhenItGoes) {
  log_capture log(1);
  kesl_soundpack_updater_owner refused;
  EXPECT_FALSE(refused.start(nullptr, 0, "127.0.0.1", 80, "soundpack", "file_manifest_audio.txt.gz"));
  EXPECT_EQ(refused.updater(), nullptr);
  EXPECT_TRUE(log.contains("Error in kesl_soundpack::start_updater() - no soundpack path set yet.\n"));

  auto owner = std::make_unique<kesl_soundpack_updater_owner>();
  ASSERT_TRUE(start(*owner));
  ASSERT_NE(owner->updater(), nullptr);
  EXPECT_TRUE(owner->updater()->running());
  EXPECT_EQ(owner->updater()->local_path(), root_ + "/soundpack/");
  EXPECT_FALSE(start(*owner));
  EXPECT_TRUE(log.contains("Warning in kesl_soundpack::start_updater() - updater already running.\n"));

  // The updater sleeps its first five seconds; its owner goes now.
  const auto asked = std::chrono::steady_clock::now();
  owner.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
  EXPECT_FALSE(downloaded());
}

TEST_F(SoundpackUpdaterOwnerTest, PassesTheFirstDelayAndThePlayersLinesToTheUpdater) {
  std::vector<std::string> lines;
  kesl_soundpack_updater_owner owner;
  owner.set_first_delay_ms(0);
  owner.set_messages([&](const std::string& text) { lines.push_back(text); });
  ASSERT_TRUE(start(owner));
  EXPECT_TRUE(eventually([&] {
    kesl_run_events();
    return lines.size() == 2;
  }));
  EXPECT_EQ(lines, (std::vector<std::string>{"Sound pack: downloading 1 file (0.0 MB).", "Sound pack: 1 file updated."}));
  EXPECT_TRUE(downloaded());

  // After a pass the updater sleeps for hours; a stop with a wait ends it.
  const auto asked = std::chrono::steady_clock::now();
  owner.stop(3000);
  EXPECT_FALSE(owner.updater()->running());
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
}

TEST_F(SoundpackUpdaterOwnerTest, LinesTakenBackWhileItRunsAreNeverShown) {
  std::vector<std::string> lines;
  kesl_soundpack_updater_owner owner;
  owner.set_first_delay_ms(0);
  owner.set_messages([&](const std::string& text) { lines.push_back(text); });
  ASSERT_TRUE(start(owner));
  // The first line was posted before the download began; none has run yet.
  ASSERT_TRUE(eventually([&] { return downloaded(); }));
  owner.set_messages(nullptr);
  owner.stop(3000);
  kesl_run_events();
  EXPECT_TRUE(lines.empty());
}

}  // namespace
