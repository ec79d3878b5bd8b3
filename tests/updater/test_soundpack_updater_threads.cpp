// The background updater: its schedule (on a fake sleep), the lock that makes
// a second client skip, the lines it hands to the main thread, and that
// telling it to stop ends it promptly whether it sleeps or downloads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/event_queue.h"
#include "core/files.h"
#include "support/log_capture.h"
#include "updater/routed_http_server.h"
#include "updater/soundpack_updater.h"
#include "updater/soundpack_updater_test_support.h"

namespace {

namespace fs = std::filesystem;

class SoundpackUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests from sharing a folder.
    root_ = fs::temp_directory_path() / ("vellmoor_spu_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    ASSERT_TRUE(server_.ok());
    updater_ = std::make_unique<kesl_soundpack_updater>();
    ASSERT_TRUE(updater_->set_local_soundpack_path((root_ / "soundpack").c_str()));
    ASSERT_TRUE(updater_->set_remote_host_parameters("127.0.0.1", "soundpack", "file_manifest_audio.txt.gz"));
    updater_->set_port(server_.port());
    // Each test starts from this configured updater; the threaded cases build their own.
    updater_->idle_limit_ms = 10000;
  }
  void TearDown() override {
    if (updater_) {
      // Every test must be able to stop its updater within 5 seconds.
      EXPECT_TRUE(updater_->stop_and_wait(5000));
    }
    updater_.reset();
    // Lines the updater posted are run here, after it is gone, so none reach the next test.
    kesl_run_events();  // drop anything still posted
    fs::remove_all(root_);
  }

  // A fake sleep that records each wait and stops the updater after `passes` waits.
  void record_sleeps(int waits, std::function<void(int)> on_wait = nullptr) {
    // Runs on the updater thread, so every access to sleeps_ goes through lock_. on_wait gets the
    // 1-based count of waits so far, and the Nth wait asks the updater to stop, ending the thread
    // after its Nth sleep.
    updater_->sleep = [this, waits, on_wait](int64_t ms, const std::atomic<bool>&) {
      std::lock_guard<std::mutex> hold(lock_);
      sleeps_.push_back(ms);
      if (on_wait) on_wait(static_cast<int>(sleeps_.size()));
      if (static_cast<int>(sleeps_.size()) == waits) updater_->request_stop();
    };
  }
  // Returns a copy under the lock so the test never reads while the thread appends.
  std::vector<int64_t> sleeps() {
    std::lock_guard<std::mutex> hold(lock_);
    return sleeps_;
  }

  fs::path root_;
  routed_http_server server_;
  std::unique_ptr<kesl_soundpack_updater> updater_;
  std::mutex lock_;
  std::vector<int64_t> sleeps_;
};

// First wait 5000 ms; the first pass finds no manifest and waits 600,000 ms; the manifest appears
// during that wait, the second pass succeeds and waits 21,600,000 ms (six hours); that third wait
// requests the stop.
TEST_F(SoundpackUpdaterTest, WaitsFiveSecondsThenTenMinutesAfterAFailureAndSixHoursAfterASuccess) {
  // The manifest is missing for the first pass and there for the second.
  record_sleeps(3, [this](int wait) {
    if (wait == 2)
      server_.answer(soundpack_manifest_path, http_ok(gzip_text(soundpack_test_hash + " 2 a.ogg\n")));
  });
  server_.answer("/soundpack/a.ogg", http_ok("ab"));
  log_capture log(3);
  ASSERT_TRUE(updater_->start());
  // A second start while the thread runs is refused and logged.
  EXPECT_FALSE(updater_->start());
  ASSERT_TRUE(updater_->wait_finished(10000));
  EXPECT_EQ(sleeps(), (std::vector<int64_t>{5000, 600 * 1000, 21600 * 1000}));
  EXPECT_TRUE(log.contains("Soundpack update failed?  Trying again in ten minutes.\n"));
  EXPECT_TRUE(log.contains("Soundpack update success, sleeping 21600 seconds.\n"));
  EXPECT_TRUE(log.contains("Error in kesl_soundpack_updater::start(), this updater is already running.\n"));
  EXPECT_TRUE(fs::exists(root_ / "soundpack" / "a.ogg"));
}

TEST_F(SoundpackUpdaterTest, AHeldLockSkipsThePassAndTriesAgainInTenMinutes) {
  fs::create_directories(root_ / "soundpack");
  // The test holds the pack's lock file itself, standing in for another client.
  const int lock = kesl_lock_file_create((root_ / "soundpack" / "download.lck").c_str());
  ASSERT_GE(lock, 0);
  server_.answer(soundpack_manifest_path, http_ok(gzip_text("")));
  record_sleeps(2);
  log_capture log(2);
  ASSERT_TRUE(updater_->start());
  ASSERT_TRUE(updater_->wait_finished(10000));
  kesl_lock_file_release(lock);
  // The skipped pass is treated like a failure: 5000 ms, then 600,000 ms.
  EXPECT_EQ(sleeps(), (std::vector<int64_t>{5000, 600 * 1000}));
  EXPECT_TRUE(log.contains("Soundpack update already in progress, doing nothing.\n"));
  // No request reached the server, so the skip happens before any download.
  EXPECT_TRUE(server_.paths().empty());
}

TEST_F(SoundpackUpdaterTest, PlayerLinesRunOnTheMainThreadAndNeverAfterTheUpdaterIsGone) {
  server_.answer(soundpack_manifest_path, http_ok(gzip_text(soundpack_test_hash + " 2 a.ogg\n")));
  server_.answer("/soundpack/a.ogg", http_ok("ab"));
  std::vector<std::string> lines;
  const std::thread::id main_thread = std::this_thread::get_id();
  updater_->set_player_messages([&](const std::string& text) {
    EXPECT_EQ(std::this_thread::get_id(), main_thread);
    lines.push_back(text);
  });
  record_sleeps(2);
  ASSERT_TRUE(updater_->start());
  ASSERT_TRUE(updater_->wait_finished(10000));
  // The lines are queued as events, so they run only when the main thread calls kesl_run_events.
  EXPECT_TRUE(lines.empty());  // nothing runs until the main loop asks
  kesl_run_events();
  EXPECT_EQ(lines, (std::vector<std::string>{"Sound pack: downloading 1 file (0.0 MB).", "Sound pack: 1 file updated."}));

  // A second updater whose owner is gone before its lines are run.
  lines.clear();
  // The file is removed so the second updater has a download to make and lines to post.
  fs::remove(root_ / "soundpack" / "a.ogg");
  auto second = std::make_unique<kesl_soundpack_updater>();
  second->set_local_soundpack_path((root_ / "soundpack").c_str());
  second->set_remote_host_parameters("127.0.0.1", "/soundpack", "file_manifest_audio.txt.gz");
  second->set_port(server_.port());
  second->set_player_messages([&](const std::string& text) { lines.push_back(text); });
  second->first_delay_ms = 0;
  // Shared with the thread, which may still be finishing after the test.
  auto waits = std::make_shared<std::atomic<int>>(0);
  // The first sleep returns at once; the second blocks until the stop flag is set, so a count of 2
  // means the pass has finished and its lines are posted.
  second->sleep = [waits](int64_t, const std::atomic<bool>& stop) {
    ++*waits;
    while (*waits > 1 && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  ASSERT_TRUE(second->start());
  ASSERT_TRUE(eventually([&] { return waits->load() == 2; }));
  // Destroying the updater while its lines are still queued must keep them from running.
  second.reset();
  kesl_run_events();
  EXPECT_TRUE(lines.empty());
}

TEST_F(SoundpackUpdaterTest, StoppingMidSleepOrMidDownloadEndsPromptly) {
  const struct {
    const char* label;
    bool stall_manifest;
    bool stall_file;
  } cases[] = {{"sleeping", false, false}, {"fetching the manifest", true, false}, {"fetching a file", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    routed_http_server server;
    server.answer(soundpack_manifest_path, http_ok(gzip_text(soundpack_test_hash + " 2 a.ogg\n")));
    if (c.stall_manifest) server.stall(soundpack_manifest_path);
    if (c.stall_file) server.stall("/soundpack/a.ogg");
    auto updater = std::make_unique<kesl_soundpack_updater>();
    updater->set_local_soundpack_path((root_ / "soundpack").c_str());
    updater->set_remote_host_parameters("127.0.0.1", "soundpack", "file_manifest_audio.txt.gz");
    updater->set_port(server.port());
    updater->first_delay_ms = c.stall_manifest || c.stall_file ? 0 : 5000;  // the real sleep
    ASSERT_TRUE(updater->start());
    if (c.stall_manifest || c.stall_file) {
      // Stopping only after the server saw the stalled request makes the stop land mid-download.
      ASSERT_TRUE(eventually([&] { return server.stalled_request_seen(); }));
    }
    const auto asked = std::chrono::steady_clock::now();
    // The stop must succeed and take under a second even though the real sleep is 5 seconds and
    // the stalled responses never end.
    EXPECT_TRUE(updater->stop_and_wait(3000));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    // Neither a stopped download nor an unreached one leaves a.ogg behind.
    EXPECT_FALSE(fs::exists(root_ / "soundpack" / "a.ogg"));
  }
}

TEST_F(SoundpackUpdaterTest, SettersRefuseNullsAndChangesWhileRunning) {
  log_capture log(1);
  kesl_soundpack_updater fresh;
  // A fresh updater with no configuration refuses null arguments; each null is logged on its own
  // line.
  EXPECT_FALSE(fresh.set_local_soundpack_path(nullptr));
  EXPECT_FALSE(fresh.set_remote_host_parameters(nullptr, nullptr, nullptr));
  EXPECT_TRUE(fresh.set_local_soundpack_path("/some/where"));
  // The stored path gains a trailing slash.
  EXPECT_EQ(fresh.local_path(), "/some/where/");
  EXPECT_EQ(log.text(),
            "Error in kesl_soundpack_updater::set_local_soundpack_path(), null path.\n"
            "Error in kesl_soundpack_updater::set_remote_host_parameters(), null hostname.\n"
            "Error in kesl_soundpack_updater::set_remote_host_parameters(), null path.\n"
            "Error in kesl_soundpack_updater::set_remote_host_parameters(), null manifest filename.\n");
  log.clear();
  // The sleep holds the thread until the stop flag is set, so the setters below see a running
  // updater; TearDown's stop_and_wait ends it.
  updater_->sleep = [](int64_t, const std::atomic<bool>& stop) {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  ASSERT_TRUE(updater_->start());
  EXPECT_FALSE(updater_->set_local_soundpack_path("/else/where"));
  EXPECT_FALSE(updater_->set_remote_host_parameters("h", "p", "m"));
  EXPECT_TRUE(log.contains("set_local_soundpack_path(), cannot change config while updater is running.\n"));
  EXPECT_TRUE(log.contains("set_remote_host_parameters(), cannot change config while updater is running.\n"));
}

}  // namespace
