/*
 * Stresses the log from several threads. Four writers log 400 lines each, alternating plain and
 * time-stamped. Meanwhile a switcher moves the log through 40 fresh files, paced so that the
 * switches fall among the writes. Every file is then split into lines, and each line must be
 * either a whole writer line or a known bookkeeping line. No writer line may be missing or
 * duplicated. A second test sends concurrent notifications and checks the reentry guard never
 * fires.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/log_test_files.h"

namespace {

using log_threads_test = temporary_log_dir;

// A stamp is 14 digits followed by ": " at offsets 14 and 15, so a stamped line has at least 16
// characters.
bool is_time_stamp(const std::string& line) {
  if (line.size() < 16 || line.compare(14, 2, ": ") != 0) return false;
  for (int i = 0; i < 14; ++i)
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
  return true;
}

// "writer W line N", time-stamped exactly when N is even.
bool parse_writer_line(const std::string& line, int* writer, int* number) {
  std::string rest = line;
  if (is_time_stamp(line)) rest = line.substr(16);
  char tail = 0;
  if (std::sscanf(rest.c_str(), "writer %d line %d%c", writer, number, &tail) != 2) return false;
  // Rebuilding the text rejects forms sscanf tolerates, such as extra spaces or "+1".
  if (rest != "writer " + std::to_string(*writer) + " line " + std::to_string(*number)) return false;
  // The line is shorter after stripping only if a stamp was present, and that must match the
  // number being even.
  return (rest.size() < line.size()) == (*number % 2 == 0);
}

// Lines written by opening, closing and switching files. Any other line that is not a writer line
// counts as torn.
bool is_bookkeeping_line(const std::string& line) {
  auto starts = [&](const std::string& prefix) { return line.rfind(prefix, 0) == 0; };
  auto ends = [&](const std::string& suffix) {
    return line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (is_time_stamp(line)) {
    std::string rest = line.substr(16);
    return rest == "Opening logfile." || rest == "Closing logfile.";
  }
  return (starts("(warning - opening new logfile '") && ends("', automatically closing this one)")) ||
         (starts("(warning - output redirected from previous logfile '") && ends("')"));
}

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
  // The shared 20 second deadline ends every wait, so a stall surfaces as failed counts instead of
  // a hung test.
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

  std::map<std::pair<int, int>, int> seen;
  int files_with_writer_lines = 0;
  for (const auto& file : files) {
    std::istringstream in(read_file(file));
    std::string line;
    // A file counts as used only if it added new keys; duplicates are caught by the per-key count
    // below.
    size_t seen_before = seen.size();
    while (std::getline(in, line)) {
      int w = 0, n = 0;
      if (parse_writer_line(line, &w, &n)) {
        ++seen[{w, n}];
      } else {
        EXPECT_TRUE(is_bookkeeping_line(line)) << "torn line in " << file << ": " << line;
      }
    }
    if (seen.size() > seen_before) ++files_with_writer_lines;
  }
  // The switches really happened while the writers were busy.
  EXPECT_GT(files_with_writer_lines, switches / 2);
  // All 1600 writer lines must be found, each in exactly one place.
  EXPECT_EQ(seen.size(), static_cast<size_t>(writers * lines_per_writer));
  for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key.first << "/" << key.second;
}

// 4 threads each send 200 soft-failure notes, so 800 lines must appear, and no reentry complaint
// may be logged.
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
