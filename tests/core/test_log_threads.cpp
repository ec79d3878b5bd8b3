#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/log_test_files.h"

namespace {

using log_threads_test = temporary_log_dir;

// Writers log plain and time-stamped lines while another thread keeps
// switching to fresh files. Every line must land whole in exactly one file.
TEST_F(log_threads_test, lines_from_several_threads_stay_whole_across_file_switches) {
  constexpr int writers = 4;
  constexpr int lines_per_writer = 400;
  constexpr int switches = 40;

  std::vector<std::string> files;
  files.push_back(path("log0"));
  ASSERT_TRUE(kesl_log_open(files[0].c_str()));
  for (int i = 1; i <= switches; ++i) files.push_back(path(("log" + std::to_string(i)).c_str()));

  // Writers and switcher pace each other so that the switches fall in the
  // middle of the writing; every wait is bounded in time.
  std::atomic<int> written{0};
  std::atomic<int> switched{0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto wait_until = [&](auto condition) {
    while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      for (int n = 0; n < lines_per_writer; ++n) {
        wait_until([&] { return switched * lines_per_writer >= n * switches; });
        if (n % 2)
          kesl_log("writer %d line %d\n", w, n);
        else
          kesl_log_timestamped(("writer " + std::to_string(w) + " line " + std::to_string(n)).c_str());
        ++written;
      }
    });
  }
  std::thread switcher([&] {
    for (int i = 1; i <= switches; ++i) {
      wait_until([&] { return written * switches >= (i - 1) * writers * lines_per_writer; });
      EXPECT_TRUE(kesl_log_open(files[i].c_str()));
      ++switched;
    }
  });
  for (auto& t : threads) t.join();
  switcher.join();
  kesl_log_close();

  const std::regex writer_line(R"((\d{14}: )?writer (\d+) line (\d+))");
  const std::regex other_line(
      R"(\d{14}: (Opening|Closing) logfile\.|\(warning - (opening new logfile '.*', automatically closing this one|output redirected from previous logfile '.*')\))");
  std::map<std::pair<int, int>, int> seen;
  int files_with_writer_lines = 0;
  for (const auto& file : files) {
    std::istringstream in(read_file(file));
    std::string line;
    size_t seen_before = seen.size();
    while (std::getline(in, line)) {
      std::smatch match;
      if (std::regex_match(line, match, writer_line)) {
        int w = std::stoi(match[2]);
        int n = std::stoi(match[3]);
        // Even lines are the time-stamped ones.
        EXPECT_EQ(match[1].matched, n % 2 == 0) << line;
        ++seen[{w, n}];
      } else {
        EXPECT_TRUE(std::regex_match(line, other_line)) << "torn line in " << file << ": " << line;
      }
    }
    if (seen.size() > seen_before) ++files_with_writer_lines;
  }
  // The switches really happened while the writers were busy.
  EXPECT_GT(files_with_writer_lines, switches / 2);
  EXPECT_EQ(seen.size(), static_cast<size_t>(writers * lines_per_writer));
  for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key.first << "/" << key.second;
}

TEST_F(log_threads_test, notifications_on_different_threads_do_not_trip_the_reentry_guard) {
  std::string file = path("notify");
  ASSERT_TRUE(kesl_log_open(file.c_str()));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int n = 0; n < 200; ++n) {
        std::string text = "thread " + std::to_string(t) + " note " + std::to_string(n);
        library_code_notify(text.c_str(), KESL_SOFTFAIL, KESL_MOD_CORE);
      }
    });
  }
  for (auto& t : threads) t.join();
  kesl_log_close();
  std::string text = read_file(file);
  EXPECT_EQ(text.find("reentry lock violated"), std::string::npos);
  int count = 0;
  for (auto at = text.find("kesl_core.softfail thread "); at != std::string::npos;
       at = text.find("kesl_core.softfail thread ", at + 1))
    ++count;
  EXPECT_EQ(count, 800);
}

}  // namespace
