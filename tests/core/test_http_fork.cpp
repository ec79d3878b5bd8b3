/*
 * Tests kesl_http_fork with spawning replaced by a recorder that keeps each program name and
 * argument list and returns a chosen process id. Web addresses reach xdg-open as a single
 * argument. Other addresses are refused before anything starts, and a failed spawn, faked or real,
 * makes the call return 0.
 */
#include <string>
#include <vector>

#include "core/http_fork.h"
#include "core_utility_support.h"

namespace {

struct spawn_record {
  std::string program;
  std::vector<std::string> arguments;
};

class http_fork_test : public core_utility_test {
 protected:
  void SetUp() override {
    core_utility_test::SetUp();
    // argv ends with a null pointer, which stops the copy loop.
    kesl_set_spawn_function([this](const char* program, char* const argv[]) -> pid_t {
      spawn_record record{program, {}};
      for (int i = 0; argv[i]; ++i) record.arguments.emplace_back(argv[i]);
      spawns_.push_back(record);
      return spawn_result_;
    });
  }
  void TearDown() override {
    kesl_set_spawn_function(nullptr);
    core_utility_test::TearDown();
  }
  std::vector<spawn_record> spawns_;
  // A positive id lets the call succeed; a test sets -1 to make the spawn fail.
  pid_t spawn_result_ = 4242;
};

}  // namespace

TEST_F(http_fork_test, web_addresses_go_to_xdg_open_as_one_argument) {
  struct {
    const char* address;
    const char* opened;
  } cases[] = {
      {"https://www.vellmoor.example/help", "https://www.vellmoor.example/help"},
      {"HTTP://www.vellmoor.example", "HTTP://www.vellmoor.example"},
      {"ftp://files.vellmoor.example/pack", "ftp://files.vellmoor.example/pack"},
      {"www.vellmoor.example/forum?a=1&b=2", "http://www.vellmoor.example/forum?a=1&b=2"},
      {"www.vellmoor.example/$(rm -rf ~);`id`", "http://www.vellmoor.example/$(rm -rf ~);`id`"},
      {"-n", "http://-n"},
  };
  for (const auto& c : cases) {
    spawns_.clear();
    EXPECT_EQ(kesl_http_fork(c.address), 1) << c.address;
    ASSERT_EQ(spawns_.size(), 1u) << c.address;
    EXPECT_EQ(spawns_[0].program, "xdg-open");
    EXPECT_EQ(spawns_[0].arguments, (std::vector<std::string>{"xdg-open", c.opened})) << c.address;
  }
  EXPECT_NE(log_text().find("kesl_core.info kesl_http_fork() - 'www.vellmoor.example/forum?a=1&b=2'."),
            std::string::npos)
      << log_text();
}

TEST_F(http_fork_test, other_addresses_are_refused_without_starting_anything) {
  for (const char* address : {"file:///etc/passwd", "javascript://alert(1)", "ssh://host", "x-scheme://y",
                              "mailto:someone@vellmoor.example://", static_cast<const char*>(nullptr)}) {
    // A scheme counts only at the very start, so the mailto address holding :// is refused too;
    // null is logged as (null).
    EXPECT_EQ(kesl_http_fork(address), 0) << (address ? address : "null");
  }
  EXPECT_TRUE(spawns_.empty());
  EXPECT_NE(log_text().find("kesl_http_fork() - '(null)'."), std::string::npos);
}

TEST_F(http_fork_test, a_failed_start_is_reported_as_failure) {
  spawn_result_ = -1;
  EXPECT_EQ(kesl_http_fork("https://www.vellmoor.example"), 0);
  EXPECT_NE(log_text().find("Error in kesl_http_fork(), could not start xdg-open."), std::string::npos);
}

TEST(http_fork_system, a_missing_opener_is_a_failed_start) {
  // With an empty search path posix_spawnp finds no xdg-open at all.
  std::string saved = getenv("PATH") ? getenv("PATH") : "";
  // No fake spawn is installed here, so the real one searches this PATH; the old value is put back
  // afterwards.
  setenv("PATH", "/nonexistent-vellmoor-dir", 1);
  EXPECT_EQ(kesl_http_fork("https://www.vellmoor.example"), 0);
  setenv("PATH", saved.c_str(), 1);
}
